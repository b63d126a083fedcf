/*
 * Edits a bookkeeping voucher on top of TGoodsDocumentForm: header boxes, debit and credit lines,
 * and in Entry mode a tree of templates that can fill the lines. doc_ holds the voucher; the
 * widgets are views of it, refreshed by showHeader and refreshFooters and flushed back by
 * writeHeader before a save. Line edits arrive by typing, by a cell's button, by leaving an empty
 * cell or by a command number, and they end in setSummary or applyAccount. LastSummary carries the
 * latest summary into new lines, and TotalsEnabled holds the footers still during a template fill.
 * Changes made directly to the rows need linesReset before the current line is set, then
 * lineUpdated or refreshFooters.
 */
#include "ZW_JzpzForm.h"

#include "db/Db.h"
#include "docs/DataUtils.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "print/PreviewForm.h"
#include "print/ShippedFormats.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ZW_JzpzMBForm.h"
#include "vouchers/VoucherTemplates.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace vouchers;

namespace {
const QString kHint = QStringLiteral("提示：");
// The print's title, as the vouchers have always printed it.
const QString kPrintTitle = QStringLiteral("记帐凭证");
const QString kZY = QStringLiteral("ZY");
const QString kKMBM = QStringLiteral("KMBM");
// Null and blank both come out as an empty string, so the comparisons below treat a NULL column
// and an empty one as equal.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
}  // namespace

// Single mode passes false for the base's tab argument whatever asTab says, and builds no template
// tree.
TFormZW_Jzpz::TFormZW_Jzpz(QWidget* owner, TFormDM& dm, bool asTab, Mode mode)
    : TGoodsDocumentForm(owner, dm, QStringLiteral("FormZW_Jzpz"), VoucherKind(), asTab && mode == Mode::Entry),
      mode_(mode)
{
    const bool single = mode_ == Mode::Single;
    if (single) {
        setWindowTitle(QStringLiteral("登记记帐凭证(单)"));
        // Replaces the kind's header check, so in Single mode this one demands the voucher word
        // alone. The name put in focus travels through the save result to focusHeaderField.
        doc_->kind().headerCheck = [](GoodsDocument& d, QString& focus) -> PendingMessage {
            if (!text(d.headerValue(QStringLiteral("PZZ"))).isEmpty())
                return {};
            focus = QStringLiteral("PZZ");
            return {QStringLiteral("还没有填写[凭证字]呢！"), kHint, mb::IconWarning};
        };
    }
    // Answers true when the operation must stop. The stored SH is compared with the one in the
    // loaded header, and a voucher whose row is gone counts as changed because q.next() fails.
    doc_->context().stateChanged = [this](QWidget* w, const QVariantMap& header, const QString&) {
        db::Query q(dm_.MainConnection, QStringLiteral("select SH from JZPZ_ZB where ID=:id"));
        q.bind(QStringLiteral("id"), header.value(QStringLiteral("ID"))).exec();
        if (q.next() && text(q.value(0)) == text(header.value(QStringLiteral("SH"))))
            return false;
        // Approved, unapproved or deleted by another user meanwhile.
        MsgBox(w, QStringLiteral("当前单据的审核状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！"), kHint,
               mb::IconWarning);
        return true;
    };
    // A line passed through this hook starts with the summary used last, so entries of one voucher
    // needn't repeat it by hand. An empty LastSummary leaves the line as it is.
    doc_->kind().lineDefaults = [this](GoodsDocument& d, int row) {
        if (!LastSummary.isEmpty())
            d.lines().setValue(row, kZY, LastSummary);
    };
    tbSZBL->setVisible(false);
    // An approved voucher is refused before the right is asked for.
    disconnect(tbDelete, nullptr, this, nullptr);
    // The disconnect above drops the action's earlier connections to this window; otherwise one
    // click would run the base's slot beside this one.
    connect(tbDelete, &QAction::triggered, this, [this] {
        const QString refusal = mode_ == Mode::Single ? QStringLiteral("该记帐凭证已审核通过，不能删除！")
                                                      : QStringLiteral("该单已审核通过，不能删除！");
        if (doc_->isOpen() && WarnIf(this, doc_->approved(), refusal))
            return;
        tbDeleteClick();
    });
    Edit_ID->setMaxLength(20);
    for (QLabel* l : headerPanel->findChildren<QLabel*>())
        if (l->buddy() == Edit_ID)
            l->setText(QStringLiteral("凭证编号："));
    DateRQ->setProperty("Tag", 9);

    DBComboBox_PZZ = new QComboBox;
    DBComboBox_PZZ->setObjectName(QStringLiteral("DBComboBox_PZZ"));
    DBComboBox_PZZ->setEditable(true);
    DBComboBox_PZZ->addItems({QStringLiteral("记"), QStringLiteral("收"), QStringLiteral("付"), QStringLiteral("转")});
    DBComboBox_PZZ->lineEdit()->setMaxLength(10);
    // An editable box selects its first item when items are added; -1 empties it again, so no word
    // appears before a voucher supplies one. The change signal isn't connected yet.
    DBComboBox_PZZ->setCurrentIndex(-1);
    addHeaderField(0, 2, QStringLiteral("凭证字："), DBComboBox_PZZ, 9);
    DBEdit_FJS = new QLineEdit;
    DBEdit_FJS->setObjectName(QStringLiteral("DBEdit_FJS"));
    addHeaderField(1, 0, QStringLiteral("附件数量(张)："), DBEdit_FJS, 9);
    Edit_ZDR = addShownHeaderField(1, 1, QStringLiteral("制单人："), QStringLiteral("ZDR"));
    Edit_SHR = addShownHeaderField(1, 2, QStringLiteral("审核人："), QStringLiteral("SHR"));
    btBalance = new QPushButton(QStringLiteral("自动找平(&B)"), headerPanel);
    btBalance->setObjectName(QStringLiteral("btBalance"));
    btPrior = new QPushButton(QStringLiteral("前翻(Ctrl+↑)"), headerPanel);
    btPrior->setObjectName(QStringLiteral("btPrior"));
    btNext = new QPushButton(QStringLiteral("后翻(Ctrl+↓)"), headerPanel);
    btNext->setObjectName(QStringLiteral("btNext"));
    header()->addWidget(btBalance, 1, 6);
    header()->addWidget(btPrior, 1, 7);
    header()->addWidget(btNext, 1, 8);
    connect(btBalance, &QPushButton::clicked, this, [this] { btBalanceClick(); });
    connect(btPrior, &QPushButton::clicked, this, [this] { btPriorClick(); });
    connect(btNext, &QPushButton::clicked, this, [this] { btNextClick(); });
    // Writes a real difference only: with "记" stored, typing "记 " changes nothing, since both
    // sides are compared trimmed.
    connect(DBComboBox_PZZ, &QComboBox::currentTextChanged, this, [this](const QString& word) {
        if (doc_->isOpen() && !doc_->approved() && text(doc_->headerValue(QStringLiteral("PZZ"))) != word.trimmed())
            doc_->setHeaderValue(QStringLiteral("PZZ"), word.trimmed());
    });
    connect(DBEdit_FJS, &QLineEdit::editingFinished, this, [this] { attachmentsEntered(); });

    // The template tree at the left of the lines.
    if (!single) {
        auto* splitter = new QSplitter(Qt::Horizontal, this);
        splitter->setObjectName(QStringLiteral("Splitter1"));
        // replaceWidget returns the layout item that held the grid, and the caller has to delete
        // it. The grid itself survives and moves into the splitter below.
        delete layout()->replaceWidget(grid_, splitter);
        tv_mb = new QTreeWidget(splitter);
        tv_mb->setObjectName(QStringLiteral("tv_mb"));
        tv_mb->setHeaderHidden(true);
        tv_mb->setRootIsDecorated(false);
        tv_mb->setIndentation(19);
        tv_mb->setEditTriggers(QAbstractItemView::NoEditTriggers);
        splitter->addWidget(tv_mb);
        splitter->addWidget(grid_);
        splitter->setStretchFactor(0, 1);
        splitter->setStretchFactor(1, 4);
        // The cast relies on the base building its outer layout as a QVBoxLayout; another layout
        // type there would make it invalid.
        static_cast<QVBoxLayout*>(layout())->setStretchFactor(splitter, 1);
        connect(tv_mb, &QTreeWidget::itemClicked, this, [this] {
            Operation op(this, kOperationFailed);
            tv_mbClick();
        });
    }

    connect(grid_, &DataGrid::ellipsisClicked, this, [this](int row, const QString& field) {
        if (field.compare(kZY, Qt::CaseInsensitive) == 0)
            PickSummary(row);
        else if (field.compare(kKMBM, Qt::CaseInsensitive) == 0)
            PickAccount(row);
    });
    // The signal belongs to the selection model the view has now. Giving the view another model
    // later replaces that object, and this connection wouldn't follow.
    connect(grid_->view()->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) { columnLeft(current, previous); });
    // Ctrl+Up and Ctrl+Down browse wherever the focus is inside the window.
    qApp->installEventFilter(this);
    // columnOf gives a negative index for a column the grid doesn't have, and such a column is
    // passed over.
    for (const auto& [field, width] : {std::pair{"ZY", 220}, {"KMBM", 120}, {"KMQC", 280}, {"JFJE", 110}, {"DFJE", 110}})
        if (const int g = grid_->columnOf(QLatin1String(field)); g >= 0)
            grid_->columns()[g].width = width;
    grid_->applyColumns();
    // Comes after the header boxes are built, because showHeader, refreshControls and writeHeader
    // use them without a null test.
    start();
    if (tv_mb)
        RefreshTemplateTree();
    // refreshFooters sets the two amount footers but not this caption; its closing refreshFooter
    // call is what brings the caption into view.
    if (const int g = grid_->columnOf(kZY); g >= 0)
        grid_->columns()[g].footer = QStringLiteral("合  计");
    refreshFooters();
}

TFormZW_Jzpz::~TFormZW_Jzpz() = default;

// Puts the ID in the box without calling a load, and leaves the window's lifetime to the owner or
// the caller.
TFormZW_Jzpz* TFormZW_Jzpz::CreateFor(QWidget* owner, TFormDM& dm, const QString& id)
{
    auto* w = new TFormZW_Jzpz(owner, dm);
    w->Edit_ID->setText(id);
    return w;
}

// Saves the open voucher; quiet picks the Print save mode over the Button one. The header is
// flushed first, as Save works on doc_ and not on the widgets. Lines and controls are refreshed
// after a failed save too, and the result says whether it succeeded.
bool TFormZW_Jzpz::SaveVoucher(bool quiet)
{
    if (!doc_->isOpen())
        return false;
    Operation op(this, QStringLiteral("保存失败！"));
    writeHeader();
    const DocResult r = doc_->Save(quiet ? GoodsDocument::SaveMode::Print : GoodsDocument::SaveMode::Button, this);
    linesReset();
    // A reported line wins over a reported header field; a negative row means no line is to blame.
    if (r.focusRow >= 0)
        setCurrentLine(r.focusRow);
    else if (!r.focusField.isEmpty())
        focusHeaderField(r.focusField);
    refreshControls();
    return r.ok;
}

void TFormZW_Jzpz::documentLoaded(GoodsDocument::LoadResult result)
{
    // A new voucher keeps the date the box shows (today's, or the voucher's shown before).
    if (result != GoodsDocument::LoadResult::Created)
        TGoodsDocumentForm::documentLoaded(result);
    // Needed for a created voucher as well: the base is skipped there, but the word and the
    // attachment count still have to be shown.
    showHeader();
}

void TFormZW_Jzpz::documentLeft()
{
    // The dialog's next voucher starts with the summary last used in it.
    if (mode_ == Mode::Entry)
        LastSummary.clear();
    TotalDebit = TotalCredit = 0;
    showHeader();
}

void TFormZW_Jzpz::showHeader()
{
    // Keeps setCurrentText from raising the change signal, so showing a value can't come back as
    // an edit.
    const QSignalBlocker quiet(DBComboBox_PZZ);
    const bool open = doc_->isOpen();
    DBComboBox_PZZ->setCurrentText(open ? text(doc_->headerValue(QStringLiteral("PZZ"))) : QString());
    const QVariant fjs = open ? doc_->headerValue(QStringLiteral("FJS")) : QVariant();
    // A null count shows as blank, while a stored 0 shows as "0".
    DBEdit_FJS->setText(fjs.isNull() ? QString() : QString::number(fjs.toInt()));
    DBEdit_FJS->setModified(false);
}

void TFormZW_Jzpz::attachmentsEntered()
{
    if (!DBEdit_FJS->isModified() || !doc_->isOpen() || doc_->approved())
        return;
    // Reset before the text is checked: a message box can take the focus and raise editingFinished
    // again, and that second call then stops at the test above.
    DBEdit_FJS->setModified(false);
    const std::optional<QVariant> v =
        SetIntegerFieldText(this, NumericFieldInfo{QStringLiteral("附件数量(张)"), 0}, DBEdit_FJS->text().trimmed(), QString());
    // Without a value nothing is stored, and showHeader puts the old count back: with 3 stored and
    // an entry refused, the box shows 3 again.
    if (v)
        doc_->setHeaderValue(QStringLiteral("FJS"), *v);
    showHeader();
}

void TFormZW_Jzpz::writeHeader()
{
    TGoodsDocumentForm::writeHeader();
    if (!doc_->isOpen() || doc_->approved())
        return;
    // A toolbar click doesn't take the focus from the edit, so editingFinished may not have fired
    // yet. This call picks up a count still being typed.
    attachmentsEntered();
    const QString word = DBComboBox_PZZ->currentText().trimmed();
    if (text(doc_->headerValue(QStringLiteral("PZZ"))) != word)
        doc_->setHeaderValue(QStringLiteral("PZZ"), word);
}

void TFormZW_Jzpz::refreshControls()
{
    TGoodsDocumentForm::refreshControls();
    const bool open = doc_->isOpen();
    const bool approved = doc_->approved();
    // The voucher's date needs no other right.
    DateRQ->setEnabled(!approved);
    // Balancing needs an open voucher, while the date box tests approval alone: a new voucher
    // takes its date from that box.
    btBalance->setEnabled(open && !approved);
    // Runs before refreshFooters so the totals are taken over the lines as they finally stand.
    ensureLine();
    showHeader();
    refreshFooters();
}

// Knows the one header column that the check in the constructor reports; for other names the focus
// stays where it is.
void TFormZW_Jzpz::focusHeaderField(const QString& column)
{
    if (column == QLatin1String("PZZ"))
        DBComboBox_PZZ->setFocus();
}

QString TFormZW_Jzpz::exportTitle() const { return dm_.Settings.DWMC + windowTitle(); }

// LastSummary is set even when the line already had this text, so the next new line follows the
// line last worked on.
void TFormZW_Jzpz::setSummary(int row, const QString& summary)
{
    RowSet& lines = doc_->lines();
    if (text(lines.value(row, kZY)) != summary)
        lines.setValue(row, kZY, summary);
    LastSummary = summary;
    lineUpdated(row);
}

// Summary and account are written to the row here, so both branches answer false even after a
// change; other columns go to the base.
bool TFormZW_Jzpz::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    if (field == kZY) {
        const QString typed = value.toString().trimmed();
        // Erased text is ignored and the stored summary stays.
        if (typed.isEmpty())
            return false;
        const QString current = text(doc_->lines().value(row, kZY));
        setSummary(row, ResolveTypedSummary(dm_.MainConnection, typed, current));
        return false;
    }
    if (field == kKMBM) {
        const QString typed = value.toString().trimmed();
        if (!typed.isEmpty())
            ApplyAccount(row, typed);
        return false;
    }
    return TGoodsDocumentForm::lineTextEntered(row, field, value);
}

// Takes a typed code; one that AccountByCode can't find opens the account list for the same row.
// The guard covers calls with no voucher, an approved one or a row out of range.
void TFormZW_Jzpz::ApplyAccount(int row, const QString& code)
{
    if (!doc_->isOpen() || doc_->approved() || row < 0 || row >= doc_->lines().count())
        return;
    Account account;
    if (AccountByCode(dm_.MainConnection, code, account))
        applyAccount(row, account);
    else
        PickAccount(row);
}

void TFormZW_Jzpz::PickAccount(int row)
{
    if (!doc_->isOpen() || doc_->approved() || row < 0 || row >= doc_->lines().count())
        return;
    Account account;
    if (PickListedAccount(account))
        applyAccount(row, account);
}

// Starts from the account alone and adds an auxiliary item if the account calls for one and the
// user picks it. Cancelling the item picker still writes the account, just without an item.
void TFormZW_Jzpz::applyAccount(int row, const Account& account)
{
    RowSet& lines = doc_->lines();
    AccountColumns columns = ColumnsFor(account);
    const ItemKind kind = ItemKindFor(account);
    if (kind != ItemKind::None) {
        QString code, name;
        if (PickAuxItem(code, name, ItemPickerKind(kind), text(lines.value(row, ItemColumn(kind)))) && !code.isEmpty())
            columns = ColumnsFor(account, Item{kind, code, name});
    }
    // The row is written once, after the picker has closed, so it never holds a half-chosen
    // account while the dialog is open.
    WriteAccount(lines, row, columns);
    lineUpdated(row);
}

void TFormZW_Jzpz::PickSummary(int row)
{
    if (!doc_->isOpen() || doc_->approved() || row < 0 || row >= doc_->lines().count())
        return;
    QString code, name;
    // The picked name becomes the summary; the code is dropped.
    if (PickCode(code, name, QStringLiteral("摘要"), QStringLiteral("BM_ZY"), QString()))
        setSummary(row, name);
}

void TFormZW_Jzpz::columnLeft(const QModelIndex& current, const QModelIndex& previous)
{
    // Only the user's own move off a column: the code's moves (a load, a save's line) ask nothing.
    if (picking_ || !previous.isValid() || !grid_->view()->hasFocus() || !doc_->isOpen() || doc_->approved() ||
        (current.isValid() && current.column() == previous.column() && current.row() == previous.row()) ||
        previous.row() >= doc_->lines().count())
        return;
    // The view's column number is used as an index into the row set's columns, so both must keep
    // the same order; otherwise leaving one column would open the picker of another.
    const QString field = doc_->lines().columns().value(previous.column()).name.toUpper();
    // A picker takes the focus and its result can move the current cell, which would enter this
    // method again. The flag stops that until the first picker is done.
    picking_ = true;
    if (field == kZY && text(doc_->lines().value(previous.row(), kZY)).isEmpty())
        PickSummary(previous.row());
    else if (field == kKMBM && text(doc_->lines().value(previous.row(), kKMBM)).isEmpty())
        PickAccount(previous.row());
    picking_ = false;
}

void TFormZW_Jzpz::btBalanceClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    // Closes an open cell editor first, so an amount still being typed counts in the totals.
    grid_->commitEdit();
    // Taken before Balance changes the lines, because afterwards the two sides no longer tell
    // which one was short.
    const Totals before = LineTotals(doc_->lines());
    const int row = Balance(doc_->lines(), [this] { return doc_->AppendLine(); });
    if (row < 0)
        return;
    // Balance may have added a line through the callback, and the grid must know of it before the
    // cursor can go there.
    linesReset();
    // The cursor goes to the side that was lower: debit 500.00 against credit 300.00 leads to
    // DFJE, the reverse to JFJE.
    setCurrentLine(row, before.debit > before.credit ? QStringLiteral("DFJE") : QStringLiteral("JFJE"));
    lineUpdated(row);
}

void TFormZW_Jzpz::ensureLine()
{
    // The lines never stand empty while the voucher can be edited (a save drops lines too).
    if (doc_->isOpen() && !doc_->approved() && doc_->lines().count() == 0) {
        // Appended before the calls that refresh the grid: should they lead back here, the count
        // is 1 and the method returns.
        doc_->AppendLine();
        linesReset();
        setCurrentLine(0, kZY);
    }
}

void TFormZW_Jzpz::linesChanged()
{
    ensureLine();
    refreshFooters();
}

void TFormZW_Jzpz::refreshFooters()
{
    // Off while a template is being filled in, when totals over half the lines would be shown and
    // recomputed for nothing.
    if (!TotalsEnabled)
        return;
    const Totals t = doc_->isOpen() ? LineTotals(doc_->lines()) : Totals{};
    // The sums come as whole cents and are converted once at the end: 12345 gives 123.45. Print
    // reads TotalCredit from here.
    TotalDebit = FromCents(t.debit);
    TotalCredit = FromCents(t.credit);
    if (const int g = grid_->columnOf(QStringLiteral("JFJE")); g >= 0)
        grid_->columns()[g].footer = FormatFloatText(12, 2, false, TotalDebit);
    if (const int g = grid_->columnOf(QStringLiteral("DFJE")); g >= 0)
        grid_->columns()[g].footer = FormatFloatText(12, 2, false, TotalCredit);
    grid_->refreshFooter();
}

void TFormZW_Jzpz::btNotOKClick()
{
    if (!doc_->isOpen() || !doc_->approved())
        return;
    // Only a voucher with DJLX "SG" may lose its approval in this window; an empty or null type is
    // refused like any other.
    if (text(doc_->headerValue(QStringLiteral("DJLX"))) != QLatin1String("SG")) {
        MsgBox(this, QStringLiteral("该凭证是机制凭证,不能在此取消审核！"), kHint, mb::Ok | mb::IconWarning);
        return;
    }
    TGoodsDocumentForm::btNotOKClick();
}

void TFormZW_Jzpz::Print()
{
    const ChosenFormat chosen =
        ChoosePrintFormat(this, PrintFormats::ContextOf(dm_), PrintFormats::Family::Bill, doc_->kind().windowKey(),
                          PrintFormats::DefaultDocumentTemplate(QStringLiteral("记账凭证")), false);
    // A format that names no row count prints 7 lines to a page.
    rowsPerPage = chosen.rowsPerPage() > 0 ? chosen.rowsPerPage() : 7;
    // TotalCredit is the figure of the last refreshFooters call, not a fresh sum, so the footers
    // must be current before printing.
    const BillPrintValues values(BillPrintContextOf(dm_), doc_->header(), 0, &doc_->lines(), kPrintTitle, TotalCredit);
    const report::ReportData data = PrintData(values, std::nullopt, false);
    const bool preview = chosen.lookup.preview;
    // The report runs first; the closing message needs both its success and a real print, as a
    // preview has printed nothing yet.
    if (report::ShowReport(this, chosen.report, data.datasets, data.variables, preview, chosen.copies(), rowsPerPage) &&
        !preview)
        MsgBox(this, QStringLiteral("打印完成！"), kHint, mb::Ok);
}

// Maps command numbers to actions and reports whether one was carried out. Numbers not listed
// return false without being offered to the base, so a new base command has to be added here to
// work.
bool TFormZW_Jzpz::RunCommand(int command)
{
    const bool editable = doc_->isOpen() && !doc_->approved();
    switch (command) {
    case 101:
    case 421:
    case 701:
    case 702:
        return TGoodsDocumentForm::RunCommand(command);
    case 102:
    case 103:
    case 104:
        return focusCommand(command, {{102, DateRQ}, {103, DBComboBox_PZZ}, {104, DBEdit_FJS}});
    case 361:
    case 411:
    case 412: {
        if (!editable)
            return false;
        // 361 and 411 both go to the summary cell, but 361 stops there while 411 also opens its
        // picker; 412 does the same for the account.
        const QString field = command == 412 ? kKMBM : kZY;
        grid_->view()->setFocus();
        // With no current line the row is -1 and becomes 0, a row that ensureLine keeps present
        // while the voucher can be edited.
        const int row = std::max(0, currentLine());
        setCurrentLine(row, field);
        if (command == 411)
            PickSummary(row);
        else if (command == 412)
            PickAccount(row);
        return true;
    }
    case 501:
    case 801:
        return editable && TGoodsDocumentForm::RunCommand(command);
    case 502:
        // The button's enabled state is tested too, so the command can't do what the button
        // refuses.
        if (doc_->isOpen() && doc_->approved() && btNotOK->isEnabled()) {
            Operation op(this, QStringLiteral("取消审核失败！"));
            btNotOKClick();
            return true;
        }
        return false;
    default:
        return false;
    }
}

QString TFormZW_Jzpz::deleteQuestion() const
{
    return mode_ == Mode::Single ? QStringLiteral("您确信要删除该记帐凭证吗?") : TGoodsDocumentForm::deleteQuestion();
}

// Rebuilds the tree from the enabled templates. Each node's key sits in Qt::UserRole: "*" for the
// root, a fixed word for the two action nodes, the template's code for the rest; tv_mbClick
// decides by it.
void TFormZW_Jzpz::RefreshTemplateTree()
{
    if (!tv_mb)
        return;
    tv_mb->clear();
    auto* root = new QTreeWidgetItem(tv_mb, {QStringLiteral("凭证模版")});
    root->setData(0, Qt::UserRole, QStringLiteral("*"));
    const auto add = [root](const QString& label, const QString& key) {
        auto* node = new QTreeWidgetItem(root, {label});
        node->setData(0, Qt::UserRole, key);
        node->setToolTip(0, label);
        return node;
    };
    for (const TemplateNode& t : EnabledTemplates(dm_.MainConnection)) {
        QTreeWidgetItem* node = add(t.name, t.code);
        node->setData(0, IdTreeImageRole, 3);
        node->setData(0, IdTreeSelectedImageRole, 4);
    }
    add(QStringLiteral("新增模板"), QStringLiteral("AddNewCode"));
    add(QStringLiteral("刷新列表"), QStringLiteral("RefreshTreeView"));
    tv_mb->expandAll();
    // Leaves the root current, whose key does nothing, so a stray Return after a refresh fills in
    // no template.
    tv_mb->setCurrentItem(root);
}

void TFormZW_Jzpz::tv_mbClick()
{
    QTreeWidgetItem* node = tv_mb ? tv_mb->currentItem() : nullptr;
    if (!node)
        return;
    const QString key = node->data(0, Qt::UserRole).toString();
    if (key == QLatin1String("*"))
        return;
    if (key == QLatin1String("AddNewCode")) {
        TFormZW_JzpzMB manager(this, dm_);
        manager.exec();
        return;
    }
    if (key == QLatin1String("RefreshTreeView")) {
        // The refresh clears the tree and deletes node with it, so nothing may read node after
        // this call.
        RefreshTemplateTree();
        return;
    }
    FillFromTemplate(key, node->text(0));
}

void TFormZW_Jzpz::FillFromTemplate(const QString& code, const QString& nodeText)
{
    if (!doc_->isOpen()) {
        // With no voucher open a new one is started first. That can fail to produce one, hence the
        // second test.
        tbADDClick();
        if (!doc_->isOpen())
            return;
    }
    if (doc_->approved())
        return;
    const VoucherTemplate t = ReadTemplate(dm_.MainConnection, code);
    // Set before lines are appended so they inherit it through lineDefaults; it stays set even if
    // the template has no lines or the user declines.
    LastSummary = t.summary;
    if (t.lines.isEmpty())
        return;
    if (MsgBox(this, QStringLiteral("您确信要使用[") + nodeText + QStringLiteral("]模板吗?"), kHint,
               mb::YesNo | mb::IconQuestion) != mb::IdYes)
        return;
    grid_->commitEdit();
    TotalsEnabled = false;
    // The qualifier is needed: this method has the same name and would hide the function from the
    // vouchers namespace.
    vouchers::FillFromTemplate(doc_->lines(), t, [this] { return doc_->AppendLine(); });
    linesReset();
    setCurrentLine(0, kZY);
    // Must be on again before refreshFooters, which otherwise returns at once and leaves the old
    // totals standing.
    TotalsEnabled = true;
    refreshFooters();
}

// Installed on the application, so it sees events for objects of other windows too. w is null for
// an object that isn't a widget, and each branch tests that the target belongs here.
bool TFormZW_Jzpz::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        auto* w = qobject_cast<QWidget*>(watched);
        // Return or Space on a node acts as its click.
        if (tv_mb && (w == tv_mb || w == tv_mb->viewport()) && key->modifiers() == Qt::NoModifier &&
            (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_Space)) {
            Operation op(this, kOperationFailed);
            tv_mbClick();
            return true;
        }
        // isAncestorOf looks within one window, so a dialog opened from here keeps its own Ctrl+Up
        // and Ctrl+Down. Returning true stops the key from reaching the grid or an edit as well.
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && key->modifiers() == Qt::ControlModifier && w &&
            (w == this || isAncestorOf(w))) {
            Operation op(this, kOperationFailed);
            if (key->key() == Qt::Key_Up)
                btPriorClick();
            else
                btNextClick();
            return true;
        }
    }
    return TGoodsDocumentForm::eventFilter(watched, event);
}
