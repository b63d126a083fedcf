/*
 * Drives the edit window of a numbered document: the description decides which widgets are built,
 * the values live in doc_, and the grid shows its lines through model_. Each change of document
 * takes one path: the number goes into Edit_ID, numberChanged_ is set, and Edit_IDExit loads it,
 * sets up the columns and shows header and approval state. Saving, approving and printing go
 * through SaveDocument, which checks header and lines first. The showing_ flag marks text set by
 * the code, so that it does not close the document as typing does. Medicines come in by typed text
 * or by picker, and both ways end in AddYP.
 */
#include "GspDocumentForm.h"

#include "RegisterForms.h"  // TRegisterListForm

#include "db/Db.h"
#include "docs/DocumentHelpers.h"  // MovePriorNext
#include "lists/Pickers.h"
#include "print/BillPrintValues.h"
#include "print/PreviewForm.h"
#include "print/PrintFormatForms.h"
#include "print/ReportEngine.h"
#include "print/ShippedFormats.h"
#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/HotKeys.h"
#include "ui/WaitCursor.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace gsp {

namespace {
const QString kHint = QStringLiteral("提示：");
const QColor kBlue(0, 0, 255);
}  // namespace

// The factory keeps a pointer to d, so the document's description must outlive the returned one
// and the windows it opens.
RegisterDescription DocumentListDescription(const GspDocumentDescription& d, const QString& code,
                                            const QString& caption)
{
    RegisterDescription r = PeriodListDescription();
    r.code = code;
    r.caption = caption;
    r.editCaption = d.editCaption;
    r.table = d.header;
    r.linesTable = d.lines;
    r.dateColumn = "RQ";
    r.orderBy = QStringLiteral("RQ,ID");
    r.withClinics = d.withClinics;
    const GspDocumentDescription* document = &d;
    r.makeDocumentEdit = [document](QWidget* owner, TFormDM& dm, TRegisterListForm* parent) -> QDialog* {
        return new TGspDocumentForm(owner, dm, *document, parent);
    };
    return r;
}

// Builds the whole window first and loads the document last. The Deferred constructor stops before
// the load, and whoever uses it must call start() itself.
TGspDocumentForm::TGspDocumentForm(QWidget* owner, TFormDM& dm, const GspDocumentDescription& d, TRegisterListForm* list)
    : TGspDocumentForm(owner, dm, d, list, Deferred{})
{
    start();
}

TGspDocumentForm::TGspDocumentForm(QWidget* owner, TFormDM& dm, const GspDocumentDescription& d,
                                   TRegisterListForm* list, Deferred)
    : QDialog(owner), dm_(dm), d_(d), list_(list), doc_(dm, d), departments_(dm.MainConnection)
{
    setObjectName(d.editName);
    setWindowTitle(d.editCaption + (list ? QStringLiteral("－编辑") : QStringLiteral("－新增")));
    auto* layout = new QVBoxLayout(this);
    head_ = new QGridLayout;
    layout->addLayout(head_);
    Edit_ID = new QLineEdit(this);
    Edit_ID->setMaxLength(16);
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setEditable(false);
    Edit_BMMC = new QLineEdit(this);
    Edit_BMMC->setReadOnly(true);
    Edit_BMMC->setFocusPolicy(Qt::NoFocus);
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy'年'M'月'd'日'"));
    DateTimePicker1->setDate(dm.SessionDate);
    head_->addWidget(new QLabel(d.numberLabel, this), 0, 0);
    head_->addWidget(Edit_ID, 0, 1);
    head_->addWidget(new QLabel(d.dateLabel, this), 0, 2);
    head_->addWidget(DateTimePicker1, 0, 3);
    head_->addWidget(new QLabel(d.departmentLabel, this), 1, 0);
    head_->addWidget(DBLookupComboboxEh_BM, 1, 1);
    head_->addWidget(Edit_BMMC, 1, 2, 1, 2);
    DBLookupComboboxEh_BM->setProperty("Tag", 9);
    DateTimePicker1->setProperty("Tag", 9);
    if (!d.explanationColumn.isEmpty()) {
        Edit_SM = new QLineEdit(this);
        Edit_SM->setProperty("Tag", 9);
        head_->addWidget(new QLabel(d.explanationLabel, this), 2, 0);
        head_->addWidget(Edit_SM, 2, 1, 1, 3);
        // textEdited fires for typing only, so the text showHeader puts in does not count as a
        // change of the document.
        connect(Edit_SM, &QLineEdit::textEdited, this,
                [this](const QString& text) { doc_.setValue(d_.explanationColumn, text); });
    }
    Panel_Limit = new QWidget(this);
    new QHBoxLayout(Panel_Limit);
    layout->addWidget(Panel_Limit);

    // A header-only document gets no grid, navigator or model, so code that touches DBGridEh1 or
    // model_ has to allow for their absence.
    if (doc_.hasLines()) {
        DBGridEh1 = new DataGrid(this);
        DBGridEh1->view()->setSelectionBehavior(QAbstractItemView::SelectItems);
        DBGridEh1->view()->installEventFilter(this);
        DBNavigator1 = GridNavigator(this, *DBGridEh1, QStringLiteral("DBNavigator1"), [this] { navInsertClick(); },
                                     [this] { navDeleteClick(); });
        layout->addWidget(DBNavigator1);
        layout->addWidget(DBGridEh1, 1);
    } else {
        layout->addStretch(1);
    }

    buttons_ = new QHBoxLayout;
    btOK = new QPushButton(QStringLiteral("审核通过(&T)"), this);
    btNotOK = new QPushButton(QStringLiteral("取消审核(&Q)"), this);
    btSave = new QPushButton(QStringLiteral("保存(&S)"), this);
    btPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
    btFormat = new QPushButton(QStringLiteral("格式(&F)"), this);
    btPrior = new QPushButton(QStringLiteral("上移(&U)"), this);
    btNext = new QPushButton(QStringLiteral("下移(&D)"), this);
    btExit = new QPushButton(QStringLiteral("退出(&E)"), this);
    btNotOK->setEnabled(false);
    for (QPushButton* b : {btOK, btNotOK, btSave, btPrint, btFormat, btPrior, btNext, btExit}) {
        // An auto-default button would be pressed by Enter, which keyPressEvent uses to move to
        // the next control.
        b->setAutoDefault(false);
        buttons_->addWidget(b);
    }
    layout->addLayout(buttons_);
    connect(btOK, &QPushButton::clicked, this, &TGspDocumentForm::btOKClick);
    connect(btNotOK, &QPushButton::clicked, this, &TGspDocumentForm::btNotOKClick);
    connect(btSave, &QPushButton::clicked, this, &TGspDocumentForm::btSaveClick);
    connect(btPrint, &QPushButton::clicked, this, &TGspDocumentForm::btPrintClick);
    connect(btFormat, &QPushButton::clicked, this, &TGspDocumentForm::btFormatClick);
    connect(btPrior, &QPushButton::clicked, this, &TGspDocumentForm::btPriorClick);
    connect(btNext, &QPushButton::clicked, this, &TGspDocumentForm::btNextClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    // textChanged also fires for setText, so showing_ keeps a number put in by the code from
    // closing the document.
    connect(Edit_ID, &QLineEdit::textChanged, this, [this] {
        if (!showing_)
            Edit_IDChange();
    });
    connect(Edit_ID, &QLineEdit::editingFinished, this, &TGspDocumentForm::Edit_IDExit);
    connect(DBLookupComboboxEh_BM, &QComboBox::activated, this,
            [this] { DBLookupComboboxEh_BMKeyValueChanged(); });
    new WindowMnemonics(this);

    if (DBGridEh1) {
        connect(DBGridEh1, &DataGrid::ellipsisClicked, this, [this](int, const QString& field) {
            if (field.compare(QLatin1String("YPBM"), Qt::CaseInsensitive) == 0)
                PickDrugs();
        });
        // The grid over the lines: the description's columns, the editable ones blue.
        model_ = std::make_unique<RowSetModel>(doc_.lines());
        // A typed medicine is refused as a cell value (false) and looked up instead; an empty text
        // or another column goes through as typed.
        model_->beforeEdit = [this](int row, int column, const QVariant& value) {
            const QString field = doc_.lines().columns().value(column).name;
            if (field.compare(QLatin1String("YPBM"), Qt::CaseInsensitive) != 0 || value.toString().isEmpty())
                return true;
            // The typed text names a medicine; the line is filled from the department's stock.
            const QString text = value.toString();
            // Posted to the event loop because the lookup may open a dialog and append lines,
            // which must wait until the grid has finished with this edit. With this window as
            // context, the call is dropped if the window is destroyed first.
            QTimer::singleShot(0, this, [this, row, text] { EnterTypedDrug(row, text); });
            return false;
        };
    }

    std::optional<RowCursor> rows;
    if (list_)
        rows = RowCursor{list_->currentRow(), list_->rows().count()};
    MovePriorNext(btPrior, btNext, rows, QString());
    // CheckOtherRight and CheckBillRight answer true for a refusal, hence the negation.
    seeAll_ = !CheckOtherRight(dm, nullptr, QStringLiteral("SEE_ALL_YP"));
    LoadDepartmentLookup(dm, departments_, !d.withClinics, true, d.departmentMode);
    FillLookupBox(DBLookupComboboxEh_BM, departments_, QStringLiteral("BM"), QStringLiteral("MC"));
}

void TGspDocumentForm::start()
{
    const QString number = list_ ? list_->rows().value(list_->currentRow(), QStringLiteral("ID")).toString()
                                 : doc_.OfferNumber();
    // The guard keeps Edit_IDChange from running, so numberChanged_ is set by hand below;
    // otherwise Edit_IDExit could return without loading.
    showing_ = true;
    Edit_ID->setText(number);
    showing_ = false;
    numberChanged_ = true;
    Edit_IDExit();
}

TGspDocumentForm::~TGspDocumentForm() = default;

int TGspDocumentForm::nextHeaderRow() const { return head_->rowCount(); }

// The buttons are all taken out before one is put back, so the named ones end up last, in the
// given order: with {btSave, btOK} the other six keep their order and these two follow.
void TGspDocumentForm::arrangeButtons(const QList<QPushButton*>& order)
{
    for (QPushButton* b : order)
        buttons_->removeWidget(b);
    for (QPushButton* b : order)
        buttons_->addWidget(b);
}

void TGspDocumentForm::refreshLines()
{
    if (!model_)
        return;
    model_->refresh();
    DBGridEh1->applyColumns();
}

// The document is let go at the first typed character, so no button acts on the old one under a
// changed number. Loading waits until the entry is finished.
void TGspDocumentForm::Edit_IDChange()
{
    doc_.Close();
    if (model_)
        model_->refresh();
    numberChanged_ = true;
}

void TGspDocumentForm::loadDocument(const QString& number) { doc_.Load(number); }

void TGspDocumentForm::Edit_IDExit()
{
    // Leaving the box without a change must not load again, because Load drops unsaved entries.
    if (!numberChanged_)
        return;
    numberChanged_ = false;
    loadDocument(Edit_ID->text().trimmed());
    if (DBGridEh1) {
        DBGridEh1->setModel(model_.get());
        const int charWidth = QFontMetrics(DBGridEh1->font()).horizontalAdvance(u'0');
        // Each column starts hidden and locked, and only those the description names are opened
        // again, so other fields the select brings stay out of sight.
        for (GridColumn& g : DBGridEh1->columns()) {
            g.visible = false;
            g.readOnly = true;
            for (const DocumentColumn& c : d_.columns)
                if (c.field.text().compare(g.field, Qt::CaseInsensitive) == 0) {
                    g.visible = true;
                    g.title = c.title;
                    // Characters become pixels: a width of 10 with digits 7 pixels wide gives 78.
                    g.width = c.width * charWidth + 8;
                    g.readOnly = !c.editable;
                    if (c.editable)
                        g.titleColor = kBlue;
                    g.ellipsis = c.field.text().compare(QLatin1String("YPBM"), Qt::CaseInsensitive) == 0;
                }
        }
        DBGridEh1->applyColumns();
    }
    if (!doc_.isOpen())
        return;
    // Load gives a new header its department's code, so the name is looked up here before
    // showHeader reads it. The date box keeps what it shows, while a stored document brings its
    // own date.
    if (doc_.isNew())
        doc_.setValue("BMMC", departmentName(doc_.value("BMBM").toString()));
    else
        DateTimePicker1->setDate(db::toDateTime(doc_.value("RQ")).date());
    showHeader();
    // A header-only document has nothing to generate.
    Panel_Limit->setVisible(doc_.isNew() && doc_.hasLines());
    if (doc_.isNew())
        focusCodeCell(0);
    ApplyApprovalState();
}

void TGspDocumentForm::showHeader()
{
    showing_ = true;
    // A code the lookup lacks gives index -1 and an empty box, which departmentChosen later
    // refuses, although Edit_BMMC still shows the stored name.
    const int index = DBLookupComboboxEh_BM->findData(doc_.value("BMBM").toString());
    DBLookupComboboxEh_BM->setCurrentIndex(index);
    Edit_BMMC->setText(doc_.value("BMMC").toString());
    if (Edit_SM)
        Edit_SM->setText(doc_.value(d_.explanationColumn).toString());
    showing_ = false;
}

void TGspDocumentForm::ApplyApprovalState()
{
    const bool approved = doc_.approved();
    btOK->setEnabled(!approved);
    btSave->setEnabled(!approved);
    btNotOK->setEnabled(approved);
    SetControlsEnabled(this, !approved, 5);
    // Has to follow SetControlsEnabled, so that the right has the last word on the date box of an
    // unapproved document.
    if (!approved && d_.dateNeedsRight)
        DateTimePicker1->setEnabled(!CheckOtherRight(dm_, nullptr, QStringLiteral("ChangeBillRQ")));
    if (DBGridEh1)
        SetEditableColumnsReadOnly(*DBGridEh1, approved);
}

// This also chooses the target of an entry, since AddYP fills the line of the current cell. A line
// of -1, as AppendLine returns when it refuses, is ignored.
void TGspDocumentForm::focusCodeCell(int line)
{
    if (!DBGridEh1)
        return;
    const int column = doc_.lines().columnIndex(QStringLiteral("YPBM"));
    if (line < 0 || column < 0)
        return;
    DBGridEh1->view()->setCurrentIndex(model_->index(line, column));
    DBGridEh1->view()->setFocus();
}

// Returns MZ, the name stored in BMMC, whereas the box lists MC. An unknown code gives an empty
// name.
QString TGspDocumentForm::departmentName(const QString& code) const
{
    for (int r = 0; r < departments_.count(); ++r)
        if (departments_.value(r, "BM").toString() == code)
            return departments_.value(r, "MZ").toString();
    return {};
}

bool TGspDocumentForm::departmentChosen()
{
    if (!WarnIfNotChosen(this, DBLookupComboboxEh_BM->currentText(), QStringLiteral("部门")))
        return true;
    DBLookupComboboxEh_BM->setFocus();
    return false;
}

int TGspDocumentForm::currentLine() const
{
    if (!DBGridEh1)
        return -1;
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    return at.isValid() ? at.row() : -1;
}

void TGspDocumentForm::navInsertClick()
{
    const int line = doc_.AppendLine();
    if (line < 0)
        return;
    refreshLines();
    focusCodeCell(line);
}

void TGspDocumentForm::navDeleteClick()
{
    const int line = currentLine();
    if (!doc_.RemoveLine(line))
        return;
    refreshLines();
    // When the last of three lines (row 2) goes, two remain and the cursor falls to row 1; with
    // none left it is not placed.
    if (doc_.lines().count() > 0)
        focusCodeCell(std::min(line, doc_.lines().count() - 1));
}

void TGspDocumentForm::DBLookupComboboxEh_BMKeyValueChanged()
{
    if (!doc_.isOpen() || DBLookupComboboxEh_BM->currentIndex() < 0)
        return;
    const QString code = DBLookupComboboxEh_BM->currentData().toString();
    // Choosing the department held already is no change: its lines stay.
    if (code == doc_.value("BMBM").toString())
        return;
    departmentChanged(code, departmentName(code));
}

void TGspDocumentForm::departmentChanged(const QString& code, const QString& name)
{
    doc_.ChangeDepartment(code, name);
    refreshLines();
    Edit_BMMC->setText(name);
}

bool TGspDocumentForm::CheckHeader()
{
    // The box's text, as the user sees it: a stored department the lookup lacks shows none.
    if (!departmentChosen())
        return false;
    const QString refusal = doc_.CheckHeader();
    if (refusal.isEmpty())
        return true;
    MsgBox(this, refusal, kHint, mb::Ok | mb::IconWarning);
    DBLookupComboboxEh_BM->setFocus();
    return false;
}

bool TGspDocumentForm::CheckLines()
{
    if (!DBGridEh1)
        return true;
    // An open cell editor is committed first, so that its text is in the lines before they are
    // checked and saved.
    DBGridEh1->commitEdit();
    const QString refusal = doc_.CheckLines();
    if (refusal.isEmpty())
        return true;
    MsgBox(this, refusal, kHint, mb::Ok | mb::IconWarning);
    return false;
}

// The silent flag suppresses only the success message; refusals and failures are shown either way.
// True means the document is stored.
bool TGspDocumentForm::SaveDocument(bool silent)
{
    if (!doc_.isOpen())
        return false;
    if (!CheckHeader() || !CheckLines())
        return false;
    try {
        doc_.Save(DateTimePicker1->date());
    } catch (const db::DbError& e) {
        // Save may have renumbered the lines before the write failed, so the grid is refreshed to
        // show what the document now holds.
        if (model_)
            model_->refresh();
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.message(), kHint, mb::IconWarning);
        return false;
    }
    refreshLines();
    if (!silent)
        MsgBox(this, QStringLiteral("保存成功！"), kHint, mb::Ok);
    return true;
}

QString TGspDocumentForm::applyApproval(bool approve) { return doc_.SetApproval(approve, dm_.OperatorName); }

// An approval first writes the entries, which also turns a new document into a stored one that
// SetApproval can claim; the saved flag says the caller has done this already. An unapproval saves
// nothing.
bool TGspDocumentForm::ApproveDocument(bool approve, bool saved)
{
    if (!doc_.isOpen())
        return false;
    if (approve && !saved && !SaveDocument(true))
        return false;
    const QString word = approve ? QStringLiteral("审核通过") : QStringLiteral("取消审核");
    QString lost;
    {
        // Scoped, so that the wait cursor is gone before a message box opens.
        WaitCursor wait;
        try {
            lost = applyApproval(approve);
        } catch (const db::DbError& e) {
            lost = e.message();
        }
    }
    // Told after the transaction has ended; a failed one leaves the window as it was.
    if (!lost.isEmpty()) {
        MsgBoxWithReason(this, word + QStringLiteral("失败！"), lost, kHint, mb::IconWarning);
        return false;
    }
    ApplyApprovalState();
    MsgBox(this, word + QStringLiteral("成功！"), kHint, mb::Ok);
    return true;
}

void TGspDocumentForm::btOKClick()
{
    if (!doc_.isOpen())
        return;
    if (d_.rightAfterSave) {
        // The entries are written first; a refused right leaves them saved.
        if (!SaveDocument(true) || CheckBillRight(dm_, d_.kind, QStringLiteral("OK")))
            return;
        ApproveDocument(true, true);
        return;
    }
    // Without rightAfterSave the right is asked before anything is written, and only for kinds
    // with billRights.
    if (d_.billRights && CheckBillRight(dm_, d_.kind, QStringLiteral("OK")))
        return;
    ApproveDocument(true);
}

void TGspDocumentForm::btNotOKClick()
{
    if (!doc_.isOpen() || (d_.billRights && CheckBillRight(dm_, d_.kind, QStringLiteral("Not OK"))))
        return;
    ApproveDocument(false);
}

void TGspDocumentForm::btPrintClick()
{
    // The tests run from left to right: a refused right stops before the save, and nothing is
    // printed unless the save succeeds.
    if (!doc_.isOpen() || (d_.billRights && CheckBillRight(dm_, d_.kind, QStringLiteral("Print"))) ||
        !SaveDocument(true))
        return;
    if (d_.formatRequired &&
        PrintFormats::LookUp(PrintFormats::ContextOf(dm_), PrintFormats::Family::Gsp, d_.printShortName).fileName.isEmpty()) {
        MsgBox(this, QStringLiteral("打印格式文件不存在！"), kHint, mb::Ok | mb::IconWarning);
        return;
    }
    const QString title = d_.printTitle.isEmpty() ? d_.editCaption : d_.printTitle;
    const ChosenFormat chosen =
        ChoosePrintFormat(this, PrintFormats::ContextOf(dm_), PrintFormats::Family::Gsp, d_.printShortName,
                          PrintFormats::DefaultDocumentTemplate(title), false);
    // Null for a header-only document, whose report then gets SQL_ZB alone.
    RowSet* lines = doc_.hasLines() ? &doc_.lines() : nullptr;
    const BillPrintValues values(BillPrintContextOf(dm_), doc_.header(), 0, lines, title, 0);
    QHash<QString, report::Dataset> datasets;
    datasets.insert(QStringLiteral("SQL_ZB"), report::Dataset::FromRowSet(doc_.header()));
    if (lines)
        datasets.insert(QStringLiteral("SQL_MX"), report::Dataset::FromRowSet(*lines));
    const bool preview = chosen.lookup.preview;
    // The closing message appears only after a direct print that ShowReport answers with true; a
    // preview ends without one.
    if (report::ShowReport(this, chosen.report, datasets, values.Callback(), preview, chosen.copies(),
                           chosen.rowsPerPage()) &&
        !preview)
        MsgBox(this, QStringLiteral("打印完成！"), kHint, mb::Ok);
}

void TGspDocumentForm::btFormatClick() { OpenPrintFormatSetup(dm_, QStringLiteral("GSP"), d_.printShortName); }

// The list's current row moves along, so after closing the window the list stands on the document
// last shown. A negative row leaves everything as it is.
void TGspDocumentForm::step(const QString& direction)
{
    if (!list_)
        return;
    const int row = MovePriorNext(btPrior, btNext, RowCursor{list_->currentRow(), list_->rows().count()}, direction);
    if (row < 0)
        return;
    list_->setCurrentRow(row);
    // The edits of the document left behind are dropped without a question.
    showing_ = true;
    Edit_ID->setText(list_->rows().value(row, QStringLiteral("ID")).toString());
    showing_ = false;
    numberChanged_ = true;
    Edit_IDExit();
}

void TGspDocumentForm::btPriorClick() { step(QStringLiteral("P")); }

void TGspDocumentForm::btNextClick() { step(QStringLiteral("N")); }

// Filling starts at the current line, or at the last one when no cell is current. Mode 3 keeps
// silent about a medicine without stock, and mode 2 puts the cursor back on the code cell. True
// means at least one line was filled; the -1 of an approved or closed document gives false without
// the stock message.
bool TGspDocumentForm::AddYP(const QString& drugCode, int mode)
{
    if (!DBGridEh1)
        return false;
    const QModelIndex at = DBGridEh1->view()->currentIndex();
    const int added = doc_.AddYP(drugCode, at.isValid() ? at.row() : doc_.lines().count() - 1);
    refreshLines();
    if (added == 0 && mode != 3)
        MsgBox(this, QStringLiteral("该药品在库存中不存在！"), kHint, mb::Ok | mb::IconWarning);
    if (mode == 2)
        focusCodeCell(at.isValid() ? at.row() : 0);
    return added > 0;
}

void TGspDocumentForm::LinesChanged()
{
    model_->refresh();
    DBGridEh1->applyColumns();
}

// Runs after the edit that caused it has ended, so the document's state is tested anew.
void TGspDocumentForm::EnterTypedDrug(int line, const QString& text)
{
    if (!doc_.isOpen() || doc_.approved() || !DBGridEh1)
        return;
    if (!departmentChosen())
        return;
    RowSet matches(dm_.MainConnection);
    doc_.FindStockDrugs(text, seeAll_, matches);
    if (matches.count() == 0) {
        MsgBox(this, QStringLiteral("无符合条件的药品！"), kHint, mb::Ok | mb::IconWarning);
        focusCodeCell(line);
        return;
    }
    if (matches.count() > 1 && !Pickers::Require(QStringLiteral("TFormShowYP"), QStringLiteral("药品选择"), this))
        return;
    int row = 0;
    // True here means no medicine was taken, and the cursor returns to the code cell for another
    // entry.
    if (PickFromDrugMatches(dm_, matches, QString(), row)) {
        focusCodeCell(line);
        return;
    }
    // Has to come before AddYP, which fills the line of the current cell; the cursor may have left
    // the typed line since the edit.
    focusCodeCell(line);
    AddYP(matches.value(std::max(row, 0), QStringLiteral("BM")).toString(), 2);
}

void TGspDocumentForm::PickDrugs()
{
    if (!doc_.isOpen() || doc_.approved() || !DBGridEh1)
        return;
    if (!departmentChosen())
        return;
    if (!Pickers::Require(QStringLiteral("TFormChoiceYP_KC"), QStringLiteral("库存药品选择"), this))
        return;
    StockDrugOptions options;
    options.dept = doc_.value("BMBM").toString();
    QStringList codes;
    if (!PickStockDrug(options, codes))
        return;
    // The first code goes to the current line and each further one starts a new line: three codes
    // with one batch each, picked on an empty line, give three filled lines.
    for (int i = 0; i < codes.size(); ++i) {
        if (i > 0)
            focusCodeCell(doc_.AppendLine());
        AddYP(codes.at(i), 1);
    }
}

// The exit button and Escape both arrive here through reject. Pending edits are taken over before
// the test so that they count in it. An approved document closes without the question, as
// HasPendingUpdates is then false. An answer other than yes returns without QDialog::done, which
// keeps the window open.
void TGspDocumentForm::done(int result)
{
    takePendingEdits();
    if (doc_.HasPendingUpdates() &&
        MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
               mb::YesNo | mb::IconQuestion | mb::DefaultButton2) != mb::IdYes)
        return;
    QDialog::done(result);
}

bool TGspDocumentForm::eventFilter(QObject* watched, QEvent* event)
{
    // Insert and Ctrl+Delete are swallowed, while a plain Delete passes on. Lines are thus added
    // and removed through AppendLine and RemoveLine, which refuse while the document is approved.
    if (DBGridEh1 && watched == DBGridEh1->view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Lines come by medicine entry; no key inserts or deletes one.
        if (key->key() == Qt::Key_Insert ||
            (key->key() == Qt::Key_Delete && key->modifiers().testFlag(Qt::ControlModifier)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TGspDocumentForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // A window without a grid passes no hot key, as the single-record windows.
    if (EnterToNextControl(this, focusWidget(), event->key(), DBGridEh1 ? dm_.HotKeyCommand : 0))
        return;
    QDialog::keyPressEvent(event);
}

}  // namespace gsp
