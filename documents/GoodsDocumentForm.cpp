/*
 * Drives the editing window of one goods document, with number and header controls above, a grid
 * of lines below and a GoodsDocument behind both. Entering a number leads to Edit_IDExit, which
 * loads or creates the document, refreshes the grid and records a snapshot used later to tell real
 * edits from filled-in defaults. Cell edits pass through lineTextEntered and then
 * lineFieldChanged, while routines that write lines directly must call lineFieldChanged and
 * lineUpdated themselves. Header controls reach the document through writeHeader, which runs
 * before saving, approving, printing and closing. The flags numberDirty_, draftKept_, inEdit_ and
 * atLinesStart_ carry state between events, so the order in which they are set matters.
 */
#include "GoodsDocumentForm.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "db/DateTimeUtils.h"
#include "db/FixedPoint.h"
#include "docs/AdjacentBills.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "docs/ScanEntry.h"
#include "lists/Pickers.h"
#include "net/ApiService.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/ExcelExport.h"
#include "ui/GridSetup.h"
#include "ui/HotKeyDefForm.h"
#include "print/PreviewForm.h"
#include "print/ShippedFormats.h"

#include <algorithm>

#include <QAction>
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
const QString kHint = QStringLiteral("提示：");
const QString kNoDepartment = QStringLiteral("请先在[基础资料->部门资料]中添加部门");
const QString kNoMethod = QStringLiteral("请先在[基础资料->结算方式]中添加结算方式");

// An empty list says which window fills it.
void sayWhereFilled(QComboBox* box, const QString& hint) { box->setPlaceholderText(box->count() == 0 ? hint : QString()); }

// Null and blank values both become an empty string and padding is cut off, so codes can be
// compared as text and matched against combo box data.
QString shownText(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
}  // namespace

TGoodsDocumentForm::TGoodsDocumentForm(QWidget* owner, TFormDM& dm, const QString& objectName,
                                       const DocumentKindDecl& declaration, bool asTab)
    : TChildForm(owner, objectName, declaration.caption, asTab), dm_(dm), declaration_(declaration)
{
    // The document comes before the widgets because the grid model below is built on its lines,
    // and the hot keys and column setup are keyed by its kind.
    doc_ = std::make_unique<GoodsDocument>(MakeDocumentContext(dm, this), DocKind(declaration));
    // btOKClick and btNotOKClick both go through this callable and do not call auditDocument
    // directly, so assigning another function to it redirects approval in both directions.
    AuditDocument = [this](bool approve) { auditDocument(approve); };
    doc_->numberDrawn = [this](const QString& offered, const QString& drawn) {
        {
            // setText clears the modified flag and would raise textChanged. Without the blocker
            // numberChanged would take this for a number set by the program and close the very
            // document that has just drawn it.
            const QSignalBlocker keep(Edit_ID);
            Edit_ID->setText(drawn);
            Edit_ID->setModified(false);
        }
        numberDrawn(offered, drawn);
    };

    auto* layout = new QVBoxLayout(this);
    toolbar = new QToolBar(this);
    auto action = [this](const char* name, const QString& text) {
        QAction* a = toolbar->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    tbSave = action("tbSave", QStringLiteral("保存[&S]"));
    tbADD = action("tbADD", QStringLiteral("新增[&A]"));
    tbDelete = action("tbDelete", QStringLiteral("删除[&D]"));
    tbDC = action("tbDC", QStringLiteral("导出[&O]"));
    tbPrint = action("tbPrint", QStringLiteral("打印[&P]"));
    tbSZBL = action("tbSZBL", QStringLiteral("表栏[&B]"));
    tbHotKey = action("tbHotKey", QStringLiteral("热键[&H]"));
    tbExit = action("tbExit", QStringLiteral("退出[&E]"));
    connect(tbSave, &QAction::triggered, this, [this] { tbSaveClick(); });
    connect(tbADD, &QAction::triggered, this, [this] { tbADDClick(); });
    connect(tbDelete, &QAction::triggered, this, [this] { tbDeleteClick(); });
    connect(tbDC, &QAction::triggered, this, [this] { tbDCClick(); });
    connect(tbPrint, &QAction::triggered, this, [this] { tbPrintClick(); });
    connect(tbSZBL, &QAction::triggered, this, [this] { OpenColumnStyleDialog(*grid_, doc_->kind().windowKey(), declaration_.costColumns); });
    connect(tbHotKey, &QAction::triggered, this, [this] {
        EditHotKeys(doc_->kind().windowKey());
        hotKeys_->setKeys(HotKeys::LoadHotKeys(dm_.MainConnection, doc_->kind().windowKey()));
    });
    connect(tbExit, &QAction::triggered, this, [this] { close(); });
    layout->addWidget(toolbar);

    headerPanel = new QWidget(this);
    headerLayout_ = new QGridLayout(headerPanel);
    Edit_ID = new QLineEdit(headerPanel);
    Edit_ID->setObjectName(QStringLiteral("Edit_ID"));
    Edit_ID->setMaxLength(16);
    DateRQ = new QDateEdit(headerPanel);
    DateRQ->setObjectName(QStringLiteral("DateRQ"));
    DateRQ->setCalendarPopup(true);
    DateRQ->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateRQ->setProperty("Tag", 5);
    btOK = new QPushButton(QStringLiteral("审核通过(&T)"), headerPanel);
    btOK->setObjectName(QStringLiteral("btOK"));
    btNotOK = new QPushButton(QStringLiteral("取消审核(&Q)"), headerPanel);
    btNotOK->setObjectName(QStringLiteral("btNotOK"));
    addHeaderField(0, 0, QStringLiteral("单号："), Edit_ID, 0);
    addHeaderField(0, 1, QStringLiteral("日期："), DateRQ, 5);
    headerLayout_->addWidget(btOK, 0, 6);
    headerLayout_->addWidget(btNotOK, 0, 7);
    connect(btOK, &QPushButton::clicked, this, [this] {
        Operation op(this, QStringLiteral("审核通过失败！"));
        btOKClick();
    });
    connect(btNotOK, &QPushButton::clicked, this, [this] {
        Operation op(this, QStringLiteral("取消审核失败！"));
        btNotOKClick();
    });
    connect(Edit_ID, &QLineEdit::textChanged, this, [this] { numberChanged(); });
    connect(Edit_ID, &QLineEdit::editingFinished, this, [this] { Edit_IDExit(); });
    layout->addWidget(headerPanel);

    navigator = new QToolBar(this);
    auto nav = [this](const char* name, const QString& hint, std::function<void()> f) {
        QAction* a = navigator->addAction(hint);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, std::move(f));
    };
    nav("navFirst", QStringLiteral("首行"), [this] { navFirstClick(); });
    nav("navPrior", QStringLiteral("上行"), [this] { navMoveClick(-1); });
    nav("navNext", QStringLiteral("下行"), [this] { navMoveClick(1); });
    nav("navLast", QStringLiteral("尾行"), [this] { navLastClick(); });
    nav("navInsert", QStringLiteral("增加"), [this] { navInsertClick(); });
    nav("navDelete", QStringLiteral("删除"), [this] { navDeleteClick(); });
    layout->addWidget(navigator);

    grid_ = new DataGrid(this);
    grid_->setObjectName(QStringLiteral("DBGridEh1"));
    model_ = new RowSetModel(doc_->lines(), this);
    // Edits are judged here before they reach the line. An approved document answers false for
    // each column, otherwise the text goes to lineTextEntered under the upper-case field name that
    // the field comparisons in this class use.
    model_->beforeEdit = [this](int row, int column, const QVariant& value) {
        const QString field = doc_->lines().columns().value(column).name.toUpper();
        if (doc_->approved())
            return false;
        return lineTextEntered(row, field, value);
    };
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        // Only a change of one single cell counts as an edit to calculate from. lineUpdated
        // announces a whole row, and inEdit_ holds off the signals raised while a calculation is
        // running, so the handler does not call itself.
        if (inEdit_ || from != to)
            return;
        inEdit_ = true;
        lineFieldChanged(from.row(), doc_->lines().columns().value(from.column()).name.toUpper());
        inEdit_ = false;
        lineUpdated(from.row());
    });
    grid_->setModel(model_);
    // Header values laid out among the line columns (the till's pharmacist) are calculated ones.
    const QList<db::CatalogueColumn> headerColumns = dm.MainConnection.catalogueColumns(doc_->kind().headerTable.text());
    for (const DocColumn& c : declaration_.columns) {
        const QString field = QString::fromLatin1(c.field);
        const bool inHeader = std::any_of(headerColumns.begin(), headerColumns.end(), [&](const db::CatalogueColumn& h) {
            return h.name.compare(field, Qt::CaseInsensitive) == 0;
        });
        // A field that the lines have too stays an ordinary line column. One found only in the
        // header table shows the same header value on each row, read again at each call.
        if (inHeader && doc_->lines().columnIndex(field) < 0)
            grid_->addCalculatedColumn(field, QString::fromUtf8(c.title), [this, field](int) { return doc_->headerValue(field); });
    }
    // A click, Tab or Enter onto another line moves the cursor off the start of the lines, as the
    // arrow keys do.
    connect(grid_->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { atLinesStart_ = false; });
    grid_->view()->installEventFilter(this);
    layout->addWidget(grid_, 1);
    connect(grid_->view(), &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!doc_->isOpen())
            return;
        ShowDrugPicture(this, doc_->lines().value(index.row(), QStringLiteral("YPBM")).toString(), pictureDepartment());
    });

    hotKeys_ = new HotKeyFilter(this, {});
    mnemonics()->addToolBar(toolbar);
    mnemonics()->addToolBar(navigator);
    connect(hotKeys_, &HotKeyFilter::triggered, this, [this](int command) { RunCommand(command); });
    setDefaultColumns();
    // A department or settlement method added in its window is offered at once: the draft goes on.
    connect(&dm, &TFormDM::TableChanged, this, [this](const QString& table) { codeTableSaved(table); });
}

TGoodsDocumentForm::~TGoodsDocumentForm()
{
    // The grid and its model read the document's lines: they go while the document still lives,
    // not later with the widget's children (a shown window lays its grid out again as it closes).
    delete grid_;
    delete model_;
}

// Applies the settings that come from the connection and the session, apart from building the
// widgets. The date box falls back to today when the session has no valid date, and with no
// document open refreshControls leaves both approval buttons disabled.
void TGoodsDocumentForm::start()
{
    SetFieldDisplayFormats(dm_.MainConnection, *grid_);
    SetupGridColumns(dm_, *grid_, doc_->kind().windowKey(), declaration_.costColumns);
    DateRQ->setDate(dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate());
    hotKeys_->setKeys(HotKeys::LoadHotKeys(dm_.MainConnection, doc_->kind().windowKey()));
    refreshControls();
}

// The loading steps are kept as a closure, so codeTableSaved can run them again after the table
// changes. The closure holds the box pointer and a reference to rows, so both must live as long as
// it may be called. The selection is taken from the header's BMBM; a code not in the list gives
// index -1, which shows nothing selected.
void TGoodsDocumentForm::openDepartments(QComboBox* box, RowSet& rows, bool withoutClinicSections)
{
    reopenDepartments_ = [this, box, &rows, withoutClinicSections] {
        LoadDepartmentLookup(dm_, rows, withoutClinicSections, true, QString());
        FillLookupBox(box, rows, QStringLiteral("BM"), QStringLiteral("MZ"));
        sayWhereFilled(box, kNoDepartment);
        box->setCurrentIndex(box->findData(shownText(doc_->headerValue(QStringLiteral("BMBM")))));
    };
    reopenDepartments_();
}

// The first filling leaves the box without a selection; only the stored closure, run after a
// change of the table, selects the header's JSFSBM again. As in openDepartments, methods and box
// are held by reference and pointer and must outlive the closure.
void TGoodsDocumentForm::openSettlementMethods(RowSet& methods, QComboBox* box, std::initializer_list<int> kinds)
{
    // The kinds are copied because the array behind an initializer_list ends with the call, while
    // the closure is run later.
    const QList<int> kindList(kinds);
    reopenMethods_ = [this, &methods, box, kindList] {
        readSettlementMethods(methods, box, kindList);
        box->setCurrentIndex(box->findData(shownText(doc_->headerValue(QStringLiteral("JSFSBM")))));
    };
    readSettlementMethods(methods, box, kindList);
}

// The closures are empty until the matching open method has run, so a window without one of these
// lists ignores a change of its table. Table names are compared without regard to case.
void TGoodsDocumentForm::codeTableSaved(const QString& table)
{
    if (table.compare(QLatin1String("BM_BM"), Qt::CaseInsensitive) == 0 && reopenDepartments_)
        reopenDepartments_();
    else if (table.compare(QLatin1String("BM_JSFS"), Qt::CaseInsensitive) == 0 && reopenMethods_)
        reopenMethods_();
}

// Parameter names are numbered by the size of the parameter list, which already holds qy. Kinds
// {1, 2} therefore give "LX in (:lx1, :lx2)" with values bound in the same order. An empty list
// drops the LX condition altogether and offers each method whose flag matches.
void TGoodsDocumentForm::readSettlementMethods(RowSet& methods, QComboBox* box, const QList<int>& kinds)
{
    QString in;
    QList<QPair<QString, QVariant>> params{{QStringLiteral("qy"), QStringLiteral("T")}};
    for (const int kind : kinds) {
        const QString name = QStringLiteral("lx%1").arg(params.size());
        in += (in.isEmpty() ? QStringLiteral(":") : QStringLiteral(", :")) + name;
        params.append({name, kind});
    }
    methods.Open(QStringLiteral("select * from BM_JSFS where QY_FLAG=:qy") +
                     (in.isEmpty() ? QString() : QStringLiteral(" and LX in (") + in + QStringLiteral(")")) +
                     QStringLiteral(" order by BM"),
                 params);
    box->clear();
    // The item shows code and name, but its data is the trimmed code alone, since that is what
    // findData is asked for when a stored header value is selected.
    for (int r = 0; r < methods.count(); ++r)
        box->addItem(shownText(methods.value(r, QStringLiteral("BM"))) + QLatin1Char(' ') +
                         shownText(methods.value(r, QStringLiteral("MC"))),
                     shownText(methods.value(r, QStringLiteral("BM"))));
    box->setCurrentIndex(-1);
    sayWhereFilled(box, kNoMethod);
}

// FillLinesWarehouse works on copies of the lines, one map per row in the same order, so rows[r]
// still belongs to line r afterwards. Differences are then carried back into the real lines, and
// linesReset shows them.
void TGoodsDocumentForm::fillLinesWarehouse(const QString& stockDept)
{
    RowSet& lines = doc_->lines();
    QList<QVariantMap> rows;
    for (int r = 0; r < lines.count(); ++r)
        rows << lineRecord(r);
    FillLinesWarehouse(dm_, rows, stockDept, DefaultWarehouse, DefaultWarehouseName);
    // The previous setting is saved and put back, not simply turned on, so a caller that had
    // already switched the calculators off finds them still off.
    const bool calc = doc_->calcEnabled;
    doc_->calcEnabled = false;
    for (int r = 0; r < lines.count(); ++r) {
        // Lines without a medicine code keep their warehouse fields as they are. For the others
        // only columns that exist and really differ are written, so an unchanged line is not
        // touched.
        if (shownText(lines.value(r, QStringLiteral("YPBM"))).isEmpty())
            continue;
        for (const char* column : {"CKBM", "CKMC", "HWBH"}) {
            const QString c = QString::fromLatin1(column);
            if (lines.columnIndex(c) >= 0 && shownText(lines.value(r, c)) != shownText(rows[r].value(c)))
                lines.setValue(r, c, rows[r].value(c));
        }
    }
    doc_->calcEnabled = calc;
    linesReset();
}

// Each field takes two layout cells, so column 1 puts its label in cell 2 and its control in cell
// 3. In row 0 column 3 would fall on cells 6 and 7, which hold the approval buttons. The tag
// steers later steps: refreshControls passes 5 to SetControlsEnabled, focusFirstEntry considers
// tags from 5 up, and controlsState leaves out 8.
void TGoodsDocumentForm::addHeaderField(int row, int column, const QString& label, QWidget* control, int tag)
{
    control->setParent(headerPanel);
    control->setProperty("Tag", tag);
    auto* l = new QLabel(label, headerPanel);
    l->setBuddy(control);
    headerLayout_->addWidget(l, row, column * 2);
    headerLayout_->addWidget(control, row, column * 2 + 1);
}

QLabel* TGoodsDocumentForm::addBalanceField(int row, int column, const char* name, const QString& hint)
{
    auto* l = new QLabel;
    l->setObjectName(QString::fromLatin1(name));
    l->setToolTip(hint);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    addHeaderField(row, column, hint + QStringLiteral("："), l, 0);
    return l;
}

// The box only mirrors a header column: it is listed in shownFields_, and refreshControls fills
// it, or empties it when no document is open. Being read-only it adds no text to controlsState,
// and without focus it is passed over by takesTyping.
QLineEdit* TGoodsDocumentForm::addShownHeaderField(int row, int column, const QString& label,
                                                   const QString& headerColumn)
{
    auto* e = new QLineEdit;
    e->setObjectName(QStringLiteral("Edit_") + headerColumn);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    addHeaderField(row, column, label, e, 0);
    shownFields_.append({e, headerColumn});
    return e;
}

// The box is created and kept up to date here but not placed in a layout, which is left to the
// caller. The model and the grid must exist before this is called.
QLineEdit* TGoodsDocumentForm::lineNameBox(const QString& objectName)
{
    lineName_ = new QLineEdit(this);
    lineName_->setObjectName(objectName);
    lineName_->setReadOnly(true);
    lineName_->setFocusPolicy(Qt::NoFocus);
    // Whatever changed the lines (an edit, a fill, a delete, a load) or the current row.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this] { showLineName(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { showLineName(); });
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this] { showLineName(); });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { showLineName(); });
    connect(grid_->view()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showLineName(); });
    return lineName_;
}

void TGoodsDocumentForm::showLineName()
{
    // A window that did not ask for the box through lineNameBox has nothing to update.
    if (!lineName_)
        return;
    const int row = doc_->isOpen() ? currentLine() : -1;
    lineName_->setText(row >= 0 && row < doc_->lines().count() ? shownText(doc_->lines().value(row, QStringLiteral("YPMC")))
                                                               : QString());
}

// Without a current cell the first line counts as current, so commands work right after a load.
// The result is -1 only when nothing is selected and there are no lines.
int TGoodsDocumentForm::currentLine() const
{
    const QModelIndex i = grid_->view()->currentIndex();
    return i.isValid() ? i.row() : (doc_->lines().count() > 0 ? 0 : -1);
}

// A row outside the lines is ignored, which lets callers pass count - 1 for an empty document,
// that is -1, without a check of their own. An empty field name keeps the current column, and a
// field the grid lacks falls back to column 0.
void TGoodsDocumentForm::setCurrentLine(int row, const QString& field)
{
    if (row < 0 || row >= doc_->lines().count())
        return;
    int column = field.isEmpty() ? std::max(0, grid_->view()->currentIndex().column()) : grid_->columnOf(field);
    if (column < 0)
        column = 0;
    grid_->view()->setCurrentIndex(model_->index(row, column));
    // Cleared by each successful move, so a caller that wants the cursor to count as resting at
    // the start must set the flag after this call, as navFirstClick and Edit_IDExit do.
    atLinesStart_ = false;
}

// Each grid column is first hidden and made read-only, and only those the declaration names get
// their title, visibility and editing back. A column missing from the declaration therefore stays
// out of view. Editable columns are recognised by their blue titles.
void TGoodsDocumentForm::setDefaultColumns()
{
    const QStringList& ellipsisFields = declaration_.ellipsisFields;
    for (GridColumn& g : grid_->columns()) {
        const QString f = g.field.toUpper();
        g.visible = false;
        g.readOnly = true;
        for (const DocColumn& c : declaration_.columns)
            if (f == QLatin1String(c.field)) {
                g.title = QString::fromUtf8(c.title);
                g.visible = c.visible;
                g.readOnly = !c.editable;
                if (c.editable)
                    g.titleColor = QColor(0, 0, 255);
                if (f == QLatin1String("YPBM"))
                    g.footer = QStringLiteral("合  计");
                if (f == QLatin1String("YPBM") || ellipsisFields.contains(f))
                    g.ellipsis = true;
                g.upDown = declaration_.upDownFields.contains(f);
            }
    }
    grid_->applyColumns();
    grid_->setFooterVisible(true);
}

// True means the number was one of the listed commands, even if its control is null, so a caller
// need not look further. False is returned for an unknown number and also whenever no document is
// open or it is approved.
bool TGoodsDocumentForm::focusCommand(int command, std::initializer_list<std::pair<int, QWidget*>> controls)
{
    if (!doc_->isOpen() || doc_->approved())
        return false;
    for (const auto& [number, control] : controls)
        if (number == command) {
            // A command the kind has no control for does nothing.
            if (control)
                control->setFocus();
            return true;
        }
    return false;
}

// SyncShelfLifeDates gets the changed field, both dates of the line and YXQX, and returns the pair
// as it should stand. Only dates that differ are written back.
void TGoodsDocumentForm::syncShelfLifeDates(int row, const QString& field)
{
    if (!doc_->calcEnabled)
        return;
    RowSet& lines = doc_->lines();
    ShelfLifeDates dates = SyncShelfLifeDates(
        field, {lines.value(row, QStringLiteral("SCRQ")).toDate(), lines.value(row, QStringLiteral("YXQZ")).toDate()},
        lines.value(row, QStringLiteral("YXQX")).toInt());
    // A production date late enough runs the expiry past 9999, which no account set holds.
    if (dates.YXQZ.isValid() && dates.YXQZ.year() > 9999) {
        const QString shown = dates.YXQZ.toString(QStringLiteral("yyyy-MM-dd"));
        MsgBox(this, QStringLiteral("[有效期至]的值[%1]超出允许范围！").arg(shown), kHint, mb::Ok | mb::IconWarning);
        // The invalid date differs from a valid stored one, so the comparison below clears YXQZ to
        // null and the line does not keep the old expiry.
        dates.YXQZ = QDate();
    }
    const bool calc = doc_->calcEnabled;
    // With calcEnabled off this method returns at its first test, so writing one date cannot start
    // another round that recomputes the other.
    doc_->calcEnabled = false;
    // An invalid QTime beside a valid date makes QDateTime use midnight, so the line stores the
    // day without a time of its own. A missing date is stored as null.
    if (dates.SCRQ != lines.value(row, QStringLiteral("SCRQ")).toDate())
        lines.setValue(row, QStringLiteral("SCRQ"), dates.SCRQ.isValid() ? QVariant(QDateTime(dates.SCRQ, QTime())) : QVariant());
    if (dates.YXQZ != lines.value(row, QStringLiteral("YXQZ")).toDate())
        lines.setValue(row, QStringLiteral("YXQZ"), dates.YXQZ.isValid() ? QVariant(QDateTime(dates.YXQZ, QTime())) : QVariant());
    doc_->calcEnabled = calc;
}

// Nothing is written unless the row exists and batch information was obtained; the row is tested
// first, so a bad row does not start the query. On success all three fields are replaced, and a
// date text that cannot be parsed empties its field. Repainting the line is left to the caller.
bool TGoodsDocumentForm::takeTraceBatch(int row, const QString& code)
{
    QString batch, made, expires;
    if (row < 0 || row >= doc_->lines().count() || !GetTraceBatchInfo(this, code, batch, made, expires))
        return false;
    RowSet& lines = doc_->lines();
    const auto madeOn = DateTimeUtils::ParseDateTimeText(made);
    const auto expiresOn = DateTimeUtils::ParseDateTimeText(expires);
    const bool calc = doc_->calcEnabled;
    // Both dates are taken as reported. With the calculators on, writing SCRQ could lead
    // syncShelfLifeDates to work out an expiry of its own.
    doc_->calcEnabled = false;
    lines.setValue(row, QStringLiteral("SCPH"), batch);
    lines.setValue(row, QStringLiteral("SCRQ"), madeOn ? QVariant(*madeOn) : QVariant());
    lines.setValue(row, QStringLiteral("YXQZ"), expiresOn ? QVariant(*expiresOn) : QVariant());
    doc_->calcEnabled = calc;
    return true;
}

// Sorts one entered text into a kind and runs the handler for it. A missing quantity or price
// handler means a plain write into SL or DJ, and a missing settlement or package handler means the
// text is looked up as a medicine. Only empty input returns false; true says the text was
// recognised, not that a line was changed.
bool TGoodsDocumentForm::enterScan(const QString& typed, const std::function<void(const QString& code)>& traceCode,
                                   const std::function<void(const QString& code, bool exact)>& medicine,
                                   const ScanHandlers& scan)
{
    ScanEntry e = ClassifyScanEntry(typed, scan.steps);
    const int row = currentLine();
    // The price handler runs here, ahead of the switch, because it may decline. The same text is
    // then classified once more with the price step switched off, so it can still count as another
    // kind.
    if (e.kind == ScanEntryKind::Price && scan.price && !scan.price(row, e)) {
        ScanSteps further = scan.steps;
        further.price = false;
        e = ClassifyScanEntry(typed, further);
    }
    // A purchase box writes the line's SL and DJ itself.
    auto write = [this, row](const QString& field, double value) {
        if (row < 0 || doc_->approved())
            return;
        // The write goes straight to the lines and not through the model, so beforeEdit does not
        // see it. That is why the approval test stands above, and why calculation and repainting
        // are called by hand here.
        doc_->lines().setValue(row, field, value);
        lineFieldChanged(row, field);
        lineUpdated(row);
    };
    const auto lookUp = [&] {
        const auto [code, exact] = scannedMedicine(e.text);
        medicine(code, exact);
    };
    switch (e.kind) {
    case ScanEntryKind::Empty:
        return false;
    case ScanEntryKind::Quantity:
        if (scan.quantity)
            scan.quantity(row, e);
        else
            write(QStringLiteral("SL"), e.number);
        break;
    case ScanEntryKind::Price:
        if (!scan.price)  // else written by the kind's handler above
            write(QStringLiteral("DJ"), e.number);
        break;
    case ScanEntryKind::TraceCode:
        traceCode(e.text);
        break;
    case ScanEntryKind::SettlementCode:
        if (scan.settlementCode)
            scan.settlementCode(e.codeRow);
        else
            lookUp();
        break;
    case ScanEntryKind::PackageText:
        if (scan.packageText)
            scan.packageText(e.text);
        else
            lookUp();
        break;
    case ScanEntryKind::Barcode:
        lookUp();
        break;
    }
    return true;
}

// The second value says whether the text was resolved to a medicine code. enterMedicineLine takes
// the same distinction as scannedCodeExact and then looks the code up exactly instead of
// searching.
std::pair<QString, bool> TGoodsDocumentForm::scannedMedicine(const QString& scanned)
{
    // An extra barcode of a medicine names its code; any other text is looked up as scanned.
    const QString drug = GetDrugCodeByBarcode(dm_, scanned);
    return drug.isEmpty() ? std::pair{scanned, false} : std::pair{drug, true};
}

// Returns a copy with upper-case column names as keys. Changes made to the map do not reach the
// line until a caller writes them back, as bookTraceCode and enterLineTraceCodes do.
QVariantMap TGoodsDocumentForm::lineRecord(int row) const
{
    QVariantMap m;
    const RowSet& lines = doc_->lines();
    for (int c = 0; c < lines.columns().size(); ++c)
        m.insert(lines.columns()[c].name.toUpper(), lines.value(row, c));
    return m;
}

// Turns a code into a filled line by way of lookUpMedicine, which must set filledLine_ to the row
// it filled. Returning true there without setting it still counts as nothing entered.
bool TGoodsDocumentForm::enterMedicineLine(const QString& code, int mode, bool scannedCodeExact)
{
    RowSet& lines = doc_->lines();
    int row = currentLine();
    // Modes from ScannedText upward must not overwrite a line that already holds a medicine, so
    // they pass -1 instead of the current row. A mode below it replaces the medicine on the
    // current line. The test relies on the numeric order of the mode constants.
    if (mode >= ScannedText && row >= 0 && !lines.value(row, QStringLiteral("YPBM")).toString().trimmed().isEmpty())
        row = -1;
    MedicineLookup lookup = MedicineLookup::Search;
    if (mode == PickedCode || (mode == ScannedCode && scannedCodeExact))
        lookup = MedicineLookup::Exact;
    else if (mode == TraceCode)
        lookup = MedicineLookup::Trace;
    const int before = lines.count();
    filledLine_ = -1;
    const bool entered = lookUpMedicine(row, code, lookup, mode == TypedCode);
    // The model has to take in added or removed rows before setCurrentLine can build an index for
    // the filled one. This happens even when the lookup reports failure, since the number of lines
    // may have changed all the same.
    if (lines.count() != before)
        linesReset();
    if (!entered || filledLine_ < 0)
        return false;
    if (filledLine_ != currentLine())
        setCurrentLine(filledLine_);
    lineUpdated(filledLine_);
    return true;
}

// The neutral answer enters nothing, so enterMedicineLine returns false unless a kind supplies a
// lookup of its own.
bool TGoodsDocumentForm::lookUpMedicine(int, const QString&, MedicineLookup, bool) { return false; }

void TGoodsDocumentForm::removeLineTraceCodes(int row, RowSet& codes)
{
    const QString uid = shownText(doc_->lines().value(row, QStringLiteral("UID")));
    // A line without a UID has no codes of its own. Going on would match the empty text against
    // each code row whose UID is blank and remove those.
    if (uid.isEmpty())
        return;
    // Counting down keeps the remaining indexes valid: after row 3 is removed row 2 is still row
    // 2, while counting up would skip the row that moved into the gap.
    for (int r = codes.count() - 1; r >= 0; --r)
        if (shownText(codes.value(r, QStringLiteral("UID"))) == uid)
            codes.Remove(r);
}

// AddTraceCodeRow works on a copy of the line and may set its UID. That UID is written back,
// because removeLineTraceCodes finds the codes of a line by it. An empty department argument means
// the header's own, and the return value is passed on unchanged.
int TGoodsDocumentForm::bookTraceCode(int row, RowSet& codes, const QString& code, const QString& zt,
                                      const QString& department)
{
    RowSet& lines = doc_->lines();
    QVariantMap line = lineRecord(row);
    const QString dept = department.isEmpty() ? doc_->headerValue(QStringLiteral("BMBM")).toString().trimmed() : department;
    const int added = AddTraceCodeRow(dm_, line, codes, doc_->sideKind(codes), doc_->currentId(), dept, code.trimmed(), zt);
    if (lines.value(row, QStringLiteral("UID")).toString().trimmed() != line.value(QStringLiteral("UID")).toString().trimmed())
        lines.setValue(row, QStringLiteral("UID"), line.value(QStringLiteral("UID")));
    return added;
}

// The window edits a copy of the line, and the fields that changed are then written back one by
// one. It also receives the UIDs of all other lines that have one, collected in used.
void TGoodsDocumentForm::enterLineTraceCodes(int row, RowSet& codes, const QString& business, const QString& split)
{
    RowSet& lines = doc_->lines();
    QStringList used;
    for (int r = 0; r < lines.count(); ++r) {
        const QString uid = lines.value(r, QStringLiteral("UID")).toString().trimmed();
        if (r != row && !uid.isEmpty())
            used << uid;
    }
    const QVariantMap before = lineRecord(row);
    QVariantMap line = before;
    EnterTraceCodes(this, doc_->headerRecord(), line, codes, doc_->sideKind(codes), business, used, split);
    // Every close of the window writes the line (the codes it booked stay booked).
    const auto shown = [](const QVariant& v) {
        if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
            return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        return v.isNull() ? QString() : v.toString().trimmed();
    };
    bool quantity = false;
    const bool calc = doc_->calcEnabled;
    doc_->calcEnabled = false;
    for (auto it = line.cbegin(); it != line.cend(); ++it) {
        const QString value = shown(it.value());
        if (value == shown(before.value(it.key())) || lines.columnIndex(it.key()) < 0)
            continue;
        lines.setValue(row, it.key(), value.isEmpty() ? QVariant() : it.value());
        quantity = quantity || it.key() == doc_->kind().quantityName;
    }
    doc_->calcEnabled = calc;
    // The quantity is calculated once, after all changed fields are stored. If both SCPH and the
    // quantity changed, the calculation already sees the new batch, whichever of the two came
    // first in the map.
    if (quantity)
        lineFieldChanged(row, doc_->kind().quantityName);
    lineUpdated(row);
}

// Hashes the present content so that two moments can be compared without keeping a copy. Side
// tables count only if sideAskedOnClose says so.
QByteArray TGoodsDocumentForm::documentState()
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    auto add = [&h](const RowSet& rows) {
        for (int r = 0; r < rows.count(); ++r) {
            for (int c = 0; c < rows.columns().size(); ++c) {
                h.addData(rows.value(r, c).toString().toUtf8());
                // Separators mark the end of each value, row and table. Without them the
                // neighbouring values "1", "23" and "12", "3" would run together as "123" and give
                // the same hash.
                h.addData(QByteArrayView("\x1f", 1));
            }
            h.addData(QByteArrayView("\x1e", 1));
        }
        h.addData(QByteArrayView("\x1d", 1));
    };
    add(doc_->header());
    add(doc_->lines());
    for (int i = 0; i < doc_->sideCount(); ++i)
        if (doc_->sideAskedOnClose(i))
            add(doc_->side(i));
    return h.result();
}

// Hashes what the header controls show, not what the document holds, so an edit that is not yet
// written can be noticed. DateRQ is read as a spin box. Read-only boxes and plain buttons add an
// empty text, so a refreshed display field does not look like an edit.
QByteArray TGoodsDocumentForm::controlsState() const
{
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (QWidget* w : headerPanel->findChildren<QWidget*>()) {
        // The number itself and the scanning box are no part of the draft.
        if (w == Edit_ID || w->property("Tag").toInt() == 8)
            continue;
        QString shown;
        if (auto* e = qobject_cast<QLineEdit*>(w))
            shown = e->isReadOnly() ? QString() : e->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            shown = c->currentText();
        else if (auto* s = qobject_cast<QAbstractSpinBox*>(w))
            shown = s->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w); b && b->isCheckable())
            shown = b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        h.addData(shown.toUtf8());
        h.addData(QByteArrayView("\x1f", 1));
    }
    return h.result();
}

// This is more than a question: when the controls have changed since the load, their values are
// written into the document before it is judged. Both tests must then hold, pending edits and
// content that differs from the snapshot taken in Edit_IDExit.
bool TGoodsDocumentForm::hasUnsavedDraft()
{
    if (!doc_->isOpen() || doc_->approved())
        return false;
    // A header box edited since the load is written first, as a save would write it; boxes the
    // user left alone are not, so what they show in their own format is no edit.
    if (controlsState() != loadedControls_)
        writeHeader();
    // What the loading itself filled in (a new document's defaults, a stored one's looked-up
    // names) is no edit of the user's.
    return doc_->HasPendingEdits() && documentState() != loadedState_;
}

// The document is closed first, so linesReset shows the lines as they are after closing and
// documentLeft runs when nothing is open any more.
void TGoodsDocumentForm::leaveDocument()
{
    doc_->Close();
    linesReset();
    documentLeft();
}

// Runs at each change of the number box. Typing over a clean document closes it at the first key.
// Over an unsaved draft the first key sets draftKept_, and further keys see it set and skip the
// check. Text set by the program is not marked modified, so then the document is left at once.
void TGoodsDocumentForm::numberChanged()
{
    numberDirty_ = true;
    // A number the user types over an unsaved draft: the draft stays on screen until the number
    // is entered and the user lets it go.
    // (Judged once per typed number: every key of it need not go through the whole document.)
    draftKept_ = !leaving_ && Edit_ID->isModified() && (draftKept_ || hasUnsavedDraft());
    if (!draftKept_)
        leaveDocument();
}

// Entering the number does the actual loading. It settles a kept draft, loads or creates the
// document, fills the controls and takes the snapshots. numberDirty_ makes it run once per changed
// number, although the box may report editingFinished more than once.
void TGoodsDocumentForm::Edit_IDExit()
{
    if (!numberDirty_)
        return;
    numberDirty_ = false;
    // The flag is read and cleared in one step, so whichever answer is given, the next typed
    // number is judged afresh.
    if (std::exchange(draftKept_, false) && doc_->isOpen()) {
        if (MsgBox(this, QStringLiteral("数据还没有保存，您确信要放弃修改吗？"), QStringLiteral("提示"),
                   mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes) {
            // The draft stays, under its own number.
            const QSignalBlocker keep(Edit_ID);
            Edit_ID->setText(doc_->currentId());
            Edit_ID->setModified(false);
            return;
        }
        leaveDocument();
    }
    // A load that an error stopped is read again at the box's next exit.
    const auto retry = qScopeGuard([this, errors = std::uncaught_exceptions()] {
        if (std::uncaught_exceptions() > errors)
            numberDirty_ = true;
    });
    const QString id = Edit_ID->text().trimmed();
    if (id.isEmpty())
        return;
    const GoodsDocument::LoadResult r = doc_->Load(id);
    if (r == GoodsDocument::LoadResult::Refused) {
        Edit_ID->clear();
        // clear() has just raised textChanged and so set the flag again. Resetting it keeps the
        // emptied box from counting as a number still to be read.
        numberDirty_ = false;
        refreshControls();
        return;
    }
    documentLoaded(r);
    linesReset();
    if (r == GoodsDocument::LoadResult::Created)
        setCurrentLine(0, QStringLiteral("YPBM"));
    // Set after linesReset and setCurrentLine, because both can move the cursor and so clear the
    // flag. While it is set, command 801 does not delete a line.
    atLinesStart_ = true;
    refreshControls();
    // The snapshots come last, after defaults, totals and refreshed controls are in place. Taken
    // earlier, those values would make an untouched document look edited.
    loadedState_ = documentState();
    loadedControls_ = controlsState();
    Edit_ID->setModified(false);
}

void TGoodsDocumentForm::OpenNumber(const QString& id)
{
    // The number shown already is a change all the same: the stored document is read again.
    if (Edit_ID->text() == id)
        numberChanged();
    else
        Edit_ID->setText(id);
    Edit_IDExit();
}

// Action 1 approves and 2 withdraws approval after the document has been opened; other values only
// open it. Both use the button routines, so their checks of state and rights apply here too. A
// window of another type is left alone.
void TGoodsDocumentForm::OpenBill(QWidget* window, const QString& id, int action)
{
    auto* w = qobject_cast<TGoodsDocumentForm*>(window);
    if (!w)
        return;
    w->OpenNumber(id);
    if (action == 1)
        w->btOKClick();
    else if (action == 2)
        w->btNotOKClick();
}

// A new document takes the session date, or today without one. A stored document shows its own RQ,
// and its totals are worked out only when it has lines.
void TGoodsDocumentForm::documentLoaded(GoodsDocument::LoadResult result)
{
    if (result == GoodsDocument::LoadResult::Created) {
        DateRQ->setDate(dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate());
        return;
    }
    DateRQ->setDate(doc_->headerValue(QStringLiteral("RQ")).toDate());
    if (doc_->lines().count() > 0)
        doc_->Totals(this);
}

void TGoodsDocumentForm::writeHeader()
{
    // A cell still being edited belongs to what is saved or asked about.
    grid_->commitEdit();
    writeHeaderDate();
}

void TGoodsDocumentForm::writeHeaderDate()
{
    const QDateTime stored = doc_->headerValue(QStringLiteral("RQ")).toDateTime();
    // Only another day is written. A stored time such as 14:20 survives while the box still shows
    // the same day, and the header is not changed for nothing; a newly chosen day starts at
    // midnight.
    if (!stored.isValid() || stored.date() != DateRQ->date())
        doc_->setHeaderValue(QStringLiteral("RQ"), QDateTime(DateRQ->date(), QTime(0, 0)));
}

// Brings buttons, header boxes and grid into line with the document. It must run after each load,
// deletion or change of approval, since the controls do not follow the document by themselves.
void TGoodsDocumentForm::refreshControls()
{
    const bool open = doc_->isOpen();
    const bool approved = doc_->approved();
    btOK->setEnabled(open && !approved);
    btNotOK->setEnabled(open && approved);
    SetControlsEnabled(headerPanel, !approved, 5);
    // Comes after SetControlsEnabled so that the date box's own right has the last word. A true
    // answer from CheckOtherRight switches the box off.
    if (!approved)
        DateRQ->setEnabled(!CheckOtherRight(dm_, nullptr, QStringLiteral("ChangeBillRQ")));
    SetEditableColumnsReadOnly(*grid_, approved);
    for (const auto& [box, column] : shownFields_)
        box->setText(open ? shownText(doc_->headerValue(column)) : QString());
    showLineName();
}

// Returns whether the entered text may go into the cell. Columns whose type is not numeric pass
// without a check. For JS the text must be valid and the line must also have an MJSL above zero,
// so with MJSL at 0 or empty each entry is refused.
bool TGoodsDocumentForm::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    const RowSet& lines = doc_->lines();
    const int c = lines.columnIndex(field);
    if (c < 0 || lines.columns()[c].LX != QLatin1String("numeric"))
        return true;
    // Messages name the column by its grid title, or by the field name if the grid does not have
    // it. XSW comes from the definition of the line column.
    const NumericFieldInfo info{grid_->columnOf(field) >= 0 ? grid_->columns()[grid_->columnOf(field)].title : field,
                                lines.columns()[c].XSW};
    const QString text = value.toString().trimmed();
    if (field == QLatin1String("JS"))
        return !ValidateDecimalText(this, info, text, QString()) && lines.value(row, QStringLiteral("MJSL")).toDouble() > 0;
    return SetDecimalFieldText(this, info, text, QString()).has_value();
}

void TGoodsDocumentForm::lineFieldChanged(int row, const QString& field) { doc_->LineFieldChanged(row, field, this); }

void TGoodsDocumentForm::lineUpdated(int row)
{
    if (row >= 0 && row < model_->rowCount()) {
        // The earlier value is put back instead of false, because this can be called while an edit
        // is still being handled. Setting it to false then would let the signals that follow count
        // as new edits.
        const bool e = inEdit_;
        inEdit_ = true;
        Q_EMIT model_->dataChanged(model_->index(row, 0), model_->index(row, model_->columnCount() - 1));
        inEdit_ = e;
    }
    refreshFooters();
}

// Sums the columns listed in sumColumns over all lines and writes the formatted text into their
// footers. Fields the grid lacks are passed over, and an empty cell adds zero.
void TGoodsDocumentForm::refreshFooters()
{
    const RowSet& lines = doc_->lines();
    for (const QString& field : sumColumns) {
        const int g = grid_->columnOf(field);
        if (g < 0)
            continue;
        double sum = 0;
        for (int r = 0; r < lines.count(); ++r)
            sum += lines.value(r, field).toDouble();
        // Quantities (and the lent-out and borrowed-in ones) at the set's quantity decimals.
        static const QStringList quantities{QStringLiteral("SL"), QStringLiteral("JCSL"), QStringLiteral("JRSL")};
        const int decimals = quantities.contains(field) ? dm_.Settings.QtyDecimals : 2;
        grid_->columns()[g].footer = FormatFloatText(12, decimals, false, sum);
    }
    grid_->refreshFooter();
}

// Needed whenever lines were added, removed or rewritten behind the model's back. The refresh can
// lose the current cell, so the row is remembered first and selected again in column 0. If that
// row no longer exists, the selection is left as the refresh made it.
void TGoodsDocumentForm::linesReset()
{
    const int row = grid_->view()->currentIndex().row();
    model_->refresh();
    refreshFooters();
    if (row >= 0 && row < model_->rowCount())
        grid_->view()->setCurrentIndex(model_->index(row, 0));
}

// Takes the user to the place a save reported. A line number wins over a header field, and the
// grid is refreshed first so that the row can be found.
void TGoodsDocumentForm::focusResult(const DocResult& r)
{
    linesReset();
    if (r.focusRow >= 0)
        setCurrentLine(r.focusRow);
    else if (!r.focusField.isEmpty())
        focusHeaderField(r.focusField);
}

void TGoodsDocumentForm::tbSaveClick()
{
    if (!doc_->isOpen())
        return;
    Operation op(this, QStringLiteral("保存失败！"));
    // Save works on the document and not on the controls, so a cell still open and a changed date
    // must be written before it.
    writeHeader();
    focusResult(doc_->Save(GoodsDocument::SaveMode::Button, this));
}

void TGoodsDocumentForm::numberDrawn(const QString&, const QString&) {}

void TGoodsDocumentForm::tbADDClick()
{
    // Only offered: the number is drawn at the first save. The same number offered again still
    // starts a new document.
    OpenNumber(doc_->OfferNumber());
    if (doc_->isOpen() && doc_->isNew())
        focusFirstEntry();
}

QWidget* TGoodsDocumentForm::newDocumentEntry() { return nullptr; }

// Visibility is judged relative to this form, so the answer also holds before the form itself is
// on screen. Null, disabled, hidden, read-only and tab-skipped controls are all turned down.
bool TGoodsDocumentForm::takesTyping(QWidget* w) const
{
    if (!w || !w->isEnabled() || !w->isVisibleTo(this) || !(w->focusPolicy() & Qt::TabFocus))
        return false;
    const auto* e = qobject_cast<QLineEdit*>(w);
    return !e || !e->isReadOnly();
}

// Tries the kind's own control first, then the grid if there are lines, then the header boxes, and
// the date box last. If none of them accepts typing, the grid gets the focus.
void TGoodsDocumentForm::focusFirstEntry()
{
    // Left in the number box, the next keys would run on into the new number.
    if (QWidget* own = newDocumentEntry(); takesTyping(own)) {
        own->setFocus();
        return;
    }
    QTableView* view = grid_->view();
    if (doc_->lines().count() > 0 && grid_->isVisibleTo(this) && view->isEnabled()) {
        const QModelIndex current = view->currentIndex();
        // A current cell in a hidden column would take the typing out of sight. The first visible,
        // editable column is used instead, or column 0 if there is none, and the row is kept if
        // there was one.
        if (!current.isValid() || view->isColumnHidden(current.column())) {
            int column = -1;
            for (int c = 0; c < grid_->columns().size() && column < 0; ++c)
                if (grid_->columns()[c].visible && !grid_->columns()[c].readOnly)
                    column = c;
            view->setCurrentIndex(model_->index(current.isValid() ? current.row() : 0, std::max(0, column)));
        }
        view->setFocus();
        return;
    }
    // No line yet: the first header box the user fills in; the date comes filled in.
    for (QWidget* w = Edit_ID->nextInFocusChain(); w && w != Edit_ID; w = w->nextInFocusChain())
        if (w != DateRQ && headerPanel->isAncestorOf(w) && w->property("Tag").toInt() >= 5 && takesTyping(w)) {
            w->setFocus();
            return;
        }
    if (takesTyping(DateRQ))
        DateRQ->setFocus();
    else
        view->setFocus();
}

QString TGoodsDocumentForm::deleteQuestion() const { return QStringLiteral("您确信要删除该单吗?"); }

// The right is checked first, then whether the document has changed meanwhile, so the user is
// asked to confirm only what can go ahead. An approved document skips the question and goes
// straight to Delete, whose result decides.
void TGoodsDocumentForm::tbDeleteClick()
{
    if (!doc_->isOpen() || CheckBillRight(dm_, doc_->kind().K, QStringLiteral("Delete")) || doc_->StateChanged(this))
        return;
    if (!doc_->approved() && MsgBox(this, deleteQuestion(), kHint,
                                    mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    Operation op(this, QStringLiteral("删除失败！"));
    if (!doc_->Delete(this).ok)
        return;
    // Emptying the box closes the deleted document through numberChanged. That also sets
    // numberDirty_, which the next statement takes back.
    Edit_ID->clear();
    numberDirty_ = false;
    refreshControls();
    MsgBox(this, QStringLiteral("删除成功！"), kHint, mb::Ok);
}

// Export and print work on a document that has just been saved. False means no output: nothing is
// open, the right is missing or the save did not succeed, in which case focusResult has already
// moved the cursor to the reported place.
bool TGoodsDocumentForm::saveForOutput(const QString& right)
{
    if (!doc_->isOpen() || CheckBillRight(dm_, doc_->kind().K, right))
        return false;
    writeHeader();
    const DocResult r = doc_->Save(GoodsDocument::SaveMode::Print, this);
    focusResult(r);
    return r.ok;
}

QString TGoodsDocumentForm::pictureDepartment() const { return doc_->headerValue(QStringLiteral("BMBM")).toString(); }

QString TGoodsDocumentForm::exportTitle() const { return doc_->kind().caption; }

void TGoodsDocumentForm::tbDCClick()
{
    if (!saveForOutput(QStringLiteral("Export")))
        return;
    ExcelExportOptions options;
    options.Title = exportTitle();
    options.TitleFontName = QStringLiteral("黑体");
    options.TitleFontSize = 18;
    options.Columns = VisibleColumns(*grid_->view());
    ExportDataSetToExcel(this, *model_, options);
}

void TGoodsDocumentForm::tbPrintClick()
{
    if (saveForOutput(QStringLiteral("Print")))
        Print();
}

void TGoodsDocumentForm::btOKClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    // A kind that saves first hears of its save's refusals before of a missing right.
    if (!doc_->kind().saveBeforeApproveRight && CheckBillRight(dm_, doc_->kind().K, QStringLiteral("OK")))
        return;
    writeHeader();
    AuditDocument(true);
}

void TGoodsDocumentForm::btNotOKClick()
{
    if (!doc_->isOpen() || !doc_->approved() || CheckBillRight(dm_, doc_->kind().K, QStringLiteral("Not OK")))
        return;
    writeHeader();
    // The stored document decides; the claim (or the posting) judges the same rules again.
    const PendingMessage refusal = doc_->UnapprovalRefusal();
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal);
        return;
    }
    AuditDocument(false);
}

// Carries out approval and its withdrawal alike: prepare, check the right where the kind asks for
// it late, change the state, then show the outcome. Nothing happens if the document is already in
// the wanted state.
void TGoodsDocumentForm::auditDocument(bool approve)
{
    if (!doc_->isOpen() || doc_->approved() == approve)
        return;
    // Determined before PrepareStateChange, since a save made there can leave no pending updates
    // to ask about afterwards.
    const bool saving = approve || doc_->HasPendingUpdates();
    DocResult r = doc_->PrepareStateChange(approve, this);
    if (r.ok && saving)
        documentSaved();
    // For such a kind the preparation is already done when the right is found missing. The state
    // stays as it was, and the screen is refreshed to show the document after that step.
    if (r.ok && approve && doc_->kind().saveBeforeApproveRight &&
        CheckBillRight(dm_, doc_->kind().K, QStringLiteral("OK"))) {
        linesReset();
        refreshControls();
        return;
    }
    if (r.ok)
        r = doc_->ChangeState(approve, this);
    linesReset();
    if (r.ok && r.rereadFailed) {
        // The posting stands and has been told: the number, entered again, reads the document.
        numberDirty_ = true;
        Edit_ID->setFocus();
        Edit_ID->selectAll();
    } else if (r.ok) {
        approvalChanged(approve);
    } else if (r.stateChanged || r.failed) {
        // Nothing half-posted or stale stays on screen.
        reload();
    } else if (r.focusRow >= 0) {
        setCurrentLine(r.focusRow);
    } else if (!r.focusField.isEmpty()) {
        focusHeaderField(r.focusField);
    }
    refreshControls();
}

void TGoodsDocumentForm::reload()
{
    // What is on screen is stale: no question, the stored document replaces it.
    leaving_ = true;
    const auto done = qScopeGuard([this] { leaving_ = false; });
    OpenNumber(doc_->currentId());
}

void TGoodsDocumentForm::documentLeft() {}

void TGoodsDocumentForm::documentSaved() {}

void TGoodsDocumentForm::approvalChanged(bool) {}

void TGoodsDocumentForm::focusHeaderField(const QString&) {}

void TGoodsDocumentForm::showSettlementHistory()
{
    if (!doc_->approved())
        return;
    QVariantMap header = doc_->headerRecord();
    Pickers::Request request{{{QStringLiteral("DocKind"), doc_->kind().K}}};
    // The request holds a pointer to the local header copy, which stays alive until Run returns.
    request.record = &header;
    Pickers::Run(QStringLiteral("TFormCX_JSLC"), request);
}

void TGoodsDocumentForm::showVoucher()
{
    if (!doc_->approved())
        return;
    Pickers::Request request{{{QStringLiteral("VoucherNumber"), doc_->headerValue(QStringLiteral("PZH")).toString().trimmed()}}};
    Pickers::Run(QStringLiteral("TFormCX_JZPZ"), request);
}

void TGoodsDocumentForm::navInsertClick()
{
    const int row = doc_->InsertLine(currentLine() < 0 ? 0 : currentLine() + 1);
    if (row < 0)
        return;
    linesReset();
    linesChanged();
    setCurrentLine(row, QStringLiteral("YPBM"));
}

// A false answer keeps navDeleteClick from removing the line. If it agrees, lineRemoving runs
// while the line can still be read, and linesChanged follows after the removal and the refresh, as
// it also does after an insertion.
bool TGoodsDocumentForm::lineRemovable(int) { return true; }

void TGoodsDocumentForm::lineRemoving(int) {}

void TGoodsDocumentForm::linesChanged() {}

void TGoodsDocumentForm::navDeleteClick()
{
    const int row = currentLine();
    if (!doc_->isOpen() || doc_->approved() || row < 0 || row >= doc_->lines().count() || !lineRemovable(row))
        return;
    lineRemoving(row);
    if (!doc_->RemoveLine(row, this))
        return;
    linesReset();
    linesChanged();
    // The cursor stays at the same position, which is now the following line. After removing row 4
    // of five it goes to row 3, and after removing the only line the result is -1, which
    // setCurrentLine ignores.
    setCurrentLine(std::min(row, doc_->lines().count() - 1));
}

void TGoodsDocumentForm::navFirstClick()
{
    setCurrentLine(0);
    atLinesStart_ = true;
}

// Only the lower end is clamped here. A step beyond the last line is refused by setCurrentLine, so
// the cursor stays where it is at either end.
void TGoodsDocumentForm::navMoveClick(int step) { setCurrentLine(std::max(0, currentLine() + step)); }

void TGoodsDocumentForm::navLastClick() { setCurrentLine(doc_->lines().count() - 1); }

// The search starts from the number in the box. An empty result or the same number means there is
// no neighbour, and the document on screen is left as it is.
void TGoodsDocumentForm::LoadAdjacent(const QString& direction)
{
    const QString id = FindAdjacentBill(dm_, doc_->kind().K, Edit_ID->text().trimmed(), direction);
    if (id.isEmpty() || id == Edit_ID->text().trimmed())
        return;
    Edit_ID->setText(id);
    Edit_IDExit();
}

// Returns true when the command is dealt with, even if there was nothing to do. The first group
// does not depend on approval, while an approved document returns false for each number in the
// second.
bool TGoodsDocumentForm::RunCommand(int command)
{
    const bool open = doc_->isOpen();
    switch (command) {
    case 101:
        Edit_ID->setFocus();
        return true;
    case 421:
        OpenFormatSetup();
        return true;
    case 701:
        LoadAdjacent(QStringLiteral("prior"));
        return true;
    case 702:
        LoadAdjacent(QStringLiteral("next"));
        return true;
    case 404:
        if (open && currentLine() >= 0)
            ShowDrugPicture(this, doc_->lines().value(currentLine(), QStringLiteral("YPBM")).toString(),
                            pictureDepartment());
        return true;
    case 409:
        if (open)
            SearchDrug(this, *grid_, 0);
        return true;
    default:
        break;
    }
    if (doc_->approved())
        return false;
    switch (command) {
    case 102:
        DateRQ->setFocus();
        return true;
    case 361:
        grid_->view()->setFocus();
        // Puts the cursor into the code column if the grid shows it, otherwise into the name
        // column. With no lines the call changes nothing beyond the focus.
        setCurrentLine(std::max(0, currentLine()),
                       grid_->columnOf(QStringLiteral("YPBM")) >= 0 && grid_->columns()[grid_->columnOf(QStringLiteral("YPBM"))].visible
                           ? QStringLiteral("YPBM")
                           : QStringLiteral("YPMC"));
        return true;
    case 501:
        // A key does not go through the button, so the enabled state that refreshControls worked
        // out is tested here.
        if (btOK->isEnabled()) {
            Operation op(this, QStringLiteral("审核通过失败！"));
            btOKClick();
        }
        return true;
    case 502:
        if (btNotOK->isEnabled()) {
            Operation op(this, QStringLiteral("取消审核失败！"));
            btNotOKClick();
        }
        return true;
    case 801:
        // Right after the lines were opened (or moved to the first) the key does nothing.
        if (!atLinesStart_)
            navDeleteClick();
        return true;
    default:
        return false;
    }
}

bool TGoodsDocumentForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_->view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Lines come from the navigator and the entry routines, not from the grid's own keys.
        if (key->key() == Qt::Key_Insert || (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)))
            return true;
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down || key->key() == Qt::Key_PageUp ||
            key->key() == Qt::Key_PageDown)
            atLinesStart_ = false;
    }
    return TChildForm::eventFilter(watched, event);
}

// An exception thrown between switching the calculators off and restoring them skips the restore,
// and later edits would then no longer be calculated.
void TGoodsDocumentForm::resumeAfterError()
{
    // The steps that write many fields switch the calculators off for a while; off is never where they rest.
    doc_->calcEnabled = true;
}

void TGoodsDocumentForm::closeEvent(QCloseEvent* event)
{
    // Written first so that an open cell or a changed date is counted by HasPendingEdits below.
    writeHeader();
    if (doc_->isOpen() && !doc_->approved() && doc_->HasPendingEdits() &&
        MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes) {
        // Ignoring the event makes close() return false, which TGoodsDocumentDialog::reject relies
        // on to keep the dialog open too.
        event->ignore();
        return;
    }
    doc_->Close();
    TChildForm::closeEvent(event);
}

// Both bounds are included and limited to the existing lines: from -1 to 6 with five lines adds
// rows 0 to 4. The sum is kept at the fixed amount scale, so binary rounding does not build up
// from line to line.
double TGoodsDocumentForm::PageSubtotal(int first, int last) const
{
    const RowSet& lines = doc_->lines();
    FixedSum sum(kAmountScale);
    for (int r = std::max(0, first); r <= last && r < lines.count(); ++r)
        sum += lines.value(r, doc_->kind().subtotalColumn).toDouble();
    return sum.value();
}

// No value means the variable is not handled here, and PrintData then asks the general bill
// values.
std::optional<QVariant> TGoodsDocumentForm::printVariable(const QString&, int) const { return std::nullopt; }

// Builds the header and line datasets and a callback for the report's variables. Without a rows
// list all lines are printed, while an empty list prints none. The callback uses this form and its
// document, so both must live as long as the report asks for values.
report::ReportData TGoodsDocumentForm::PrintData(const BillPrintValues& values, const std::optional<QList<int>>& rows,
                                                 bool pageVariables) const
{
    report::ReportData data;
    // Without the cost right the print shows no more of the money than the window.
    const bool hideCost = values.hidesCost();
    data.datasets.insert(QStringLiteral("SQL_ZB"), PrintDataset(doc_->header(), hideCost, 0));
    report::Dataset lines = PrintDataset(doc_->lines(), hideCost);
    // Maps a printed position to its row in the document. With six lines, a request for {4, 2, 9}
    // prints two: position 0 is row 4, position 1 is row 2, and 9 is dropped as out of range.
    QList<int> printed;
    if (rows) {
        QList<QVariantList> chosen;
        for (int r : *rows)
            if (r >= 0 && r < lines.rows.size()) {
                chosen << lines.rows[r];
                printed << r;
            }
        lines.rows = chosen;
    } else {
        for (int r = 0; r < lines.rows.size(); ++r)
            printed << r;
    }
    data.datasets.insert(QStringLiteral("SQL_MX"), lines);
    const report::VariableCallback bill = values.Callback();
    // Copied at this moment, so the page size must be set before PrintData is called; a later
    // change does not affect this report.
    const int perPage = rowsPerPage;
    data.variables = [this, bill, perPage, hideCost, pageVariables,
                      printed](const report::VariableRequest& r) -> std::optional<QVariant> {
        // The document's row of a printed line (before the lines: the first printed one).
        const auto lineOf = [&printed](int masterRow) {
            return masterRow >= 0 && masterRow < printed.size() ? printed[masterRow] : printed.value(0, -1);
        };
        if (pageVariables && r.name.compare(QLatin1String("AllRows"), Qt::CaseInsensitive) == 0)
            return perPage;
        if (pageVariables && r.name.compare(QLatin1String("CurrentXJ"), Qt::CaseInsensitive) == 0) {
            if (hideCost)
                return QString();
            // The page's own lines; before the engine knows them, the page's share by the count.
            const int first = r.pageFirstRow >= 0 ? r.pageFirstRow : (r.page - 1) * perPage;
            const int last = r.pageFirstRow >= 0 ? r.pageLastRow : first + perPage - 1;
            FixedSum sum(kAmountScale);
            for (int i = std::max(0, first); i <= last && i < printed.size(); ++i)
                sum += doc_->lines().value(printed[i], doc_->kind().subtotalColumn).toDouble();
            return RoundChecked(nullptr, 2, QString(), sum.value());
        }
        if (auto own = printVariable(r.name, lineOf(r.masterRow)))
            return own;
        report::VariableRequest asked = r;
        // The engine counts printed positions, but the bill values work on the full set of lines,
        // so the row is translated before the request is passed on.
        asked.masterRow = lineOf(r.masterRow);
        return bill(asked);
    };
    return data;
}

ChosenFormat TGoodsDocumentForm::LoadPrintFormat(bool ticketLayouts)
{
    const QString k = doc_->kind().windowKey();
    ChosenFormat chosen = ChoosePrintFormat(this, PrintFormats::ContextOf(dm_), PrintFormats::Family::Bill, k,
                                            PrintFormats::DefaultDocumentTemplate(doc_->kind().caption), ticketLayouts);
    // A format that gives no positive row count is treated as having 7 rows per page. The value
    // stays in the form for PrintData and ShowReport.
    rowsPerPage = chosen.rowsPerPage() > 0 ? chosen.rowsPerPage() : 7;
    return chosen;
}

void TGoodsDocumentForm::Print()
{
    // The format is chosen first because this sets rowsPerPage, which PrintData copies. A ticket
    // layout ends the routine here without a report.
    const ChosenFormat chosen = LoadPrintFormat();
    if (chosen.ticketLayout)
        return;
    const BillPrintValues values(BillPrintContextOf(dm_), doc_->header(), 0, &doc_->lines(), doc_->kind().caption,
                                 doc_->headerValue(doc_->kind().printTotal).toDouble());
    const report::ReportData data = PrintData(values);
    const bool preview = chosen.lookup.preview;
    if (report::ShowReport(this, chosen.report, data.datasets, data.variables, preview, chosen.copies(), rowsPerPage) &&
        !preview)
        MsgBox(this, QStringLiteral("打印完成！"), kHint, mb::Ok);
}

void TGoodsDocumentForm::OpenFormatSetup()
{
    if (OpenPrintFormatSetup(dm_, QStringLiteral("DJ"), doc_->kind().windowKey()))
        LoadPrintFormat();
}

QString TGoodsDocumentForm::stockDepartment() const
{
    return doc_->headerValue(QStringLiteral("BMBM")).toString().trimmed();
}

// Both outputs are overwritten. The fixed default warehouse wins, then the department's default
// for the storage condition, and last the warehouse most recently recorded by warehouseWritten.
// They can remain empty if none of these is known.
void TGoodsDocumentForm::lineWarehouse(const QString& storageCondition, QString& code, QString& name)
{
    code = DefaultWarehouse;
    name = DefaultWarehouseName;
    if (!code.isEmpty())
        return;
    const QString dept = stockDepartment();
    if (!dept.isEmpty())
        GetDefaultWarehouse(dm_, code, name, dept, storageCondition);
    if (code.isEmpty()) {
        code = LastWarehouse;
        name = LastWarehouseName;
    }
}

void TGoodsDocumentForm::warehouseWritten(int row)
{
    const RowSet& lines = doc_->lines();
    const QString code = lines.value(row, QStringLiteral("CKBM")).toString().trimmed();
    const QString name = lines.value(row, QStringLiteral("CKMC")).toString().trimmed();
    // The pair goes together: a code alone must not be named after the previous warehouse.
    if (code.isEmpty() || name.isEmpty())
        return;
    LastWarehouse = code;
    LastWarehouseName = name;
}

// The location is looked up from the line's own warehouse, medicine and batch together with the
// stock department, so those fields must be filled in beforehand.
QString TGoodsDocumentForm::GetLineLocation(int row, const QString& current, int mode)
{
    const RowSet& lines = doc_->lines();
    const auto text = [&](const char* column) { return lines.value(row, QLatin1String(column)).toString().trimmed(); };
    return GetStockLocation(dm_, stockDepartment(), text("CKBM"), text("YPBM"), text("SCPH"), current, mode);
}

// True means no further calculation is wanted for this field. A warehouse name is remembered even
// with the calculators off, but the new shelf location is looked up only with them on. Any other
// field returns true when they are off, which ends its handling.
bool TGoodsDocumentForm::stockedLineFieldChanged(int row, const QString& field)
{
    if (field == QLatin1String("CKMC")) {
        warehouseWritten(row);
        // A kind without shelf locations (the price correction) keeps none.
        if (doc_->calcEnabled && doc_->lines().columnIndex(QStringLiteral("HWBH")) >= 0)
            doc_->lines().setValue(row, QStringLiteral("HWBH"), GetLineLocation(row, QString(), 3));
        return true;
    }
    if (!doc_->calcEnabled)
        return true;
    if (field == QLatin1String("SCRQ") || field == QLatin1String("YXQZ")) {
        syncShelfLifeDates(row, field);
        return true;
    }
    return false;
}

void TGoodsDocumentForm::PickWarehouseClick()
{
    const int row = currentLine();
    if (!doc_->isOpen() || doc_->approved() || row < 0)
        return;
    RowSet& lines = doc_->lines();
    if (WarnIfEmpty(this, lines.value(row, QStringLiteral("YPBM")).toString().trimmed(), QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return;
    }
    QString code, name;
    if (!PickWarehouse(code, name, stockDepartment()))
        return;
    // Code and name are both written before the change is announced. stockedLineFieldChanged reads
    // both when told of CKMC, and with an old code it would remember a mixed pair and look up the
    // wrong location.
    lines.setValue(row, QStringLiteral("CKBM"), code);
    lines.setValue(row, QStringLiteral("CKMC"), name);
    lineFieldChanged(row, QStringLiteral("CKMC"));
    lineUpdated(row);
}

// Puts a document form inside a dialog, with the form filling it completely and lending it its
// name and title.
TGoodsDocumentDialog::TGoodsDocumentDialog(QWidget* owner, TGoodsDocumentForm* form, const QSize& size)
    : QDialog(owner), window_(form)
{
    setObjectName(form->objectName());
    form->setParent(this);
    setWindowTitle(form->windowTitle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form);
    // The form's own exit handler closes only the form, which would leave an empty dialog
    // standing. It is removed, and the action now goes through reject, which closes both.
    disconnect(form->tbExit, nullptr, form, nullptr);
    connect(form->tbExit, &QAction::triggered, this, [this] { reject(); });
    resize(size);
}

// Escape and the title bar button end up here as well as the exit action. The form is closed first
// and may refuse when the user wants to keep unsaved data; the dialog then stays open.
void TGoodsDocumentDialog::reject()
{
    if (window_->close())
        QDialog::reject();
}

