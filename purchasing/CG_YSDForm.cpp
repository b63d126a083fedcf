/*
 * Builds and drives the window in which delivered medicines are accepted line by line, with a
 * grid, a panel of check values, a scanning box and sources to copy lines from. Scanned, typed and
 * picked codes meet in AddMedicineLine, and the fillExtra hook set by the constructor leaves the
 * filled row's index in filledLine_ for it. The panel mirrors the current line: showCurrentLine
 * fills it while showing_ is set, and checkBoxEdited writes edits back only while it is not.
 * LinesFromSource, set by a reference copy and cleared when the document is left, lifts the GSP
 * refusal of lines entered directly.
 */
#include "CG_YSDForm.h"

#include "Acceptance.h"
#include "AcceptanceSources.h"
#include "BLL_3.h"
#include "RefCopy.h"
#include "UpstreamBills.h"

#include "db/Db.h"
#include "net/ApiService.h"
#include "net/Http.h"
#include "ui/MsgUtils.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/WindowRegistry.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "docs/ScanEntry.h"
#include "lists/Pickers.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QJsonArray>
#include <QScopeGuard>

#include <optional>

namespace purchasing {

namespace {
const QString kHint = QStringLiteral("提示：");
// The name is used twice, for the Require check and for Create, so both must keep using the same
// constant.
const QString kRejectionReport = QStringLiteral("TFormGSP_YPJSBGD_Add");
const QString kCheckPictures = QStringLiteral("TFormGSP_CheckPic");

// Null and blank both come out as an empty string, so comparing through this function treats them
// as the same value.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

QString numberText(const QVariant& v) { return v.isNull() ? QString() : QString::number(v.toDouble()); }
}  // namespace

// The entry rules are set first, then the widgets are built, and start() comes last, because
// refreshControls uses Edit_TM, the check boxes and the sign buttons without creating them.
TFormCG_YSD::TFormCG_YSD(QWidget* owner, TFormDM& dm, bool asTab)
    : TPurchaseDocumentForm(owner, dm, QStringLiteral("FormCG_YSD"), AcceptanceKind(), asTab)
{
    entry_->departmentRequired = false;
    entry_->fallbackSupplier = true;
    // A filled line: no batch or dates yet, arrived today as one piece, all of it qualified.
    entry_->fillExtra = [this](int row, const RowSet&, int) {
        // AddMedicineLine and enterTraceCode read this index once enterMedicineLine has returned
        // true; before that it may still point at an earlier fill.
        filledLine_ = row;
        RowSet& lines = doc_->lines();
        for (const char* column : {"SCPH", "SCRQ", "YXQZ"})
            lines.setValue(row, QString::fromLatin1(column), QVariant());
        // The arrival day is the date in the document's date box, at midnight, not the computer's
        // clock: a document dated the 3rd and typed on the 5th gets lines that arrived on the 3rd.
        lines.setValue(row, QStringLiteral("DHRQ"), QDateTime(DateRQ->date(), QTime(0, 0)));
        lines.setValue(row, QStringLiteral("SL"), 1);
        lines.setValue(row, QStringLiteral("SS"), 1);
        // Has to follow the quantities set above, since it is given only the row and takes the
        // received quantity from there.
        ResetQualifiedQuantity(lines, row);
        lines.setValue(row, QStringLiteral("ZK"), 100);
    };

    grid().view()->setToolTip(QStringLiteral("双击－显示药品图例（片） 、库存数量"));
    // The acceptance's own captions of the frame's boxes.
    for (QLabel* label : headerPanel->findChildren<QLabel*>()) {
        // Labels are recognised by the box they belong to, not by their wording, so the frame may
        // change its captions without breaking this; a label without a buddy is left alone.
        if (label->buddy() == Edit_DWBM)
            label->setText(QStringLiteral("供货商："));
        else if (label->buddy() == cbBM)
            label->setText(QStringLiteral("部门："));
    }

    Edit_ZDR = addShownHeaderField(3, 1, QStringLiteral("制单人："), QStringLiteral("ZDR"));
    Edit_SHR = addShownHeaderField(3, 2, QStringLiteral("审核人："), QStringLiteral("SHR"));

    // The import and the copy sources; the two upstream bills wait for their pickers.
    tbImport = toolbar->addAction(QStringLiteral("导入[&I]"));
    tbImport->setObjectName(QStringLiteral("tbImport"));
    connect(tbImport, &QAction::triggered, this, [this] { tbImportClick(); });
    auto* tbCK = new QToolButton(navigator);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    tbCK->setText(QStringLiteral("参考[&K]"));
    PopupMenu1 = new QMenu(tbCK);
    const auto item = [this](const char* caption, const char* name, void (TFormCG_YSD::*handler)()) {
        QAction* a = PopupMenu1->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    PopupMenu1_DHD = item("采购订货单(&D)", "PopupMenu1_DHD", &TFormCG_YSD::PopupMenu1_DHDClick);
    PopupMenu1_SHD = item("采购收货单(&S)", "PopupMenu1_SHD", &TFormCG_YSD::PopupMenu1_SHDClick);
    PopupMenu1_SK_CKD = item("时空软件上游企业出库单(&S)", "PopupMenu1_SK_CKD", &TFormCG_YSD::PopupMenu1_SK_CKDClick);
    PopupMenu1_UP_CKD = item("码上放心上游企业出库单(&U)", "PopupMenu1_UP_CKD", &TFormCG_YSD::PopupMenu1_UP_CKDClick);
    // The address is looked up only when there is an ini file to read. The menu entry needs both
    // the address and a registered picker, and its state is worked out here while the window is
    // built, not each time the menu opens.
    SkServerAvailable = dm.IniDefault && BLL_3::HasSkServerAddr(*dm.IniDefault);
    PopupMenu1_SK_CKD->setEnabled(SkServerAvailable && Pickers::Has(QStringLiteral("TFormCX_SK_CKD")));
    tbCK->setMenu(PopupMenu1);
    tbCK->setPopupMode(QToolButton::InstantPopup);
    navigator->addWidget(tbCK);

    // The check panel beside the grid.
    gbCheck = new QGroupBox(QStringLiteral("当前行药品验收情况："), this);
    gbCheck->setObjectName(QStringLiteral("gbCheck"));
    auto* form = new QFormLayout(gbCheck);
    // The panel is generated from the check table: a column with offered values gets an editable
    // combo box, any other a plain edit. The column name is the key in checkBoxes and also the
    // field name in the line, so showCurrentLine and checkBoxEdited need no mapping of their own.
    for (const AcceptanceCheck& c : AcceptanceChecks()) {
        QWidget* box = nullptr;
        if (!c.offered.isEmpty()) {
            auto* combo = new QComboBox(gbCheck);
            combo->setEditable(true);
            combo->addItems(c.offered);
            // The same limit of 10 is applied again by left(10) in checkBoxEdited; change both
            // together.
            combo->lineEdit()->setMaxLength(10);
            // activated reports a choice made by the user, not a text set by the program, and
            // editingFinished covers typed text. One entry may raise both; the second call finds
            // the value already stored and returns.
            connect(combo, &QComboBox::activated, this, [this, column = c.column] { checkBoxEdited(column); });
            connect(combo->lineEdit(), &QLineEdit::editingFinished, this,
                    [this, column = c.column] { checkBoxEdited(column); });
            box = combo;
        } else {
            auto* edit = new QLineEdit(gbCheck);
            // The signer's name is not typed: btSignClick writes it after the password dialog.
            if (c.column == QLatin1String("YSR2"))
                edit->setReadOnly(true);
            else
                connect(edit, &QLineEdit::editingFinished, this, [this, column = c.column] { checkBoxEdited(column); });
            box = edit;
        }
        box->setObjectName(QStringLiteral("Check_") + c.column);
        checkBoxes.insert(c.column, box);
        form->addRow(c.label, box);
    }
    btSign = new QPushButton(QStringLiteral("签字"), gbCheck);
    btSign->setObjectName(QStringLiteral("btSign"));
    btPicture = new QPushButton(QStringLiteral("图片"), gbCheck);
    btPicture->setObjectName(QStringLiteral("btPicture"));
    auto* signRow = new QHBoxLayout;
    signRow->addWidget(btSign);
    signRow->addWidget(btPicture);
    form->addRow(signRow);
    connect(btSign, &QPushButton::clicked, this, [this] { btSignClick(); });
    connect(btPicture, &QPushButton::clicked, this, [this] { btPictureClick(); });

    // Under the grid: the scanning box, the current medicine, the rejection report.
    Edit_TM = new QLineEdit(this);
    Edit_TM->setObjectName(QStringLiteral("Edit_TM"));
    // Enter belongs to the box (a scanner ends each code with it), not to the move to the next control.
    Edit_TM->setProperty("Tag", 8);
    lbYPMC = lineNameBox(QStringLiteral("lbYPMC"));
    btJSBGD = new QPushButton(QStringLiteral("登记<<药品拒收报告单>>(&B)"), this);
    btJSBGD->setObjectName(QStringLiteral("btJSBGD"));
    auto* tmLabel = new QLabel(QStringLiteral("药品条码："), this);
    tmLabel->setBuddy(Edit_TM);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(tmLabel);
    bottom->addWidget(Edit_TM);
    bottom->addWidget(lbYPMC, 1);
    bottom->addWidget(btJSBGD);
    // The grid moves from the frame's vertical layout into a row shared with the check panel. Its
    // index is read before the removal, as indexOf would give -1 afterwards; the new row takes
    // that same place and the scanning row goes directly below it.
    if (auto* v = qobject_cast<QVBoxLayout*>(layout())) {
        const int at = v->indexOf(&grid());
        v->removeWidget(&grid());
        auto* middle = new QHBoxLayout;
        middle->addWidget(&grid(), 1);
        middle->addWidget(gbCheck);
        v->insertLayout(at, middle, 1);
        v->insertLayout(at + 1, bottom);
    }

    connect(Edit_TM, &QLineEdit::returnPressed, this, [this] { EntryBoxEnter(); });
    // The connection belongs to the selection model the view has at this moment. Qt gives a view a
    // new one on setModel, so replacing the grid's model later would need this connection again.
    connect(grid().view()->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { showCurrentLine(); });
    connect(btJSBGD, &QPushButton::clicked, this, [this] { btJSBGDClick(); });

    showGeneratedMark();
    start();
}

// Without this, the next document in the window would inherit the permission to add lines
// directly.
void TFormCG_YSD::documentLeft() { LinesFromSource = false; }

TFormCG_YSD::~TFormCG_YSD() = default;

QString TFormCG_YSD::pictureDepartment() const { return entry_->stockDept; }

QString TFormCG_YSD::exportTitle() const { return dm_.Settings.DWMC + doc_->kind().caption; }

// The check boxes need an open, unapproved document, while the scanning box needs only an open
// one; AddMedicineLine itself turns entries away once the document is approved.
void TFormCG_YSD::refreshControls()
{
    TPurchaseDocumentForm::refreshControls();
    const bool open = doc_->isOpen();
    const bool editable = open && !doc_->approved();
    for (QWidget* box : checkBoxes)
        box->setEnabled(editable);
    Edit_TM->setEnabled(open);
    showCurrentLine();
}

void TFormCG_YSD::refreshFooters()
{
    TPurchaseDocumentForm::refreshFooters();
    // Every refresh of the lines passes here: the panel follows the current line.
    showCurrentLine();
}

void TFormCG_YSD::showCurrentLine()
{
    // Setting the boxes can raise their edit signals, and checkBoxEdited ignores them while this
    // flag is up. There must be no return between here and the reset at the end, or the panel
    // would stop accepting edits.
    showing_ = true;
    const RowSet& lines = doc_->lines();
    // With no open document, or a position past the last stored line, row becomes -1; the boxes
    // are then emptied and both buttons disabled.
    int row = doc_->isOpen() ? currentLine() : -1;
    if (row >= lines.count())
        row = -1;
    if (btSign) {
        // Signing changes the line and so needs an unapproved document; pictures may still be
        // looked at after approval.
        btSign->setEnabled(row >= 0 && !doc_->approved());
        btPicture->setEnabled(row >= 0);
    }
    // An edit box formats by the column's declared type: numeric columns go through numberText,
    // others through text. The column index is checked first because -1 cannot be used to look up
    // the type.
    for (auto it = checkBoxes.cbegin(); it != checkBoxes.cend(); ++it) {
        const QVariant v = row >= 0 ? lines.value(row, it.key()) : QVariant();
        if (auto* combo = qobject_cast<QComboBox*>(it.value()))
            combo->setCurrentText(text(v));
        else if (auto* edit = qobject_cast<QLineEdit*>(it.value()))
            edit->setText(lines.columnIndex(it.key()) >= 0 && lines.columns()[lines.columnIndex(it.key())].LX ==
                                                                  QLatin1String("numeric")
                              ? numberText(v)
                              : text(v));
    }
    showing_ = false;
}

// Stores one box's value in the current line. An unchanged value returns early, so merely tabbing
// through the panel does not count as an edit.
void TFormCG_YSD::checkBoxEdited(const QString& column)
{
    const int row = currentLine();
    if (showing_ || !doc_->isOpen() || doc_->approved() || row < 0)
        return;
    RowSet& lines = doc_->lines();
    QWidget* box = checkBoxes.value(column);
    QVariant value;
    if (auto* combo = qobject_cast<QComboBox*>(box)) {
        const QString typed = combo->currentText().left(10);
        value = typed.isEmpty() ? QVariant() : QVariant(typed);
        if (text(lines.value(row, column)) == typed)
            return;
    } else if (auto* edit = qobject_cast<QLineEdit*>(box)) {
        const QString typed = edit->text().trimmed();
        // An emptied box skips the number check and leaves value null, so clearing a figure stores
        // null, not 0.
        if (!typed.isEmpty()) {
            QString label;
            for (const AcceptanceCheck& c : AcceptanceChecks())
                if (c.column == column)
                    label = c.label.chopped(1);
            const auto v = SetDecimalFieldText(this, NumericFieldInfo{label, 2}, typed, label);
            // No result means the entry was refused; the panel is filled again from the line,
            // which brings the old value back.
            if (!v) {
                showCurrentLine();
                return;
            }
            value = *v;
        }
        // Both the null state and the number are compared, because null also converts to 0. Typing
        // 0 into an empty box is therefore a change, while typing 2 over a stored 2.00 is not.
        const QVariant before = lines.value(row, column);
        if (before.isNull() == value.isNull() && before.toDouble() == value.toDouble())
            return;
    }
    lines.setValue(row, column, value);
    lineUpdated(row);
}

// True means the entry is refused and the user has been told. LinesFromSource covers the whole
// document, so after one reference copy further lines may be added directly.
bool TFormCG_YSD::gspRefuses()
{
    if (!dm_.Settings.GspCheck || LinesFromSource)
        return false;
    MsgBox(this,
           QStringLiteral("根据GSP要求，必须先采购才能验收！\r正确的操作方法是：点击[参考]，选择相应的[采购订货单]或[采购收货单]。"),
           kHint, mb::IconWarning);
    return true;
}

bool TFormCG_YSD::AddMedicineLine(const QString& code, int mode)
{
    if (!doc_->isOpen() || doc_->approved() || code.trimmed().isEmpty() || gspRefuses())
        return false;
    // WarnIfEmpty returns true when the supplier is blank; the cursor then goes to the supplier
    // box and no lookup is made.
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("DWBM"))), QStringLiteral("供货商"))) {
        Edit_DWBM->setFocus();
        return false;
    }
    // The acceptance looks a scanned code up as a search, as it does typed text.
    if (!enterMedicineLine(code, mode, false))
        return false;
    setCurrentLine(filledLine_);
    return true;
}

// Returns true as soon as the medicine's line is filled, even if the trace code yields no batch. A
// row of -1 leaves the current line as it is.
bool TFormCG_YSD::enterTraceCode(int row, const QString& code)
{
    if (row >= 0)
        setCurrentLine(row);
    if (!AddMedicineLine(code, TraceCode))
        return false;
    if (takeTraceBatch(filledLine_, code))
        lineUpdated(filledLine_);
    return true;
}

void TFormCG_YSD::EntryBoxEnter()
{
    if (!doc_->isOpen())
        return;
    // Read before the lookup, so the trace code goes to the line that was current when Enter was
    // pressed.
    const int row = currentLine();
    const bool entered = enterScan(
        Edit_TM->text(), [this, row](const QString& code) { enterTraceCode(row, code); },
        [this](const QString& code, bool exact) { AddMedicineLine(code, exact ? ScannedCode : ScannedText); });
    Edit_TM->clear();
    // When enterScan took nothing, Enter moves on to the next control instead.
    if (!entered)
        focusNextChild();
}

void TFormCG_YSD::PickMedicinesClick()
{
    // These checks are made again for each code in AddMedicineLine; making them here first spares
    // the user from picking medicines that would then all be refused.
    if (!doc_->isOpen() || doc_->approved() || gspRefuses())
        return;
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("DWBM"))), QStringLiteral("供货商"))) {
        Edit_DWBM->setFocus();
        return;
    }
    QStringList codes;
    if (!PickDrug(codes) || codes.isEmpty())
        return;
    enterPickedCodes(codes, [this](const QString& code) { return AddMedicineLine(code, PickedCode); });
}

bool TFormCG_YSD::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    // A code typed into the grid takes the same path as a scan. The row is made current first
    // because the entry works from the current line.
    if (field == QLatin1String("YPBM")) {
        const QString typed = value.toString().trimmed();
        if (typed.isEmpty())
            return false;
        setCurrentLine(row);
        if (IsTraceCodeEntry(typed))
            enterTraceCode(row, typed);
        else
            AddMedicineLine(typed, TypedCode);
        // The code cell shows what the entry wrote, never the typed text.
        return false;
    }
    if (!AcceptanceTypedTextTaken(doc_->lines(), row, field))
        return false;
    return TPurchaseDocumentForm::lineTextEntered(row, field, value);
}

void TFormCG_YSD::lineFieldChanged(int row, const QString& field)
{
    // Either date is handled by syncShelfLifeDates alone; the frame's own handling is skipped.
    if (field == QLatin1String("SCRQ") || field == QLatin1String("YXQZ")) {
        syncShelfLifeDates(row, field);
        return;
    }
    // The frame goes first, so a quantity it recalculates is in the row before the qualified
    // quantity is reset. A line with 10 received and 8 qualified that is changed to 12 ends with
    // 12 qualified.
    TPurchaseDocumentForm::lineFieldChanged(row, field);
    // The received quantity changed (also through the packages): all of it counts as qualified
    // again, whatever the recalculation guard.
    if (field == QLatin1String("SL") || field == QLatin1String("JS") || field == QLatin1String("SS"))
        ResetQualifiedQuantity(doc_->lines(), row);
}

bool TFormCG_YSD::RunCommand(int command)
{
    const bool open = doc_->isOpen();
    // These commands apply only while the document can be edited; in any other state the same
    // numbers go straight to the frame.
    if (open && !doc_->approved()) {
        switch (command) {
        case 161:
            cbYG->setFocus();
            return true;
        case 352:
            Edit_BZ->setFocus();
            return true;
        case 361:
        case 402:
            // Always on the code column, shown or not.
            grid().view()->setFocus();
            // With no current line, max turns -1 into row 0. Both commands move to the code cell,
            // and 402 also opens the medicine picker.
            setCurrentLine(std::max(0, currentLine()), QStringLiteral("YPBM"));
            if (command == 402)
                PickMedicinesClick();
            return true;
        default:
            break;
        }
    }
    return TPurchaseDocumentForm::RunCommand(command);
}

// ---- Line sources ----

void TFormCG_YSD::PopupMenu1_DHDClick() { copyReference(RefSource::DHD); }

void TFormCG_YSD::PopupMenu1_SHDClick() { copyReference(RefSource::SHD); }

void TFormCG_YSD::copyReference(RefSource kind)
{
    if (!fillStarts(true) || !Pickers::Require(QStringLiteral("TFormCX_CKDJ"), QStringLiteral("参考单据"), this))
        return;
    // The result is dereferenced directly, so the declaration has to hold an entry for each kind
    // passed in, here DHD and SHD.
    const CopySource& source = *declaration().copySource(kind);
    const RefPickResult chosen = pickSourceToCopy(RefPickRequest{
        entry_->stockDept, text(doc_->headerValue(QStringLiteral("DWBM"))), source.source, source.columns, source.mode});
    const QString& id = chosen.chosenId;
    if (id.isEmpty())
        return;
    // Set before copying, so it also holds when the copy breaks off and leaves some of its lines
    // in the document.
    LinesFromSource = true;
    int row = currentLine();
    int copied = 0;
    QString failure;
    {
        // The grid waits until the lines are all in, whatever ends the copy.
        grid().view()->setUpdatesEnabled(false);
        const auto attach = qScopeGuard([this] { grid().view()->setUpdatesEnabled(true); });
        try {
            // If this throws, copied is still 0, whatever rows were already added; the failure
            // text is what marks that case.
            copied = CopyIntoAcceptance(this, *doc_, source, id, row);
        } catch (const db::DbError& e) {
            // What was copied stays, unsaved.
            failure = e.message();
        }
    }
    // The source is claimed by the save that stores the copy, and only when all its lines came.
    if (failure.isEmpty() && chosen.copyMark && copied > 0)
        doc_->addCopyMark(*chosen.copyMark);
    fillEnded(copied, failure);
}

void TFormCG_YSD::PopupMenu1_SK_CKDClick() { copyWholesalerBill(AcceptanceBillLineStep(doc_->lines())); }

void TFormCG_YSD::PopupMenu1_UP_CKDClick() { copyTraceBill(AcceptanceBillLineStep(doc_->lines(), DateRQ->date())); }

void TFormCG_YSD::tbImportClick()
{
    if (!fillStarts(false) || !Pickers::Require(QStringLiteral("TFormImportData"), QStringLiteral("导入外部数据"), this))
        return;
    // The inner block ends before linesReset, so the guard has already switched the grid's updates
    // back on when the lines are shown anew.
    bool imported = false;
    {
        grid().view()->setUpdatesEnabled(false);
        const auto attach = qScopeGuard([this] { grid().view()->setUpdatesEnabled(true); });
        imported = ImportAcceptanceLines(this, *doc_, *grid_, dm_.Settings.RT);
    }
    if (imported)
        linesReset();
}

// ---- Pictures, signature, rejection report ----

void TFormCG_YSD::btPictureClick()
{
    const int row = currentLine();
    if (!doc_->isOpen() || row < 0 || row >= doc_->lines().count() ||
        !WindowRegistry::Require(kCheckPictures, QStringLiteral("检验报告图片"), this))
        return;
    RowSet& pictures = doc_->side(0);
    // Pictures are filed under the line's XH, not under its row in the grid.
    const int xh = doc_->lines().value(row, QStringLiteral("XH")).toInt();
    // An approved acceptance's pictures are its evidence: shown, never changed.
    const bool viewOnly = doc_->locked();
    QVariantList handed;
    for (const QByteArray& picture : LinePictures(pictures, LinePicturesRow(pictures, xh)))
        handed << QVariant(picture);
    // The window has this form as its parent but is owned by the pointer, so it is freed on every
    // way out; a deleted Qt child removes itself from its parent.
    std::unique_ptr<QWidget> w(WindowRegistry::Create(kCheckPictures, this, {viewOnly ? QStringLiteral("T") : QStringLiteral("F")}));
    auto* dialog = qobject_cast<QDialog*>(w.get());
    if (!dialog)
        return;
    // The pictures travel both ways in this property. The result of exec is not looked at, so
    // whatever the property holds at closing is stored, unless the document is locked.
    dialog->setProperty("Pictures", handed);
    dialog->exec();
    if (viewOnly)
        return;
    QList<QByteArray> shown;
    for (const QVariant& picture : dialog->property("Pictures").toList())
        shown << picture.toByteArray();
    StoreLinePictures(pictures, doc_->currentId(), xh, shown);
}

void TFormCG_YSD::btSignClick()
{
    const int row = currentLine();
    if (!doc_->isOpen() || doc_->approved() || row < 0 || row >= doc_->lines().count() ||
        !WindowRegistry::Require(QStringLiteral("TFormSign"), QStringLiteral("密码签字"), this))
        return;
    // The dialog fills both, but only the name is kept in the line. Its true result means that
    // nobody signed.
    QString code, name;
    // Cancelled, or the password refused (the dialog said so): the line keeps its signer.
    if (ShowSignDialog(code, name, entry_->stockDept, QStringLiteral("验收岗"), this))
        return;
    doc_->lines().setValue(row, QStringLiteral("YSR2"), name);
    lineUpdated(row);
}

// Works without an open document or a current line, and nothing is read back from the report into
// the acceptance.
void TFormCG_YSD::btJSBGDClick()
{
    if (!WindowRegistry::Require(kRejectionReport, QStringLiteral("药品拒收报告单"), this))
        return;
    // A new report, filled in there; nothing is handed over.
    std::unique_ptr<QWidget> w(WindowRegistry::Create(kRejectionReport, this));
    if (auto* d = qobject_cast<QDialog*>(w.get()))
        d->exec();
}

}  // namespace purchasing
