/*
 * Sets two groups of open items against each other: side 1 is the document's lines in the frame's
 * grid, side 2 is doc_->side(0) in a second grid built here. Partner, department, type and date
 * select the items, and LoadSide replaces a side's rows with them. Code that changes rows in bulk
 * calls sidesShown afterwards, since loading and allocating work on the row sets and not on the
 * grids. An amount typed in XJS on one side may be copied to the other. Approval first writes the
 * header and checks both sides, and only then goes on to the frame's audit.
 */
#include "JS_HXDForm.h"

#include "MoneyPartnerEntry.h"

#include "base/IniFile.h"
#include "base/Prompter.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "print/BillPrintValues.h"
#include "print/PreviewForm.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

using namespace settlement;

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

const QString kIniSection = QStringLiteral("HXD");
const QString kIniKey = QStringLiteral("FBM");

}  // namespace

TFormJS_HXD::TFormJS_HXD(QWidget* owner, TFormDM& dm, bool asTab)
    : TMoneyDocumentForm(owner, dm, QStringLiteral("FormJS_HXD"), WriteOffKind(), asTab)
{
    addPartnerRows(2, [this](const QString& t) { SQL_ZBDWBMSetText(t, true); }, [this] { btTSClick(); });
    ComboBox1 = new QComboBox(headerPanel);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    for (const WriteOffType& t : WriteOffTypes())
        ComboBox1->addItem(t.caption);
    ComboBox1->setCurrentIndex(0);
    addHeaderField(4, 0, QStringLiteral("核销类型："), ComboBox1, 9);
    CheckBox1 = new QCheckBox(QStringLiteral("分部门核销"), headerPanel);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    header()->addWidget(CheckBox1, 4, 2, 1, 2);

    // Side 1: the frame's grid and navigator, without insertion.
    for (QAction* a : navigator->actions())
        if (a->objectName() == QLatin1String("navInsert"))
            a->setVisible(false);
    navigator->setObjectName(QStringLiteral("DBNavigator1"));
    tbAuto1 = navigator->addAction(QStringLiteral("自动分配"));
    tbAuto1->setObjectName(QStringLiteral("tbAuto1"));
    tbRefresh1 = navigator->addAction(QStringLiteral("刷新"));
    tbRefresh1->setObjectName(QStringLiteral("tbRefresh1"));
    sumColumns = {QStringLiteral("XJS")};

    // Side 2 under it, the splitter between.
    auto* lower = new QWidget(this);
    auto* lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    DBNavigator2 = new QToolBar(lower);
    DBNavigator2->setObjectName(QStringLiteral("DBNavigator2"));
    auto nav = [this](const char* name, const QString& hint, std::function<void()> f) {
        QAction* a = DBNavigator2->addAction(hint);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, std::move(f));
        return a;
    };
    nav("nav2First", QStringLiteral("首行"), [this] { setCurrentLine2(0); });
    nav("nav2Prior", QStringLiteral("上行"), [this] { setCurrentLine2(std::max(0, currentLine2() - 1)); });
    // No upper limit is needed: with three rows and row 2 current, row 3 is asked for and
    // setCurrentLine2 ignores it.
    nav("nav2Next", QStringLiteral("下行"), [this] { setCurrentLine2(currentLine2() + 1); });
    nav("nav2Last", QStringLiteral("尾行"), [this] { setCurrentLine2(doc_->side(0).count() - 1); });
    nav("nav2Delete", QStringLiteral("删除"), [this] {
        const int row = currentLine2();
        if (!doc_->isOpen() || doc_->locked() || row < 0 || row >= doc_->side(0).count())
            return;
        doc_->side(0).Remove(row);
        model2_->refresh();
        refreshFooters();
        // The row that followed moves up into the freed place and becomes current. Deleting row 3
        // of four leaves three rows, so min(3, 2) selects row 2; deleting the sole row gives -1,
        // which is ignored.
        setCurrentLine2(std::min(row, doc_->side(0).count() - 1));
    });
    tbAuto2 = DBNavigator2->addAction(QStringLiteral("自动分配"));
    tbAuto2->setObjectName(QStringLiteral("tbAuto2"));
    tbRefresh2 = DBNavigator2->addAction(QStringLiteral("刷新"));
    tbRefresh2->setObjectName(QStringLiteral("tbRefresh2"));
    lowerLayout->addWidget(DBNavigator2);
    DBGridEh2 = new DataGrid(lower);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    model2_ = new RowSetModel(doc_->side(0), this);
    // Returning false refuses the edit. XJS is the one column that may change, and
    // ValidateDecimalText reports a refused text with true, hence the negation.
    model2_->beforeEdit = [this](int, int column, const QVariant& value) {
        if (!doc_->isOpen() || doc_->locked())
            return false;
        if (doc_->side(0).columns().value(column).name.toUpper() != QLatin1String("XJS"))
            return false;
        return !ValidateDecimalText(this, NumericFieldInfo{QStringLiteral("本次核销金额"), 2}, value.toString().trimmed(), QString());
    };
    connect(model2_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        // inEdit2_ is set while lineFieldChanged redraws this grid after copying an amount.
        // Without the test that redraw could be taken for typing and send the amount back to side
        // 1. Changes spanning several cells are not single edits and are passed over too.
        if (inEdit2_ || from != to)
            return;
        side2Edited(from.row(), doc_->side(0).columns().value(from.column()).name.toUpper());
    });
    DBGridEh2->setModel(model2_);
    // The lines' layout as the first side has it.
    for (GridColumn& g : DBGridEh2->columns()) {
        const int first = grid_->columnOf(g.field);
        // A field the first grid does not have keeps the second grid's own column settings.
        if (first < 0)
            continue;
        const GridColumn& like = grid_->columns()[first];
        g.title = like.title;
        g.visible = like.visible;
        g.readOnly = like.readOnly;
        g.titleColor = like.titleColor;
        g.width = like.width;
        g.decimals = like.decimals;
    }
    DBGridEh2->applyColumns();
    DBGridEh2->setFooterVisible(true);
    lowerLayout->addWidget(DBGridEh2, 1);

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    auto* upper = new QWidget(Splitter1);
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    // The splitter must take the grid's place while the grid is still in the form's layout. After
    // that the navigator and the grid can move into the upper pane, which becomes their parent.
    layout()->replaceWidget(grid_, Splitter1);
    layout()->removeWidget(navigator);
    upperLayout->addWidget(navigator);
    upperLayout->addWidget(grid_, 1);
    Splitter1->addWidget(upper);
    Splitter1->addWidget(lower);
    // The stretch gives the splitter the spare height. The cast is unchecked and relies on the
    // frame's layout being a QVBoxLayout.
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(Splitter1, 1);

    connect(tbAuto1, &QAction::triggered, this, [this] { AutoClick(1); });
    connect(tbAuto2, &QAction::triggered, this, [this] { AutoClick(2); });
    // Reloads one side and leaves the other side's rows and typed amounts alone; a new type,
    // partner or department reloads both.
    connect(tbRefresh1, &QAction::triggered, this, [this] {
        if (doc_->isOpen() && !doc_->approved()) {
            LoadSide(1);
            sidesShown();
        }
    });
    connect(tbRefresh2, &QAction::triggered, this, [this] {
        if (doc_->isOpen() && !doc_->approved()) {
            LoadSide(2);
            sidesShown();
        }
    });
    // activated comes from the user's choice alone, so setting the index in code, as
    // documentLoaded does, does not reload the sides.
    connect(ComboBox1, &QComboBox::activated, this, [this] { TypeChosen(); });
    // The frame's department step first (it is connected before), then both sides for it.
    connect(cbBM, &QComboBox::activated, this, [this] {
        if (doc_->isOpen() && !doc_->approved())
            LoadSides();
    });
    // Without an ini file or a stored value the box starts ticked. Changing it reloads nothing by
    // itself: LoadSide reads it the next time it runs.
    CheckBox1->setChecked(dm_.IniDefault ? dm_.IniDefault->ReadBool(kIniSection, kIniKey, true) : true);
    refreshFooters();
    refreshControls();
}

// Left to Qt's parent ownership, the grid and its model would be deleted by the QWidget base,
// which is destroyed after the frame's own members.
TFormJS_HXD::~TFormJS_HXD()
{
    // The second grid reads the document's side set: it goes while the document lives.
    delete DBGridEh2;
    delete model2_;
}

// An open document's stored LX decides, not the box. With no document open the box's index is
// passed as text, so index 1 becomes "1", the same form in which TypeChosen stores it.
const WriteOffType& TFormJS_HXD::type() const
{
    return WriteOffTypes()[WriteOffTypeIndex(doc_->isOpen() ? doc_->headerValue(QStringLiteral("LX"))
                                                             : QVariant(QString::number(ComboBox1->currentIndex())))];
}

// With no current cell the first row counts as current, so the navigator's delete then acts on row
// 0. An empty side gives -1.
int TFormJS_HXD::currentLine2() const
{
    const QModelIndex i = DBGridEh2->view()->currentIndex();
    return i.isValid() ? i.row() : (doc_->side(0).count() > 0 ? 0 : -1);
}

void TFormJS_HXD::setCurrentLine2(int row)
{
    if (row < 0 || row >= doc_->side(0).count())
        return;
    // The cursor goes to the amount column, ready for typing; if the grid lacks it, columnOf gives
    // -1 and max turns that into column 0.
    DBGridEh2->view()->setCurrentIndex(model2_->index(row, std::max(0, DBGridEh2->columnOf(QStringLiteral("XJS")))));
}

// Any side other than 2 reads the first grid. A grid without the amount column gives an empty
// text.
QString TFormJS_HXD::footerOf(int side) const
{
    const DataGrid& g = side == 2 ? *DBGridEh2 : *grid_;
    const int c = g.columnOf(QStringLiteral("XJS"));
    return c < 0 ? QString() : const_cast<DataGrid&>(g).columns()[c].footer;
}

void TFormJS_HXD::refreshFooters()
{
    TMoneyDocumentForm::refreshFooters();
    // Until the constructor has made the second grid, there is just the frame's footer to refresh.
    if (!DBGridEh2)
        return;
    if (const int c = DBGridEh2->columnOf(QStringLiteral("XJS")); c >= 0)
        DBGridEh2->columns()[c].footer = FormatFloatText(12, 2, false, WriteOffSideTotal(doc_->side(0)));
    DBGridEh2->refreshFooter();
}

// Redraws both sides after their row sets were changed directly. The second grid's current row is
// noted before the refresh, which may lose it, and is put back if it still exists: row 5 is not
// restored when three rows remain.
void TFormJS_HXD::sidesShown()
{
    linesReset();
    const int row = DBGridEh2->view()->currentIndex().row();
    model2_->refresh();
    if (row >= 0 && row < model2_->rowCount())
        setCurrentLine2(row);
    refreshFooters();
}

// Replaces one side's rows with the open items for the current choices and leaves the redraw to
// the caller. If the partner or the department is missing, the item list stays empty and so does
// the side.
void TFormJS_HXD::LoadSide(int side)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    RowSet& rows = side == 2 ? doc_->side(0) : doc_->lines();
    const QString partner = text(doc_->headerValue(QStringLiteral("DWBM")));
    const QString dept = cbBM->currentIndex() >= 0 ? cbBM->currentData().toString() : QString();
    QList<OpenItem> items;
    // A department must be chosen even when CheckBox1 is off; it is then not passed on, and the
    // empty text stands for no department filter.
    if (!partner.isEmpty() && !dept.isEmpty())
        items = ListWriteOffSide(dm_.MainConnection, type(), side, partner, CheckBox1->isChecked() ? dept : QString(),
                                 DateRQ->date());
    // Field calculation is off while the rows are filled and then returns to its earlier state,
    // not simply to on, so a caller that had switched it off keeps it off.
    const bool calc = doc_->calcEnabled;
    doc_->calcEnabled = false;
    FillWriteOffSide(rows, doc_->currentId(), side, items);
    doc_->calcEnabled = calc;
}

void TFormJS_HXD::LoadSides()
{
    LoadSide(1);
    LoadSide(2);
    sidesShown();
    // This follows sidesShown because that puts the old row back, whereas freshly loaded sides
    // start at the top.
    setCurrentLine(0);
    setCurrentLine2(0);
}

void TFormJS_HXD::TypeChosen()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString lx = QString::number(std::max(0, ComboBox1->currentIndex()));
    // The type is stored before the sides load because type() reads LX from an open document; the
    // old type's items would come otherwise. Choosing the same type again skips the write but
    // still reloads.
    if (text(doc_->headerValue(QStringLiteral("LX"))) != lx)
        doc_->setHeaderValue(QStringLiteral("LX"), lx);
    LoadSides();
}

void TFormJS_HXD::AutoClick(int side)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    // Amounts still open in either grid's editor are committed first, so the allocation counts
    // them and the redraw does not discard them.
    grid_->commitEdit();
    DBGridEh2->commitEdit();
    AutoAllocateWriteOff(type(), doc_->lines(), doc_->side(0), side);
    sidesShown();
}

// Takes a partner code, typed or picked, and carries it through the whole document: partner,
// department and handler, balance, then both sides. The order matters, since each load reads what
// the earlier steps set.
void TFormJS_HXD::SQL_ZBDWBMSetText(const QString& typed, bool fromTyping)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    PartnerEntryOptions o;
    o.noneEmptiesPartner = true;
    o.emptyLooksUp = true;
    o.pickedNoneSilent = true;
    RowSet found(dm_.MainConnection);
    bool cancelled = false;
    const PartnerEntry r = EnterPartner(dm_, this, typed, fromTyping, o, found, &cancelled);
    if (r == PartnerEntry::Unchanged) {
        // A picked code that is no partner: the sides again for the partner still named.
        if (!fromTyping)
            LoadSides();
        return;
    }
    const bool chosen = r == PartnerEntry::Chosen;
    // No match: the partner empties and the operator's department and handler come instead.
    const QString dept = chosen ? text(found.value(0, QStringLiteral("LLBM"))) : QString();
    const QString person = chosen ? text(found.value(0, QStringLiteral("LLR"))) : QString();
    doc_->setHeaderValue(QStringLiteral("DWBM"), chosen ? text(found.value(0, QStringLiteral("BM"))) : QString());
    doc_->setHeaderValue(QStringLiteral("DWMC"), chosen ? text(found.value(0, QStringLiteral("MC"))) : QString());
    // A chosen partner without a department or handler of its own also gets the operator's, each
    // field decided separately.
    doc_->setHeaderValue(QStringLiteral("BMBM"), dept.isEmpty() ? dm_.OperatorDept : dept);
    doc_->setHeaderValue(QStringLiteral("JBRBM"), person.isEmpty() ? dm_.OperatorCode : person);
    // LoadSide takes the department from cbBM and not from BMBM, so the header controls must be
    // brought up to date before LoadSides below.
    TMoneyDocumentForm::showHeader();
    DepartmentChosen();
    HandlerChosen();
    readPartner();
    ShowWLDWYE();
    LoadSides();
    showHeader();
    // The cursor returns to the partner box when nothing matched or when a lookup begun by typing
    // was cancelled, so the code can be entered again.
    if (!chosen || (cancelled && fromTyping))
        DBEdit_DW->setFocus();
}

void TFormJS_HXD::btTSClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    QString code, name;
    // Passing false marks the code as picked, which makes SQL_ZBDWBMSetText reload the sides even
    // if the partner turns out unchanged.
    if (PickPartner(code, name, QStringLiteral("GHS")) && !code.isEmpty())
        SQL_ZBDWBMSetText(code, false);
}

void TFormJS_HXD::documentLoaded(GoodsDocument::LoadResult result)
{
    if (result == GoodsDocument::LoadResult::Created) {
        // Nothing on either side until a partner and a department are set.
        doc_->lines().RemoveFrom(0);
        doc_->side(0).RemoveFrom(0);
        // A new document takes the type the box already shows, so the last choice carries over; a
        // box without a selection counts as index 0 and stores "0".
        doc_->setHeaderValue(QStringLiteral("LX"), QString::number(std::max(0, ComboBox1->currentIndex())));
        partner_->Close();
    } else if (result == GoodsDocument::LoadResult::Loaded) {
        const QSignalBlocker block(ComboBox1);
        ComboBox1->setCurrentIndex(WriteOffTypeIndex(doc_->headerValue(QStringLiteral("LX"))));
        readPartner();
    }
    TMoneyDocumentForm::documentLoaded(result);
    ShowWLDWYE();
    sidesShown();
}

void TFormJS_HXD::documentLeft()
{
    TMoneyDocumentForm::documentLeft();
    // The second grid is refreshed here so that it does not go on showing rows of the document
    // just left.
    model2_->refresh();
    refreshFooters();
}

void TFormJS_HXD::writeHeader()
{
    TMoneyDocumentForm::writeHeader();
    // The amount still being typed on side 2 is taken into its row here; btOKClick relies on this
    // before it checks the sides.
    DBGridEh2->commitEdit();
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString lx = QString::number(std::max(0, ComboBox1->currentIndex()));
    if (text(doc_->headerValue(QStringLiteral("LX"))) != lx)
        doc_->setHeaderValue(QStringLiteral("LX"), lx);
}

void TFormJS_HXD::refreshControls()
{
    TMoneyDocumentForm::refreshControls();
    if (!DBGridEh2)
        return;
    const bool open = doc_->isOpen();
    const bool approved = doc_->approved();
    // With no document open the type can still be chosen, and the next new document starts with
    // it.
    ComboBox1->setEnabled(!approved);
    for (QAction* a : {tbAuto1, tbRefresh1, tbAuto2, tbRefresh2})
        a->setEnabled(open && !approved);
    SetEditableColumnsReadOnly(*DBGridEh2, approved);
    if (!open) {
        const QSignalBlocker block(ComboBox1);
        ComboBox1->setCurrentIndex(std::max(0, ComboBox1->currentIndex()));
    }
    ShowWLDWYE();
}

void TFormJS_HXD::approvalChanged(bool)
{
    // The balances as the posting left them, the sides as stored.
    readPartner();
    ShowWLDWYE();
    sidesShown();
    showHeader();
}

void TFormJS_HXD::focusSide(int side, int row)
{
    if (side == 2) {
        DBGridEh2->view()->setFocus();
        // A row of -1 names the side without a line: the current row is kept, or row 0 if there is
        // none. A side other than 1 or 2 moves nothing.
        setCurrentLine2(row >= 0 ? row : std::max(0, currentLine2()));
    } else if (side == 1) {
        grid_->view()->setFocus();
        setCurrentLine(row >= 0 ? row : std::max(0, currentLine()), QStringLiteral("XJS"));
    }
}

void TFormJS_HXD::focusHeaderField(const QString& column)
{
    // "XJS<side>:<row>": an approval check's line (-1: the side's grid).
    if (column.startsWith(QLatin1String("XJS")) && column.contains(u':')) {
        // "XJS2:4" leaves "2:4" after mid(3), which splits into side 2 and row 4; "XJS1:-1" goes
        // to side 1 and keeps its current row. A column name without the colon is left to the
        // frame.
        const QStringList parts = column.mid(3).split(u':');
        focusSide(parts.value(0).toInt(), parts.value(1).toInt());
        return;
    }
    TMoneyDocumentForm::focusHeaderField(column);
}

void TFormJS_HXD::lineFieldChanged(int row, const QString& field)
{
    TMoneyDocumentForm::lineFieldChanged(row, field);
    // CopyToLoneLine returns true when side 2 received the amount, and only then is its grid
    // redrawn, with inEdit2_ raised so that the redraw is not handled as an edit.
    if (field == QLatin1String("XJS") && CopyToLoneLine(type(), doc_->lines(), row, doc_->side(0))) {
        inEdit2_ = true;
        model2_->refresh();
        inEdit2_ = false;
    }
    refreshFooters();
}

void TFormJS_HXD::side2Edited(int row, const QString& field)
{
    // The same copy in the other direction: side 2 is the source, and the first grid is reset if
    // its rows took the amount.
    if (field == QLatin1String("XJS") && CopyToLoneLine(type(), doc_->side(0), row, doc_->lines()))
        linesReset();
    refreshFooters();
}

void TFormJS_HXD::linesChanged() { refreshFooters(); }

void TFormJS_HXD::btOKClick()
{
    // A true result from CheckBillRight ends the click before anything is written.
    if (!doc_->isOpen() || doc_->approved() || CheckBillRight(dm_, doc_->kind().K, QStringLiteral("OK")))
        return;
    writeHeader();
    // The window's own checks first, so the refusal stands on its side and line.
    const WriteOffRefusal r = CheckWriteOffForApproval(type(), doc_->lines(), doc_->side(0));
    // The redraw comes before the message, so both grids show the rows as the check left them
    // while the user reads the refusal.
    sidesShown();
    if (!r.isEmpty()) {
        MsgBox(this, r.message);
        focusSide(r.side, r.row);
        return;
    }
    AuditDocument(true);
}

void TFormJS_HXD::Print()
{
    const ChosenFormat chosen = LoadPrintFormat();
    if (chosen.ticketLayout)
        return;
    // Both sides as saved, side 1 first.
    RowSet both(dm_.MainConnection);
    // The rows are read from the database and not from the grids, so edits not yet saved are not
    // printed.
    both.Open(QStringLiteral("select * from HXD_MX where ID=:ID order by POS, XH"), {{QStringLiteral("ID"), doc_->currentId()}});
    const BillPrintValues values(BillPrintContextOf(dm_), doc_->header(), 0, &both, doc_->kind().caption,
                                 doc_->headerValue(QStringLiteral("ZJE")).toDouble());
    QHash<QString, report::Dataset> datasets;
    datasets.insert(QStringLiteral("SQL_ZB"), PrintDataset(doc_->header(), values.hidesCost(), 0));
    datasets.insert(QStringLiteral("SQL_MX"), PrintDataset(both, values.hidesCost()));
    const bool preview = chosen.lookup.preview;
    // The completion message follows a successful direct print; a preview or a failed report ends
    // without it.
    if (report::ShowReport(this, chosen.report, datasets, values.Callback(), preview, chosen.copies(), rowsPerPage) && !preview)
        MsgBox(this, QStringLiteral("打印完成！"), QStringLiteral("提示："), mb::Ok);
}

bool TFormJS_HXD::RunCommand(int command)
{
    if (command == 401) {
        if (doc_->isOpen() && !doc_->approved()) {
            DBEdit_DW->setFocus();
            btTSClick();
        }
        // The command counts as handled even when no open, unapproved document lets the picker
        // start, so it does not pass on to the frame.
        return true;
    }
    if (focusCommand(command, {{121, DBEdit_DW}}))
        return true;
    return TMoneyDocumentForm::RunCommand(command);
}

void TFormJS_HXD::closeEvent(QCloseEvent* event)
{
    TMoneyDocumentForm::closeEvent(event);
    // The box's state is stored only once the frame has accepted the close; a refused close leaves
    // the stored value as it was.
    if (event->isAccepted() && dm_.IniDefault)
        dm_.IniDefault->WriteBool(kIniSection, kIniKey, CheckBox1->isChecked());
}
