/*
 * Builds the purchase receipt window on top of the shared purchase frame and carries its extra
 * header fields between the boxes and the document. A load ends in showReceiptHeader, and
 * writeHeader takes the boxes back, writing differences. Lines come from typed, scanned or picked
 * codes through enterMedicineLine, from a copied bill or from a sheet. Under GspCheck hand entry
 * is held back by gspRefuses until PopupMenu1_DHDClick sets LinesFromSource, and documentLeft
 * closes it again for the next number. filledLine_ links a trace-code entry with the row it has
 * just filled, so that takeTraceBatch works on that row.
 */
#include "CG_SHDForm.h"

#include "Acceptance.h"
#include "BLL_3.h"
#include "LineSources.h"
#include "RefCopy.h"
#include "UpstreamBills.h"

#include "db/Db.h"
#include "lists/Pickers.h"
#include "net/ApiService.h"
#include "net/Http.h"
#include "ui/MsgUtils.h"

#include "session/DMForm.h"
#include "session/Rights.h"
#include "ui/WindowRegistry.h"
#include "docs/Rounding.h"
#include "docs/ScanEntry.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace purchasing {

namespace {
// One key serves both the enabling of btJSBG and the creation in btJSBGClick, so the button and
// the window it opens cannot drift apart.
const QString kRejectionReport = QStringLiteral("TFormGSP_YPJSBGD_Add");
// A time box at its least value shows nothing and stands for no time.
const QDateTime kNoTime(QDate(1900, 1, 1), QTime(0, 0));

// Null and blank both read as an empty string. writeHeader relies on this when it compares a
// stored null with an empty box and must see no difference.
QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Minimum, special text and starting value belong together: Qt shows the special text while the
// value equals the minimum, so a box at kNoTime looks blank. The text is one space because Qt
// takes an empty one to mean that there is no special text.
QDateTimeEdit* timeBox(const char* name)
{
    auto* e = new QDateTimeEdit;
    e->setObjectName(QString::fromLatin1(name));
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm"));
    e->setMinimumDateTime(kNoTime);
    e->setSpecialValueText(QStringLiteral(" "));
    e->setCalendarPopup(true);
    e->setDateTime(kNoTime);
    return e;
}

// Adding items to an empty combo box makes the first one current. A box that must start without a
// choice therefore needs index -1 afterwards, as cbYSGJ gets; the three check boxes get their
// index from showReceiptHeader.
QComboBox* choiceBox(const char* name, const QStringList& values)
{
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(values);
    return c;
}
}  // namespace

// The overrides below use the boxes without a null test, so each box has to exist before start(),
// which stands last for that reason. A new control belongs above that call.
TFormCG_SHD::TFormCG_SHD(QWidget* owner, TFormDM& dm, bool asTab)
    : TPurchaseDocumentForm(owner, dm, QStringLiteral("FormCG_SHD"), ReceiptKind(), asTab)
{
    // The default supplier (or a picked code) that names nobody gives way to the first or a made one.
    entry_->fallbackSupplier = true;
    // Only the supplier is asked for; a filled line starts at one loose piece without batch, and
    // the code box's entries go on from it.
    entry_->departmentRequired = false;
    // Remembering the row is how the trace-code paths find their line afterwards, because
    // enterMedicineLine tells them whether a line was filled but not which one. Batch and both
    // dates are emptied so that a reused line keeps nothing of the medicine it held before.
    entry_->fillExtra = [this](int row, const RowSet&, int) {
        filledLine_ = row;
        RowSet& lines = doc_->lines();
        for (const char* column : {"SCPH", "SCRQ", "YXQZ"})
            lines.setValue(row, QString::fromLatin1(column), QVariant());
        lines.setValue(row, QStringLiteral("SL"), 1);
        lines.setValue(row, QStringLiteral("SS"), 1);
        lines.setValue(row, QStringLiteral("ZK"), 100);
    };

    // The frame's label is found through its buddy, the receiver box, so its caption can change
    // here without the frame having to keep a pointer to the label.
    for (QLabel* label : headerPanel->findChildren<QLabel*>())
        if (label->buddy() == cbYG)
            label->setText(QStringLiteral("收 货 人："));

    // Transport: typed, following the state.
    Edit_YSDW = new QLineEdit;
    Edit_YSDW->setObjectName(QStringLiteral("Edit_YSDW"));
    Edit_YSDW->setMaxLength(50);
    cbYSGJ = choiceBox("cbYSGJ", {QStringLiteral("厢式货车"), QStringLiteral("保温箱"), QStringLiteral("冷藏箱"),
                                  QStringLiteral("冷藏车")});
    // Editable, so that a stored means of transport outside the four offered can still be shown by
    // setCurrentText and written back. In a closed list that call would ignore a text it does not
    // hold.
    cbYSGJ->setEditable(true);
    cbYSGJ->setCurrentIndex(-1);
    Edit_FHDD = new QLineEdit;
    Edit_FHDD->setObjectName(QStringLiteral("Edit_FHDD"));
    Edit_FHDD->setMaxLength(50);
    DateQYSJ = timeBox("DateQYSJ");
    DateDHSJ = timeBox("DateDHSJ");
    addHeaderField(2, 2, QStringLiteral("运输单位："), Edit_YSDW);
    addHeaderField(3, 1, QStringLiteral("运输工具："), cbYSGJ);
    addHeaderField(3, 2, QStringLiteral("发货地点："), Edit_FHDD);
    addHeaderField(4, 0, QStringLiteral("起运时间："), DateQYSJ);
    addHeaderField(4, 1, QStringLiteral("到货时间："), DateDHSJ);
    // Maker and approver are shown only; approval writes the approver.
    Edit_ZDR = addShownHeaderField(4, 2, QStringLiteral("制 单 人："), QStringLiteral("ZDR"));
    Edit_SHR = addShownHeaderField(5, 0, QStringLiteral("审 核 人："), QStringLiteral("SHR"));

    // The receiving checks stay open on an approved receipt (no tag), as do the note and saving.
    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("PanelBottom"));
    auto* grid = new QGridLayout(bottom);
    cbSHTX_JL = choiceBox("cbSHTX_JL", {QStringLiteral("相符"), QStringLiteral("不相符")});
    cbYSGJ_JL = choiceBox("cbYSGJ_JL", {QStringLiteral("合格"), QStringLiteral("不合格")});
    cbDHYP_JL = choiceBox("cbDHYP_JL", {QStringLiteral("合格"), QStringLiteral("不合格")});
    Edit_SHTX_BZ = new QLineEdit;
    Edit_SHTX_BZ->setObjectName(QStringLiteral("Edit_SHTX_BZ"));
    Edit_YSGJ_BZ = new QLineEdit;
    Edit_YSGJ_BZ->setObjectName(QStringLiteral("Edit_YSGJ_BZ"));
    Edit_DHYP_BZ = new QLineEdit;
    Edit_DHYP_BZ->setObjectName(QStringLiteral("Edit_DHYP_BZ"));
    // Counts the check rows 0 to 2 and leaves the loop at 3, which is the grid row the barcode
    // label, its box and the medicine name take below. A fourth check would move them down by
    // itself.
    int row = 0;
    for (auto [label, choice, note] : {std::tuple{"随货同行：", cbSHTX_JL, Edit_SHTX_BZ},
                                       std::tuple{"运输工具：", cbYSGJ_JL, Edit_YSGJ_BZ},
                                       std::tuple{"到货药品：", cbDHYP_JL, Edit_DHYP_BZ}}) {
        note->setMaxLength(50);
        grid->addWidget(new QLabel(QString::fromUtf8(label), bottom), row, 0);
        grid->addWidget(choice, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("备注："), bottom), row, 2);
        grid->addWidget(note, row, 3);
        ++row;
    }
    btJSBG = new QPushButton(QStringLiteral("登记<<药品拒收报告单>>(&B)"), bottom);
    btJSBG->setObjectName(QStringLiteral("btJSBG"));
    // The registry is asked once, while the window is built, so the report window has to be
    // registered before that for the button to come alive.
    btJSBG->setEnabled(WindowRegistry::Has(kRejectionReport));
    grid->addWidget(btJSBG, 0, 4);
    Edit_TM = new QLineEdit(bottom);
    Edit_TM->setObjectName(QStringLiteral("Edit_TM"));
    Edit_TM->setProperty("Tag", 8);
    lbYPMC = lineNameBox(QStringLiteral("lbYPMC"));
    auto* tmLabel = new QLabel(QStringLiteral("药品条码："), bottom);
    tmLabel->setBuddy(Edit_TM);
    grid->addWidget(tmLabel, row, 0);
    grid->addWidget(Edit_TM, row, 1);
    grid->addWidget(lbYPMC, row, 2, 1, 3);
    if (auto* v = qobject_cast<QVBoxLayout*>(layout()))
        v->addWidget(bottom);
    connect(btJSBG, &QPushButton::clicked, this, [this] { btJSBGClick(); });
    connect(Edit_TM, &QLineEdit::returnPressed, this, [this] { EntryBoxEnter(); });

    // Import and the copy sources; the two upstream bills wait for their pickers.
    tbImport = navigator->addAction(QStringLiteral("导入[&I]"));
    tbImport->setObjectName(QStringLiteral("tbImport"));
    connect(tbImport, &QAction::triggered, this, [this] { tbImportClick(); });
    auto* tbCK = new QToolButton(navigator);
    tbCK->setObjectName(QStringLiteral("tbCK"));
    tbCK->setText(QStringLiteral("参考[&K]"));
    PopupMenu1 = new QMenu(tbCK);
    PopupMenu1_DHD = PopupMenu1->addAction(QStringLiteral("采购订货单(&D)"));
    PopupMenu1_DHD->setObjectName(QStringLiteral("PopupMenu1_DHD"));
    connect(PopupMenu1_DHD, &QAction::triggered, this, [this] { PopupMenu1_DHDClick(); });
    PopupMenu1_SK_CKD = PopupMenu1->addAction(QStringLiteral("时空软件上游企业出库单(&S)"));
    PopupMenu1_SK_CKD->setObjectName(QStringLiteral("PopupMenu1_SK_CKD"));
    connect(PopupMenu1_SK_CKD, &QAction::triggered, this, [this] { PopupMenu1_SK_CKDClick(); });
    PopupMenu1_UP_CKD = PopupMenu1->addAction(QStringLiteral("码上放心上游企业出库单(&U)"));
    PopupMenu1_UP_CKD->setObjectName(QStringLiteral("PopupMenu1_UP_CKD"));
    // Without its picker the entry stays in the menu but is greyed out.
    PopupMenu1_UP_CKD->setEnabled(Pickers::Has(QStringLiteral("TFormCX_UperBill")));
    connect(PopupMenu1_UP_CKD, &QAction::triggered, this, [this] { PopupMenu1_UP_CKDClick(); });
    tbCK->setMenu(PopupMenu1);
    tbCK->setPopupMode(QToolButton::InstantPopup);
    navigator->addWidget(tbCK);

    // Cold-chain temperatures for all lines at once.
    for (auto [box, name, hint, departure] :
         {std::tuple{&Edit_QYWD, "Edit_QYWD", "起运温度", true}, std::tuple{&Edit_DHWD, "Edit_DHWD", "到货温度", false}}) {
        auto* e = new QLineEdit(navigator);
        e->setObjectName(QString::fromLatin1(name));
        e->setToolTip(QString::fromUtf8(hint));
        e->setPlaceholderText(QString::fromUtf8(hint));
        e->setMaximumWidth(90);
        navigator->addWidget(e);
        // The box and the direction are copied into the handler, since the loop's variables are
        // gone when the signal arrives. The departure flag is what later chooses between the
        // columns QYWD and DHWD.
        connect(e, &QLineEdit::editingFinished, this, [this, e, departure] { ApplyTemperature(e->text(), departure); });
        *box = e;
    }

    // The wholesaler's outbound bills need its address and their picker.
    SkServerAvailable = dm.IniDefault && BLL_3::HasSkServerAddr(*dm.IniDefault);
    // SkServerAvailable speaks of the address alone. With an address but no registered picker the
    // flag is true and the menu entry is still off.
    PopupMenu1_SK_CKD->setEnabled(SkServerAvailable && Pickers::Has(QStringLiteral("TFormCX_SK_CKD")));
    showGeneratedMark();
    start();
}

// Another number: the temperatures and the copied lines belonged to the receipt before.
void TFormCG_SHD::documentLeft()
{
    // Clearing a box from code does not raise editingFinished, so ApplyTemperature does not run
    // and no line is touched here. A number left standing could otherwise be applied to the next
    // receipt's lines.
    Edit_QYWD->clear();
    Edit_DHWD->clear();
    LinesFromSource = false;
}

TFormCG_SHD::~TFormCG_SHD() = default;

// The receipt's boxes are refilled whatever the result was, after the frame has shown its own
// part, so they do not go on showing the receipt before.
void TFormCG_SHD::documentLoaded(GoodsDocument::LoadResult result)
{
    TPurchaseDocumentForm::documentLoaded(result);
    showReceiptHeader();
}

// This must stay the mirror of writeHeader, column for column. A column written but not shown here
// would store the text left over from the previous receipt.
void TFormCG_SHD::showReceiptHeader()
{
    Edit_YSDW->setText(text(doc_->headerValue(QStringLiteral("YSDW"))));
    cbYSGJ->setCurrentText(text(doc_->headerValue(QStringLiteral("YSGJ"))));
    Edit_FHDD->setText(text(doc_->headerValue(QStringLiteral("FHDD"))));
    for (auto [box, column] : {std::pair{DateQYSJ, "QYSJ"}, std::pair{DateDHSJ, "DHSJ"}}) {
        const QDateTime t = doc_->headerValue(QString::fromLatin1(column)).toDateTime();
        // A null time becomes kNoTime, which shows blank and which writeHeader turns back into
        // null, so showing and writing an empty time changes nothing.
        box->setDateTime(t.isValid() ? t : kNoTime);
    }
    // findText gives -1 for a text it does not hold, an empty one included. A new receipt with
    // null results therefore shows three boxes without a choice, not a ready-made 相符.
    for (auto [box, column] : {std::pair{cbSHTX_JL, "SHTX_JL"}, std::pair{cbYSGJ_JL, "YSGJ_JL"},
                               std::pair{cbDHYP_JL, "DHYP_JL"}})
        box->setCurrentIndex(box->findText(text(doc_->headerValue(QString::fromLatin1(column)))));
    Edit_SHTX_BZ->setText(text(doc_->headerValue(QStringLiteral("SHTX_BZ"))));
    Edit_YSGJ_BZ->setText(text(doc_->headerValue(QStringLiteral("YSGJ_BZ"))));
    Edit_DHYP_BZ->setText(text(doc_->headerValue(QStringLiteral("DHYP_BZ"))));
}

void TFormCG_SHD::writeHeader()
{
    TPurchaseDocumentForm::writeHeader();
    if (!doc_->isOpen())
        return;
    // Only what differs is written, so that an unchanged receipt has nothing pending.
    const auto putText = [this](const char* column, const QString& value) {
        const QString c = QString::fromLatin1(column);
        const QString v = value.trimmed();
        // Example: a stored null and an empty box both read as an empty string, so nothing is
        // written. Emptying a box over a stored carrier writes null, not an empty text.
        if (text(doc_->headerValue(c)) != v)
            doc_->setHeaderValue(c, v.isEmpty() ? QVariant() : QVariant(v));
    };
    putText("YSDW", Edit_YSDW->text());
    putText("YSGJ", cbYSGJ->currentText());
    putText("FHDD", Edit_FHDD->text());
    // A stored result the boxes do not offer shows no choice and stays as it is.
    for (auto [box, column] : {std::pair{cbSHTX_JL, "SHTX_JL"}, std::pair{cbYSGJ_JL, "YSGJ_JL"},
                               std::pair{cbDHYP_JL, "DHYP_JL"}})
        if (box->currentIndex() >= 0)
            putText(column, box->currentText());
    putText("SHTX_BZ", Edit_SHTX_BZ->text());
    putText("YSGJ_BZ", Edit_YSGJ_BZ->text());
    putText("DHYP_BZ", Edit_DHYP_BZ->text());
    for (auto [box, column] : {std::pair{DateQYSJ, "QYSJ"}, std::pair{DateDHSJ, "DHSJ"}}) {
        const QString c = QString::fromLatin1(column);
        const QDateTime shown = box->dateTime() == kNoTime ? QDateTime() : box->dateTime();
        const QDateTime stored = doc_->headerValue(c).toDateTime();
        // Validity is compared first and the times only when both are real. Stored null and a
        // blank box are both invalid, so nothing is written; a stored 08:30 and a blank box differ
        // in validity, so null is written.
        if (stored.isValid() != shown.isValid() || (shown.isValid() && stored != shown))
            doc_->setHeaderValue(c, shown.isValid() ? QVariant(shown) : QVariant());
    }
}

void TFormCG_SHD::refreshControls()
{
    // The frame sets its general state first, so that this window's own setting of the code box is
    // the one that stands.
    TPurchaseDocumentForm::refreshControls();
    Edit_TM->setEnabled(doc_->isOpen());
}

// enterScan sorts the text and calls back one of the two handlers: the first for a trace code, the
// second for the rest, where exact chooses between a code look-up and a text search. The box is
// emptied whether or not the entry was taken, ready for the next scan. If nothing was entered, the
// focus moves on.
void TFormCG_SHD::EntryBoxEnter()
{
    if (!doc_->isOpen())
        return;
    // Scanned codes are searched for as typed text is; an extra barcode gives its medicine's code.
    const bool entered = enterScan(
        Edit_TM->text(),
        [this](const QString& code) {
            // The order of the two conditions matters: after a failed entry filledLine_ still
            // points to an earlier line, and that line must not receive this code's batch.
            if (enterMedicineLine(code, TraceCode, false) && takeTraceBatch(filledLine_, code))
                lineUpdated(filledLine_);
        },
        [this](const QString& code, bool exact) { enterMedicineLine(code, exact ? ScannedCode : ScannedText, false); });
    Edit_TM->clear();
    if (!entered)
        focusNextChild();
}

// ---- Hand entry under GSP, copies and import ----

bool TFormCG_SHD::gspRefuses()
{
    // The test shows its message itself, so callers put it after their own silent conditions;
    // otherwise the message would also appear on a closed or approved receipt. A test that passes
    // says nothing, so asking again further down an entry does no harm.
    if (!dm_.Settings.GspCheck || LinesFromSource)
        return false;
    MsgBox(this, QStringLiteral("根据GSP要求，必须先采购才能收货！\r正确的操作方法是：点击[参考]，选择相应的[采购订货单]。"),
           QStringLiteral("提示："), mb::IconWarning);
    return true;
}

bool TFormCG_SHD::lookUpMedicine(int row, const QString& code, MedicineLookup lookup, bool fromCell)
{
    // After a refusal the frame's look-up is not run, so the line stays as it was.
    return !gspRefuses() && TPurchaseDocumentForm::lookUpMedicine(row, code, lookup, fromCell);
}

bool TFormCG_SHD::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    if (field == QLatin1String("YPBM")) {
        const QString typed = value.toString().trimmed();
        if (typed.isEmpty() || !doc_->isOpen() || doc_->approved())
            return false;
        if (!IsTraceCodeEntry(typed))
            return !gspRefuses() && TPurchaseDocumentForm::lineTextEntered(row, field, value);
        // A trace code: its medicine, then the platform's batch for it.
        setCurrentLine(row);
        // enterMedicineLine takes no row, which is why the edited line was made current just
        // before. filledLine_ then tells where the medicine went.
        if (enterMedicineLine(typed, TraceCode, false) && takeTraceBatch(filledLine_, typed))
            lineUpdated(filledLine_);
        // False whether or not a line was filled: the entry has written the line itself, and the
        // raw trace code must not end up in the cell as a medicine code.
        return false;
    }
    // A typed batch only on a line kept by batch, an expiry only with a shelf life.
    if (!AcceptanceTypedTextTaken(doc_->lines(), row, field))
        return false;
    return TPurchaseDocumentForm::lineTextEntered(row, field, value);
}

void TFormCG_SHD::lineFieldChanged(int row, const QString& field)
{
    // The changed field is passed on because it decides which of the two dates is worked out from
    // the other. Date changes end here and do not reach the frame's handling.
    if (field == QLatin1String("SCRQ") || field == QLatin1String("YXQZ")) {
        syncShelfLifeDates(row, field);
        return;
    }
    TPurchaseDocumentForm::lineFieldChanged(row, field);
}

void TFormCG_SHD::PickMedicinesClick()
{
    if (!doc_->isOpen() || doc_->approved() || gspRefuses())
        return;
    // The supplier is read from the document and not from its box, so a code that stands in the
    // box but has not been taken over yet counts as missing.
    if (WarnIfEmpty(this, text(doc_->headerValue(QStringLiteral("DWBM"))), QStringLiteral("供货商"))) {
        Edit_DWBM->setFocus();
        return;
    }
    // No options: every medicine is offered, not only the supplier's.
    QStringList codes;
    if (!PickDrug(codes) || codes.isEmpty())
        return;
    enterPickedCodes(codes, [this](const QString& code) { return enterMedicineLine(code, PickedCode, false); });
}

void TFormCG_SHD::PopupMenu1_DHDClick()
{
    if (!fillStarts(true))
        return;
    const RefPickResult chosen =
        pickSourceToCopy(ReceiptCopyRequest(entry_->stockDept, text(doc_->headerValue(QStringLiteral("DWBM")))));
    const QString& id = chosen.chosenId;
    if (id.isEmpty())
        return;
    // Set before the copy starts, so that a copy breaking off halfway still lets the operator
    // complete the receipt by hand. A cancelled picker has returned earlier and leaves the flag as
    // it was.
    LinesFromSource = true;
    int row = currentLine();
    // Stays 0 when the copy throws, since the assignment is then not reached. The order gets no
    // mark and the current line does not move, even if some lines had already come.
    int copied = 0;
    QString failure;
    try {
        copied = CopyOrderIntoReceipt(this, *doc_, id, row);
    } catch (const db::DbError& e) {
        // What was copied stays, unsaved.
        failure = e.message();
    }
    // Done after a failure too, because the header and some lines may have changed by then.
    showHeader();
    doc_->Totals(this);
    linesReset();
    // The order counts as taken only once all its lines came.
    if (failure.isEmpty() && chosen.copyMark && copied > 0)
        doc_->addCopyMark(*chosen.copyMark);
    if (copied > 0)
        setCurrentLine(0);
    // The message waits until the window shows what was copied, so the operator sees the state it
    // speaks of.
    if (!failure.isEmpty())
        MsgBoxWithReason(this, QStringLiteral("读取参考单据失败！"), failure, QStringLiteral("提示："), mb::IconWarning);
}

// This path does not set LinesFromSource, so it does not by itself open hand entry under GspCheck.
void TFormCG_SHD::PopupMenu1_SK_CKDClick() { copyWholesalerBill({}); }

void TFormCG_SHD::PopupMenu1_UP_CKDClick() { copyTraceBill({}); }

void TFormCG_SHD::tbImportClick()
{
    // The import dialog does not open when fillStarts refuses, and the grid is rebuilt only when
    // the import reports success.
    if (fillStarts(false) && ImportSheetLines(this, *doc_, *grid_, QStringLiteral("SHD"), ImportedLines::Receipt, dm_.Settings.RT))
        linesReset();
}

QString TFormCG_SHD::exportTitle() const { return dm_.Settings.DWMC + doc_->kind().caption; }

void TFormCG_SHD::ApplyTemperature(const QString& typed, bool departure)
{
    const QString t = typed.trimmed();
    // An empty text ends the method here, so emptying the box cannot erase temperatures already
    // stored in the lines.
    if (!doc_->isOpen() || doc_->approved() || t.isEmpty())
        return;
    const QString label = departure ? QStringLiteral("起运温度") : QStringLiteral("到货温度");
    const QString column = departure ? QStringLiteral("QYWD") : QStringLiteral("DHWD");
    RowSet& lines = doc_->lines();
    const int c = lines.columnIndex(column);
    double value = 0;
    bool taken = TryTextToFloat(this, t, label, value);
    if (taken) {
        // Stored as the column keeps it, so that both kinds of database hold the same value.
        PendingMessage tooLong;
        // The number of decimals comes from the column's XSW, or is 2 when the lines have no such
        // column. With 2 decimals a typed 5.678 becomes 5.68. A text left in tooLong means the
        // value was refused.
        value = RoundChecked(this, c >= 0 ? lines.columns()[c].XSW : 2, label, value, &tooLong);
        taken = tooLong.isEmpty();
        MsgBox(this, tooLong);
    }
    // No line has been written up to this point, so a refused number leaves the whole receipt
    // unchanged.
    if (!taken) {
        (departure ? Edit_QYWD : Edit_DHWD)->setFocus();
        return;
    }
    for (int r = lines.count() - 1; r >= 0; --r)
        lines.setValue(r, column, value);
    // The loop wrote to the rows directly; the grid is told once for all lines.
    linesReset();
}

void TFormCG_SHD::btJSBGClick()
{
    if (!WindowRegistry::Has(kRejectionReport))
        return;
    // A new report: no parent list.
    std::unique_ptr<QWidget> w(WindowRegistry::Create(kRejectionReport, this));
    // The unique_ptr deletes the window when exec returns, although it has this window as parent:
    // a deleted QObject takes itself off its parent's list. A created widget that is no dialog is
    // dropped without being shown.
    if (auto* d = qobject_cast<QDialog*>(w.get()))
        d->exec();
}

bool TFormCG_SHD::RunCommand(int command)
{
    // These two numbers move the focus only while the receipt can be edited; otherwise they go on
    // to the frame like the other commands.
    if (doc_->isOpen() && !doc_->approved()) {
        if (command == 161) {
            cbYG->setFocus();
            return true;
        }
        if (command == 352) {
            Edit_BZ->setFocus();
            return true;
        }
    }
    return TPurchaseDocumentForm::RunCommand(command);
}

}  // namespace purchasing
