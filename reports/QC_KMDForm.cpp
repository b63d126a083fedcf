/*
 * Runs the window for the opening balances of the accounts: the goods document frame with a tree
 * for finding accounts, a trial balance and an extraction button. A new document is filled from
 * the chart of accounts; choosing an account in the tree goes to its line or, while the document
 * is unapproved, can append one. A typed amount is checked in lineTextEntered, and
 * lineFieldChanged then carries it up to the parent accounts. The current line's account name
 * decides whether the extraction button is offered and what it extracts. Code that changes lines
 * outside the grid must go through showLine or announce the change to the model, or the grid keeps
 * showing old rows.
 */
#include "QC_KMDForm.h"

#include "OpeningAccountBalances.h"

#include "OpeningNumbers.h"
#include "session/DMForm.h"
#include "db/Db.h"
#include "docs/Rounding.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"

#include <QAction>
#include <QCompleter>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStringListModel>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace reports;

namespace {
const QString kHint = QStringLiteral("提示：");
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }
// The key held by a tree node: "%" for the root, a digit from 1 to 5 for a class, and the
// account's ID for an account.
constexpr int kKeyRole = Qt::UserRole;
}  // namespace

// The order matters: the rules are in place before start(), the extra widgets exist before a load
// can fill them, and the latest document is opened last, when the number list is ready.
TFormQC_KMD::TFormQC_KMD(QWidget* owner, TFormDM& dm, bool asTab)
    : TOpeningBalanceForm(owner, dm, QStringLiteral("FormQC_KMD"), OpeningAccountKind(), asTab)
{
    UseOpeningAccountRules(doc_->kind());
    // Assigned after the account rules, so these defaults are the ones that stand for a new
    // document.
    doc_->kind().defaults = [](GoodsDocument& d) {
        d.setHeaderValue(QStringLiteral("ZY"), QStringLiteral("期初会计科目余额"));
        d.setHeaderValue(QStringLiteral("BZ"), QString());
    };
    tbPrint->setVisible(false);
    tbSZBL->setVisible(false);
    sumColumns.clear();
    // Lines come from the chart, the extraction and the tree only.
    for (QAction* a : navigator->actions())
        if (a->objectName() == QLatin1String("navInsert"))
            a->setVisible(false);

    DBMemo_BZ = new QPlainTextEdit;
    DBMemo_BZ->setObjectName(QStringLiteral("DBMemo_BZ"));
    DBMemo_BZ->setToolTip(QStringLiteral("Ctrl+Enter 换行"));
    DBMemo_BZ->setMaximumHeight(48);
    MemoEnterKeys(DBMemo_BZ);
    addHeaderField(1, 0, QStringLiteral("备注："), DBMemo_BZ, 0);
    ButtonTest = new QPushButton(QStringLiteral("试算平衡(&P)"));
    ButtonTest->setObjectName(QStringLiteral("ButtonTest"));
    header()->addWidget(ButtonTest, 1, 6);
    btGetData = new QPushButton;
    btGetData->setObjectName(QStringLiteral("btGetData"));
    // The button has no caption yet; offerExtraction() names and shows it when the current line
    // has something to extract.
    btGetData->setVisible(false);
    header()->addWidget(btGetData, 1, 7);
    connect(ButtonTest, &QPushButton::clicked, this, [this] { ButtonTestClick(true); });
    connect(btGetData, &QPushButton::clicked, this, [this] {
        Operation op(this, QStringLiteral("提取失败！"));
        btGetDataClick();
    });

    auto* totals = new QWidget(this);
    auto* totalsLayout = new QGridLayout(totals);
    // Each box takes two grid columns, label then field: index 3 uses columns 6 and 7. The boxes
    // are read-only and take no focus, so Tab passes them by.
    const auto box = [&](const char* name, const QString& label, int column) {
        auto* e = new QLineEdit(totals);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        e->setAlignment(Qt::AlignRight);
        totalsLayout->addWidget(new QLabel(label, totals), 0, column * 2);
        totalsLayout->addWidget(e, 0, column * 2 + 1);
        return e;
    };
    LabeledEdit1 = box("LabeledEdit1", QStringLiteral("资产合计："), 0);
    LabeledEdit2 = box("LabeledEdit2", QStringLiteral("负债合计："), 1);
    LabeledEdit3 = box("LabeledEdit3", QStringLiteral("权益合计："), 2);
    LabeledEdit4 = box("LabeledEdit4", QStringLiteral("资产－负债－权益："), 3);
    Edit_ZDR = box("Edit_ZDR", QStringLiteral("制 单 人："), 4);
    Edit_SHR = box("Edit_SHR", QStringLiteral("审 核 人："), 5);
    Edit_ZDR->setAlignment(Qt::AlignLeft);
    Edit_SHR->setAlignment(Qt::AlignLeft);

    // The tree at the right of the lines, beside a splitter.
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    // replaceWidget() hands back the layout item of the replaced widget, which the caller must
    // delete. The grid itself lives on and moves into the splitter.
    delete layout()->replaceWidget(grid_, splitter);
    splitter->addWidget(grid_);
    tv_km = new QTreeWidget(splitter);
    tv_km->setObjectName(QStringLiteral("tv_km"));
    tv_km->setHeaderHidden(true);
    tv_km->setRootIsDecorated(false);
    tv_km->setIndentation(19);
    tv_km->setEditTriggers(QAbstractItemView::NoEditTriggers);
    splitter->addWidget(tv_km);
    splitter->setStretchFactor(0, 4);
    splitter->setStretchFactor(1, 1);
    static_cast<QVBoxLayout*>(layout())->setStretchFactor(splitter, 1);
    static_cast<QVBoxLayout*>(layout())->addWidget(totals);
    // Built before the signals are connected, so setting the first current node does not run
    // tv_kmChange.
    buildTree();
    // Two signals with separate work: a click fills a class with its accounts, while a change of
    // the current node, by mouse or keyboard, goes to the account's line.
    connect(tv_km, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) { tv_kmClick(node); });
    connect(tv_km, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* node) { tv_kmChange(node); });
    // Moving to another line may change what can be extracted. selectionModel() is null until the
    // view has a model, so this cannot be moved ahead of that.
    connect(grid_->view()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { offerExtraction(); });

    numbers = new QStringListModel(this);
    // A number picked from the list takes the same path as one typed into the box and left.
    numberList = AddNumberList(Edit_ID, numbers, [this] { Edit_IDExit(); });
    connect(tbSave, &QAction::triggered, this, [this] { noteStoredNumber(); });
    start();
    // Done after start(). The loop changes the grid's own column records through the reference,
    // and applyColumns() then puts them into effect.
    for (GridColumn& c : grid_->columns())
        if (c.field.startsWith(QLatin1String("NC_"), Qt::CaseInsensitive) ||
            c.field.startsWith(QLatin1String("LJ_"), Qt::CaseInsensitive) ||
            c.field.startsWith(QLatin1String("YE_"), Qt::CaseInsensitive))
            c.decimals = 2;
    grid_->applyColumns();
    grid_->setFooterVisible(false);
    fillNumbers();
    // The latest document (by date, then number) is shown at once.
    if (!numbers->stringList().isEmpty())
        OpenNumber(numbers->stringList().constLast());
}

TFormQC_KMD::~TFormQC_KMD() = default;

void TFormQC_KMD::fillNumbers() { FillOpeningNumbers(dm_.MainConnection, QStringLiteral("QCKMD_ZB"), numbers); }

void TFormQC_KMD::noteStoredNumber() { NoteStoredNumber(*doc_, numbers); }

void TFormQC_KMD::buildTree()
{
    // Clearing the tree and setting the root both move the current node; without the blocker a
    // rebuild would be taken for the operator's choice.
    const QSignalBlocker quiet(tv_km);
    tv_km->clear();
    auto* root = new QTreeWidgetItem(tv_km, {QStringLiteral("会计科目快速定位")});
    root->setData(0, kKeyRole, QStringLiteral("%"));
    const QString classes[] = {QStringLiteral("1.资产类"), QStringLiteral("2.负债类"), QStringLiteral("3.权益类"),
                               QStringLiteral("4.成本类"), QStringLiteral("5.损益类")};
    for (int i = 0; i < 5; ++i) {
        auto* node = new QTreeWidgetItem(root, {classes[i]});
        // The digit is the value of FL by which tv_kmClick looks up the accounts of the class.
        node->setData(0, kKeyRole, QString::number(i + 1));
    }
    tv_km->expandAll();
    tv_km->setCurrentItem(root);
}

// Loads a class's accounts at the first click instead of all at the start. A node that already has
// children is left alone, so a second click cannot add them twice.
void TFormQC_KMD::tv_kmClick(QTreeWidgetItem* node)
{
    if (!node || node != tv_km->currentItem() || node->childCount() > 0)
        return;
    const QString key = node->data(0, kKeyRole).toString();
    if (key == QLatin1String("%"))
        return;
    db::Query q(dm_.MainConnection, QStringLiteral("select BM, MC, ID from BM_KM where FL=:fl order by BM"));
    q.bind(QStringLiteral("fl"), key).exec();
    const QSignalBlocker quiet(tv_km);
    while (q.next()) {
        auto* child = new QTreeWidgetItem(node, {text(q.value(0)) + u'.' + text(q.value(1))});
        // The key is the ID, not the code shown in the label, because tv_kmChange looks up the
        // line by it.
        child->setData(0, kKeyRole, text(q.value(2)));
    }
    node->setExpanded(true);
}

void TFormQC_KMD::tv_kmChange(QTreeWidgetItem* node)
{
    if (!node || !doc_->isOpen())
        return;
    const QString key = node->data(0, kKeyRole).toString();
    if (key == QLatin1String("%"))
        return;
    RowSet& lines = doc_->lines();
    int row = FindLine(lines, key);
    // An approved document is only searched, never extended: an account without a line then leaves
    // the current line where it is.
    if (row < 0 && !doc_->approved())
        row = AppendChartAccount(dm_.MainConnection, lines, doc_->currentId(), key);
    if (row >= 0)
        showLine(row);
}

// The model is reset first, since the caller may have added lines it does not know of; only then
// can the row be made current. The extraction offer is renewed here because no row change is
// signalled when the row stays the same.
void TFormQC_KMD::showLine(int row, const QString& field)
{
    linesReset();
    if (row >= 0)
        setCurrentLine(row, field);
    offerExtraction();
}

// Taken from the date box, so an extraction follows a date just changed there.
int TFormQC_KMD::documentYear() const { return DateRQ->date().year(); }

// Only a newly created document is filled from the chart; a stored one keeps the lines it was
// saved with. The total boxes are emptied because their figures belong to the document shown
// before, and they stay empty until the next trial balance.
void TFormQC_KMD::documentLoaded(GoodsDocument::LoadResult result)
{
    TGoodsDocumentForm::documentLoaded(result);
    RowSet& lines = doc_->lines();
    if (result == GoodsDocument::LoadResult::Created) {
        // The frame's first empty line gives way to one line per enabled account.
        if (lines.count() > 0)
            lines.RemoveFrom(0);
        FillLinesFromChart(dm_.MainConnection, lines, doc_->currentId());
    }
    DBMemo_BZ->setPlainText(text(doc_->headerValue(QStringLiteral("BZ"))));
    for (QLineEdit* e : {LabeledEdit1, LabeledEdit2, LabeledEdit3, LabeledEdit4})
        e->clear();
}

void TFormQC_KMD::writeHeader()
{
    TGoodsDocumentForm::writeHeader();
    if (!doc_->isOpen())
        return;
    const QString note = DBMemo_BZ->toPlainText();
    // NULL and an empty note compare equal, so an untouched memo does not write to the header.
    if (note != text(doc_->headerValue(QStringLiteral("BZ"))))
        doc_->setHeaderValue(QStringLiteral("BZ"), note);
}

void TFormQC_KMD::refreshControls()
{
    TGoodsDocumentForm::refreshControls();
    const bool open = doc_->isOpen();
    Edit_ZDR->setText(open ? text(doc_->headerValue(QStringLiteral("ZDR"))) : QString());
    Edit_SHR->setText(open ? text(doc_->headerValue(QStringLiteral("SHR"))) : QString());
    ButtonTest->setEnabled(open && !doc_->approved());
    if (!open) {
        DBMemo_BZ->clear();
        for (QLineEdit* e : {LabeledEdit1, LabeledEdit2, LabeledEdit3, LabeledEdit4})
            e->clear();
    }
    offerExtraction();
    // Safe to repeat at each refresh: a new document is passed over, and a number already in the
    // list is not added again.
    noteStoredNumber();
}

QString TFormQC_KMD::exportTitle() const { return dm_.Settings.DWMC + doc_->kind().caption; }

// Deliberately empty: the grid's footer is hidden and no column is summed.
void TFormQC_KMD::refreshFooters() {}

// A closed document counts as row -1, and a row outside the lines gives no caption either, so the
// button disappears. For an approved document it stays visible but disabled.
void TFormQC_KMD::offerExtraction()
{
    const int row = doc_->isOpen() ? currentLine() : -1;
    const QString caption =
        row >= 0 && row < doc_->lines().count() ? ExtractionCaption(doc_->lines().value(row, QStringLiteral("KMMC")).toString())
                                                : QString();
    btGetData->setText(caption);
    btGetData->setVisible(!caption.isEmpty());
    btGetData->setEnabled(!caption.isEmpty() && !doc_->approved());
}

// The button's caption carries the choice: the partner account named in it picks the source and
// the amount column. 库存商品 is tried only when none of the four names matched.
void TFormQC_KMD::btGetDataClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const QString caption = btGetData->text();
    RowSet& lines = doc_->lines();
    const int current = currentLine();
    int account = -1;
    struct Role {
        const char* name;
        const char* column;
    };
    static const Role roles[] = {{"应收账款", "NC_JF"}, {"应付账款", "NC_DF"}, {"预收账款", "NC_DF"}, {"预付账款", "NC_JF"}};
    bool done = false;
    for (const Role& r : roles)
        if (caption.contains(QString::fromUtf8(r.name))) {
            account = ExtractPartnerBalances(dm_.MainConnection, lines, doc_->currentId(), documentYear(),
                                             QString::fromUtf8(r.name), QString::fromLatin1(r.column), current, this);
            done = true;
            break;
        }
    if (!done && caption.contains(QStringLiteral("库存商品"))) {
        account = ExtractStockBalances(dm_.MainConnection, lines, doc_->currentId(), documentYear(), current, this);
        done = true;
    }
    if (done)
        showLine(account >= 0 ? account : current);
}

// btOKClick passes false to fill the four boxes without a message, as it asks its own question
// afterwards.
void TFormQC_KMD::ButtonTestClick(bool withMessage)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    const BalanceTest t = TestBalance(doc_->lines());
    LabeledEdit1->setText(FormatFloatText(12, 2, false, t.assets));
    LabeledEdit2->setText(FormatFloatText(12, 2, false, t.liabilities));
    LabeledEdit3->setText(FormatFloatText(12, 2, false, t.equity));
    LabeledEdit4->setText(FormatFloatText(12, 2, false, t.difference));
    if (!withMessage)
        return;
    if (!t.balanced())
        MsgBox(this, QStringLiteral("期初会计科目余额不平,请认真核对！"), kHint, mb::Ok | mb::IconWarning);
    else
        MsgBox(this, QStringLiteral("恭喜您，期初会计科目余额平衡！"), kHint, mb::Ok);
}

void TFormQC_KMD::btOKClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    // An amount still open in the cell editor must reach the lines first, or the trial balance
    // would be worked out without it.
    grid_->commitEdit();
    ButtonTestClick(false);
    // An imbalance warns but does not forbid: the operator may go on with Yes, while Enter falls
    // on No, the default button.
    if (!TestBalance(doc_->lines()).balanced() &&
        MsgBox(this, QStringLiteral("期初余额不平,您确信要审核通过吗?"), kHint,
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    TGoodsDocumentForm::btOKClick();
}

// Returning true leaves the typed value to be stored by the caller; false means it was refused or
// has been dealt with here. Columns without an amount label go to the frame.
bool TFormQC_KMD::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    const QString label = AmountLabel(field);
    if (label.isEmpty())
        return TGoodsDocumentForm::lineTextEntered(row, field, value);
    RowSet& lines = doc_->lines();
    const QString typed = value.toString().trimmed();
    const int g = grid_->columnOf(field);
    const NumericFieldInfo info{g >= 0 ? grid_->columns()[g].title : field, 2};
    // A true result is a refusal. The column's title names the field in the check, or the field
    // name itself if the grid does not have the column.
    if (ValidateDecimalText(this, info, typed, QString()))
        return false;
    // A parent account gets its amounts from the accounts below it through RollUp, so a figure
    // typed there would not agree with them.
    if (HasChildAccounts(dm_.MainConnection, text(lines.value(row, QStringLiteral("KMID"))))) {
        MsgBox(this, QStringLiteral("非末级科目，不能直接填写数字！"), kHint, mb::Ok | mb::IconWarning);
        return false;
    }
    bool number = false;
    const double v = typed.toDouble(&number);
    if (number && v != 0)
        return true;
    // A zero, or text that is no number, is stored empty.
    if (!lines.value(row, field).isNull()) {
        // The field is emptied before lineFieldChanged, since the roll-up works from the values in
        // the lines.
        lines.setValue(row, field, QVariant());
        lineFieldChanged(row, field);
    }
    return false;
}

void TFormQC_KMD::lineFieldChanged(int row, const QString& field)
{
    if (AmountLabel(field).isEmpty() || row < 0 || row >= doc_->lines().count())
        return;
    RollUp(doc_->lines(), row, field, this);
    // Every line of the chain may have changed: the grid shows them all again.
    if (model_->rowCount() > 0)
        Q_EMIT model_->dataChanged(model_->index(0, 0), model_->index(model_->rowCount() - 1, model_->columnCount() - 1));
}

// Must run while the line is still there: each filled amount is emptied and rolled up in turn,
// since RollUp needs the row to find its way to the parents.
void TFormQC_KMD::lineRemoving(int row)
{
    // The line's share leaves its parents first.
    RowSet& lines = doc_->lines();
    for (const AmountColumn& a : TypedAmountColumns()) {
        const QString column = QString::fromLatin1(a.column);
        if (!lines.value(row, column).isNull()) {
            lines.setValue(row, column, QVariant());
            RollUp(lines, row, column, this);
        }
    }
}

bool TFormQC_KMD::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == grid_->view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+Delete in the grid removes the line by the same path as the navigator's button.
        // Returning true keeps the view from handling the key as well.
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier)) {
            navDeleteClick();
            return true;
        }
    }
    return TGoodsDocumentForm::eventFilter(watched, event);
}

bool TFormQC_KMD::RunCommand(int command)
{
    if (focusCommand(command, {{352, DBMemo_BZ}}))
        return true;
    if (command == 361 && doc_->isOpen() && !doc_->approved()) {
        grid_->view()->setFocus();
        // With no current line, currentLine() may be negative; the first line is taken instead.
        setCurrentLine(std::max(0, currentLine()), QStringLiteral("NC_JF"));
        return true;
    }
    // Only these three reach the frame. Any other number is reported as handled, including 361 on
    // an approved document, so it has no effect here.
    if (command == 101 || command == 102 || command == 501)
        return TGoodsDocumentForm::RunCommand(command);
    // The window has no other command.
    return true;
}

