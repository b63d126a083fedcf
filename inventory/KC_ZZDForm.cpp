/*
 * Turns entries in the assembly's header and lines into a costed document. A product leads to
 * ProductEntered(), which sets quantity 1; QuantityEntered() derives the fee and rebuilds the
 * component lines, and assemblyTotals() then works out JE and DJ from the lines and the fee. Line
 * changes by hand end in assemblyTotals() too. doc_->calcEnabled is switched off while lines are
 * written in bulk and must be on again afterwards. The handlers refuse a closed or approved
 * document, except that the expiry may still change after approval.
 */
#include "KC_ZZDForm.h"
#include "FormHelpers.h"

#include "Assembly.h"
#include "AssemblyDefinitionForm.h"
#include "MedicineSearch.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolBar>

namespace inventory {

namespace {

using namespace helpers;

// An invalid date becomes a null value, so an empty box clears the column; a valid one is stored
// at midnight.
QVariant dateValue(const QDate& d) { return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(); }

// The frame asks for the declaration of a posting; the assembly's rules replace the frame's.
const InventoryPostingDecl& framePosting()
{
    // A function-local static lives until the program ends, so the reference given to the base
    // constructor stays valid.
    static const InventoryPostingDecl d{QStringLiteral("ASS"), db::Name("ASS_ZB"), db::Name("ASS_MX"),
                                        documents::StockKind::AssemblySource, {}, {}, QString()};
    return d;
}

}  // namespace

TFormKC_ZZD::TFormKC_ZZD(QWidget* owner, TFormDM& dm, bool asTab)
    : TDefinedDocumentForm(owner, dm, QStringLiteral("FormKC_ZZD"), AssemblyKind(), framePosting(), asTab)
{
    // Copied before UseAssemblyRules() so that the frame's defaults survive if the rules install
    // their own. The combined function runs the frame's first, so the assembly's value wins where
    // both set the same column.
    auto frameDefaults = doc_->kind().defaults;
    UseAssemblyRules(doc_->kind(), rules_);
    auto assemblyDefaults = doc_->kind().defaults;
    doc_->kind().defaults = [frameDefaults, assemblyDefaults](GoodsDocument& d) {
        frameDefaults(d);
        assemblyDefaults(d);
    };
    // Ignores the row it is given: the product's cost depends on the lines together, so it is
    // worked out afresh each time.
    doc_->kind().totals = [this](GoodsDocument&, int, QWidget*) { assemblyTotals(); };
    sumColumns = {QStringLiteral("JE")};

    // The keeper's box names the assembler here.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->buddy() == DBLookupComboboxEh_JBR)
            l->setText(QStringLiteral("组 装 人："));

    DBEdit_YXQZ->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    DBEdit_DJ = box("DBEdit_DJ", true);
    DBEdit_FY = box("DBEdit_FY");
    DBEdit_JE = box("DBEdit_JE", true);
    addHeaderField(5, 0, QStringLiteral("组装药品："), DBEdit_BM, 9);
    header()->addWidget(btTS, 5, 2);
    addHeaderField(5, 2, QStringLiteral("剂    型："), DBEdit_JXMC, 9);
    addHeaderField(5, 3, QStringLiteral("规    格："), DBEdit_YPGG, 9);
    addHeaderField(6, 0, QStringLiteral("品    名："), DBEdit_YPMC, 9);
    addHeaderField(6, 1, QStringLiteral("单位："), DBEdit_JLDW, 9);
    addHeaderField(6, 2, QStringLiteral("生产厂家："), DBEdit_SCCJ, 9);
    addHeaderField(6, 3, QStringLiteral("组装数量："), DBEdit_SL, 9);
    addHeaderField(7, 0, QStringLiteral("生产批号："), DBEdit_PH, 9);
    addHeaderField(7, 1, QStringLiteral("有效期至："), DBEdit_YXQZ, 0);
    addHeaderField(7, 2, QStringLiteral("组装单价："), DBEdit_DJ, 9);
    addHeaderField(7, 3, QStringLiteral("组装费用："), DBEdit_FY, 9);
    addHeaderField(8, 0, QStringLiteral("组装金额："), DBEdit_JE, 9);
    // The labels are found by the box they belong to, so this must come after the addHeaderField()
    // calls that place those boxes.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->buddy() == DBEdit_DJ || l->buddy() == DBEdit_JE)
            costLabels_ << l;
    // The picker button sits at the code's right, in the label column of the next pair.
    for (QLabel* l : findChildren<QLabel*>())
        if (l->buddy() == DBEdit_JXMC)
            header()->addWidget(l, 5, 4);

    tbZZ = addDefinitionButton("tbZZ", [this](const QString& product) { TFormYPAssemble::CreateFor(this, dm_, product)->exec(); });

    whenEdited(DBEdit_BM, true, [this](const QString& typed) { ProductEntered(typed, false); });
    whenEdited(DBEdit_SL, true, [this](const QString& typed) {
        // A refused text yields no value and leaves the header untouched; showMedicine() below
        // then puts the stored quantity back in the box. The fee box works the same way.
        const auto v = SetDecimalFieldText(this, NumericFieldInfo{QStringLiteral("组装数量"), dm_.Settings.QtyDecimals}, typed,
                                           QStringLiteral("组装数量"));
        if (v)
            QuantityEntered(v->toDouble());
        showMedicine();
    });
    whenEdited(DBEdit_FY, false, [this](const QString& typed) {
        const auto v = SetDecimalFieldText(this, NumericFieldInfo{QStringLiteral("组装费用"), 2}, typed, QStringLiteral("组装费用"));
        if (v)
            FeeEntered(v->toDouble());
        showMedicine();
    });
    whenEdited(DBEdit_PH, false, [this](const QString& typed) { BatchEntered(typed); });
    whenEdited(DBEdit_YXQZ, false, [this](const QString& typed) { ExpiryEntered(typed); });
    start();
    // The unit cost and the cost are hidden together with their labels when HideCost is set; the
    // fee box is not in this list.
    for (QWidget* w : {static_cast<QWidget*>(DBEdit_DJ), static_cast<QWidget*>(DBEdit_JE)})
        w->setVisible(!dm_.Settings.HideCost);
    for (QLabel* l : costLabels_)
        l->setVisible(!dm_.Settings.HideCost);
}

void TFormKC_ZZD::showMedicine()
{
    TDefinedDocumentForm::showMedicine();
    const bool open = doc_->isOpen();
    const auto put = [this, open](QLineEdit* e, const char* column, int decimals) {
        e->setText(open ? number(doc_->headerValue(QString::fromLatin1(column)).toDouble(), decimals) : QString());
        // Clears the edited mark, so that a text put in by the code does not count as typed by the
        // user.
        e->setModified(false);
    };
    put(DBEdit_FY, "FY", 2);
    put(DBEdit_DJ, "DJ", dm_.Settings.PriceDecimals);
    put(DBEdit_JE, "JE", 2);
}

void TFormKC_ZZD::refreshControls()
{
    TDefinedDocumentForm::refreshControls();
    // The note and the product's expiry stay editable on an approved assembly.
    DBMemo_BZ->setEnabled(doc_->isOpen());
}

void TFormKC_ZZD::writeHeader()
{
    // Calls TInventoryDocumentForm directly, so a writeHeader() of TDefinedDocumentForm in between
    // is passed over.
    TInventoryDocumentForm::writeHeader();
}

void TFormKC_ZZD::btTSClick()
{
    if (!doc_->isOpen() || doc_->approved() || !requireDepartmentAndWarehouse())
        return;
    QStringList params{QString(), QStringLiteral("0")};
    if (!PickDrug(params) || params.isEmpty() || params.first().isEmpty())
        return;
    // The picker returns a definite code, so the exact lookup is used and no other medicine can
    // match by its search text.
    ProductEntered(params.first(), true);
}

void TFormKC_ZZD::ProductEntered(const QString& code, bool exact)
{
    const QString typed = code.trimmed();
    if (!doc_->isOpen() || doc_->approved() || typed.isEmpty())
        return;
    if (!requireDepartmentAndWarehouse()) {
        // Replaces the typed text with the product the document still has.
        showMedicine();
        return;
    }
    RowSet drugs(dm_.MainConnection);
    // A typed text must equal TM or BM, or occur anywhere in JP or PZWH: "amx" is searched there
    // as "%amx%". Both queries accept only rows with QY_FLAG "T".
    if (exact)
        drugs.Open(QStringLiteral("select * from BM_YP where BM=:t and QY_FLAG=:y order by LB, BM"),
                   {{QStringLiteral("t"), typed}, {QStringLiteral("y"), QStringLiteral("T")}});
    else
        drugs.Open(QStringLiteral("select * from BM_YP where (TM=:t or BM=:t or JP like :p or PZWH like :p) "
                                  "and QY_FLAG=:y order by LB, BM"),
                   {{QStringLiteral("t"), typed},
                    {QStringLiteral("p"), QStringLiteral("%") + typed + QStringLiteral("%")},
                    {QStringLiteral("y"), QStringLiteral("T")}});
    const int d = chooseMedicine(drugs, true);
    // Nothing has been written up to here, so giving up the choice leaves the document's product
    // as it was.
    if (d < 0)
        return;
    takeMedicine(drugs, d);
    // Keeps the product's fee from its definition apart from FY, the fee of the document. It must
    // be stored before QuantityEntered(), which multiplies out from it and not from the current
    // FY.
    doc_->setHeaderValue(QStringLiteral("ASS_FY"), drugs.value(d, QStringLiteral("FY")));
    // A product with CB "A" starts with the session date as its batch text and production date.
    // For others the four fields are emptied, so nothing of the product chosen before stays
    // behind.
    if (text(doc_->headerValue(QStringLiteral("CB"))) == QLatin1String("A")) {
        doc_->setHeaderValue(QStringLiteral("SCPH"), dm_.GetSessionDateText());
        doc_->setHeaderValue(QStringLiteral("SCRQ"), dateValue(dm_.SessionDate));
    } else {
        doc_->setHeaderValue(QStringLiteral("SCPH"), QString(""));
        doc_->setHeaderValue(QStringLiteral("RKPH"), QString(""));
        doc_->setHeaderValue(QStringLiteral("SCRQ"), QVariant());
        doc_->setHeaderValue(QStringLiteral("YXQZ"), QVariant());
    }
    // Choosing a product starts again at quantity 1 and so discards the existing lines, including
    // those added by hand.
    QuantityEntered(1);
    showMedicine();
    refreshControls();
}

void TFormKC_ZZD::QuantityEntered(double quantity)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    // The order matters: the line fill reads SL, and the totals it ends with read FY, so both must
    // be in the header first.
    doc_->setHeaderValue(QStringLiteral("SL"), quantity);
    // The fee follows the quantity, replacing a typed one.
    doc_->setHeaderValue(QStringLiteral("FY"),
                         FeeOf(doc_->headerValue(QStringLiteral("ASS_FY")).toDouble(), quantity));
    fillComponentLines();
}

void TFormKC_ZZD::FeeEntered(double fee)
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    // The lines do not depend on the fee, so only the totals are worked out again. The typed fee
    // lasts until the next quantity or product is entered.
    doc_->setHeaderValue(QStringLiteral("FY"), fee);
    assemblyTotals();
}

void TFormKC_ZZD::BatchEntered(const QString& batch)
{
    // For a product whose CB is not "A" the text is ignored, and showMedicine() restores the box.
    if (doc_->isOpen() && !doc_->approved() && text(doc_->headerValue(QStringLiteral("CB"))) == QLatin1String("A"))
        doc_->setHeaderValue(QStringLiteral("SCPH"), batch.trimmed());
    showMedicine();
}

void TFormKC_ZZD::ExpiryEntered(const QString& typed)
{
    // A closed document or a product without a shelf life gives 0, and the entry is then ignored.
    const int shelfLife = doc_->isOpen() ? doc_->headerValue(QStringLiteral("YXQX")).toInt() : 0;
    const QDate d = QDate::fromString(typed.trimmed(), QStringLiteral("yyyy-MM-dd"));
    // An empty text is accepted and clears the expiry, since dateValue() turns the invalid date
    // into null. A text that is no real date, such as 30 February, changes nothing and is replaced
    // on screen below.
    if (shelfLife > 0 && (typed.trimmed().isEmpty() || d.isValid())) {
        doc_->setHeaderValue(QStringLiteral("YXQZ"), dateValue(d));
        // An empty production date follows from the expiry; an approved assembly changes its
        // expiry alone.
        if (!doc_->approved()) {
            const QVariant made = doc_->headerValue(QStringLiteral("SCRQ"));
            const QDate before = made.isNull() ? QDate() : db::toDateTime(made).date();
            const ShelfLifeDates dates = SyncShelfLifeDates(QStringLiteral("YXQZ"), {before, d}, shelfLife);
            // Written only when it differs, so an unchanged production date does not mark the
            // document as edited.
            if (dates.SCRQ != before)
                doc_->setHeaderValue(QStringLiteral("SCRQ"), dateValue(dates.SCRQ));
        }
    }
    showMedicine();
}

void TFormKC_ZZD::fillComponentLines()
{
    RowSet& lines = doc_->lines();
    // Lines go before the definition is read, so each call starts from an empty list and hand-made
    // changes to the components are lost.
    lines.RemoveFrom(0);
    const ComponentFill fill =
        FillComponents(dm_.MainConnection, StockDept, warehouse(), text(doc_->headerValue(QStringLiteral("YPBM"))),
                       doc_->headerValue(QStringLiteral("SL")).toDouble(), dm_.Settings.QtyDecimals);
    // A product without a definition is left with no lines. The totals still run, so that no cost
    // from the former components remains, and the message comes after the window is consistent
    // again.
    if (!fill.defined) {
        linesReset();
        assemblyTotals();
        MsgBox(this, QStringLiteral("该药品无组装信息！"), kHint, mb::IconWarning);
        return;
    }
    // The fill brings finished quantities, prices and amounts, so the per-field calculation is
    // held off while they are written. A refused AppendLine() leaves the loop only, not the
    // method, so the calculation is switched on again below.
    doc_->calcEnabled = false;
    for (const ComponentLine& l : fill.lines) {
        const int row = doc_->AppendLine();
        if (row < 0)
            break;
        const std::pair<const char*, QVariant> values[] = {
            {"YPBM", l.YPBM}, {"YPMC", l.YPMC}, {"YPGG", l.YPGG}, {"JXMC", l.JXMC}, {"CDMC", l.CDMC},
            {"SCCJ", l.SCCJ}, {"JLDW", l.JLDW}, {"CB", l.CB},     {"YXQX", l.YXQX}, {"SCPH", l.SCPH},
            {"RKPH", l.RKPH}, {"SCRQ", dateValue(l.SCRQ)}, {"YXQZ", dateValue(l.YXQZ)}, {"SL", l.SL},
            {"DJ", l.DJ},     {"JE", l.JE}};
        for (const auto& [column, value] : values)
            lines.setValue(row, QString::fromLatin1(column), value);
    }
    doc_->calcEnabled = true;
    linesReset();
    if (lines.count() > 0)
        setCurrentLine(0);
    assemblyTotals();
}

void TFormKC_ZZD::assemblyTotals()
{
    // Also called on line changes and from the document's totals rule, so it has to cope with no
    // document being open.
    if (!doc_->isOpen())
        return;
    QList<double> amounts;
    const RowSet& lines = doc_->lines();
    for (int r = 0; r < lines.count(); ++r)
        amounts << lines.value(r, QStringLiteral("JE")).toDouble();
    const AssemblyTotals t = TotalsOf(doc_->headerValue(QStringLiteral("FY")).toDouble(), amounts,
                                      doc_->headerValue(QStringLiteral("SL")).toDouble(), dm_.Settings.PriceDecimals);
    // Only real changes: an approved document opened must not look edited.
    if (!doc_->approved()) {
        if (doc_->headerValue(QStringLiteral("JE")).toDouble() != t.JE)
            doc_->setHeaderValue(QStringLiteral("JE"), t.JE);
        // With quantity 0 there is no cost per unit, so the former DJ is kept.
        if (doc_->headerValue(QStringLiteral("SL")).toDouble() != 0 &&
            doc_->headerValue(QStringLiteral("DJ")).toDouble() != t.DJ)
            doc_->setHeaderValue(QStringLiteral("DJ"), t.DJ);
    }
    // The boxes are filled from the header and not from t, so an approved document shows its
    // stored figures even if the calculation would now differ.
    DBEdit_DJ->setText(number(doc_->headerValue(QStringLiteral("DJ")).toDouble(), dm_.Settings.PriceDecimals));
    DBEdit_JE->setText(number(doc_->headerValue(QStringLiteral("JE")).toDouble(), 2));
    DBEdit_FY->setText(number(doc_->headerValue(QStringLiteral("FY")).toDouble(), 2));
    refreshFooters();
}

// A deleted line no longer counts in the product's cost.
void TFormKC_ZZD::linesChanged() { assemblyTotals(); }

void TFormKC_ZZD::openDrugs(RowSet& drugs, const QString& code, int mode)
{
    MedicineSearch search;
    // A picked or scanned code must match exactly; other modes search.
    search.lookup = mode == PickedCode || mode == ScannedCode ? MedicineLookup::Exact : MedicineLookup::Search;
    search.code = code;
    search.stockDept = StockDept;
    // Medicines not kept in stock are offered too.
    search.inStockOnly = !rules_.allowNegative;
    OpenMedicineSearch(dm_.MainConnection, drugs, search);
}

void TFormKC_ZZD::fillBatchAndPrice(int row, const RowSet& drugs, int)
{
    RowSet& lines = doc_->lines();
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    Q_UNUSED(drugs);
    RowSet batches(dm_.MainConnection);
    // Batches without an expiry come first, then the earliest expiry, and for equal expiries the
    // higher SCPH. The first row is the one taken by default.
    batches.Open(QStringLiteral("select * from KC_KCDTB where BMBM=:bm and CKBM=:ck and YPBM=:yp "
                                "order by case when YXQZ is null then 0 else 1 end, YXQZ, SCPH desc"),
                 {{QStringLiteral("bm"), StockDept}, {QStringLiteral("ck"), warehouse()}, {QStringLiteral("yp"), drug}});
    int b = batches.count() > 0 ? 0 : -1;
    // AssignLineBatches() is called only where there is a choice to make: two or more batches,
    // with PH_Auto on. Otherwise the first batch stands.
    if (b >= 0 && batches.count() > 1 && dm_.Settings.PH_Auto)
        AssignLineBatches(this, batches, doc_->kind().K, true, QDateTime(DateRQ->date(), QTime(0, 0)), b);
    // Without a batch this gives null for each column, so the line gets empty batch texts, no
    // dates and a price of 0.
    const auto of = [&](const char* column) {
        return b >= 0 ? batches.value(b, QString::fromLatin1(column)) : QVariant();
    };
    lines.setValue(row, QStringLiteral("SCPH"), text(of("SCPH")));
    lines.setValue(row, QStringLiteral("RKPH"), text(of("RKPH")));
    lines.setValue(row, QStringLiteral("SCRQ"), dateOf(of("SCRQ")));
    lines.setValue(row, QStringLiteral("YXQZ"), dateOf(of("YXQZ")));
    double price = of("CBJJ").toDouble();
    // The purchase price stands in for a missing cost only where negative stock is allowed;
    // otherwise the price stays 0.
    if (price == 0 && rules_.allowNegative)
        price = purchasePrice(drug);
    lines.setValue(row, QStringLiteral("DJ"), price);
    // The price is already in the line and the calculation is on before the quantity 1 is set, so
    // the amount can follow from both.
    doc_->calcEnabled = true;
    lines.setValue(row, QStringLiteral("SL"), 1);
    lineFieldChanged(row, QStringLiteral("SL"));
}

bool TFormKC_ZZD::pickMedicines(QStringList& codes)
{
    StockDrugOptions options;
    options.dept = StockDept;
    options.docKind = doc_->kind().K;
    options.warehouse = warehouse();
    // True promises the caller at least one code; a cancelled picker and an empty list both give
    // false.
    return PickStockDrug(options, codes) && !codes.isEmpty();
}

// A typed quantity of a batch line is spread over the warehouse's batches: the earliest expiry
// first, within one the lower batch; what none covers goes without batch.
bool TFormKC_ZZD::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    if (field != QLatin1String("SL"))
        return TInventoryDocumentForm::lineTextEntered(row, field, value);
    RowSet& lines = doc_->lines();
    const QString typed = value.toString().trimmed();
    const int c = lines.columnIndex(field);
    // The decimals allowed come from the column's own XSW, or are 2 if the column is not found.
    const NumericFieldInfo info{QStringLiteral("数量"), c >= 0 ? lines.columns()[c].XSW : 2};
    if (ValidateDecimalText(this, info, typed, QString()))
        return false;
    if (WarnIfEmpty(this, text(lines.value(row, QStringLiteral("YPBM"))), QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return false;
    }
    // Only a batch line is spread; the others take the text as typed.
    if (text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A"))
        return TInventoryDocumentForm::lineTextEntered(row, field, value);
    bool ok = false;
    const double quantity = typed.toDouble(&ok);
    // Zero and negative quantities leave the line unchanged; the spread counts down to 0 and needs
    // a positive start. The false returned below holds after a successful spread too, because the
    // quantities are then already in the lines.
    if (ok && quantity > 0)
        spreadQuantity(row, quantity);
    return false;
}

// Example: 10 are typed and the batches offer 4 and 3. The edited line takes 4 and leaves 6, an
// inserted line takes 3 and leaves 3, and a last inserted line takes that 3 with no batch. If the
// line's own batch had 10 or more, that one line would take it all.
void TFormKC_ZZD::spreadQuantity(int row, double quantity)
{
    RowSet& lines = doc_->lines();
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    const QString own = text(lines.value(row, QStringLiteral("SCPH")));
    RowSet batches(dm_.MainConnection);
    openBatches(batches, drug);
    // The line's own batch alone when it covers the quantity.
    for (int b = 0; b < batches.count(); ++b)
        if (text(batches.value(b, QStringLiteral("SCPH"))) == own &&
            batches.value(b, QStringLiteral("KYSL")).toDouble() >= quantity) {
            // Reopening with the line's own batch narrows the set to it, so the spread below is
            // done after one line. The break is needed because the set being walked has just been
            // replaced.
            batches.Close();
            openBatches(batches, drug, own);
            break;
        }
    // Read before anything is inserted: these fields describe the medicine and are the same on
    // each new line, while batch, quantity and price are set per line.
    QVariantMap copy;
    for (const char* column : {"YPBM", "YPMC", "YPGG", "JXMC", "CDMC", "SCCJ", "JLDW", "CB", "YXQX"})
        copy.insert(QString::fromLatin1(column), lines.value(row, QString::fromLatin1(column)));
    doc_->calcEnabled = false;
    double rest = quantity;
    int target = row;
    for (int b = 0; rest != 0; ++b) {
        if (b > 0) {
            // Inserted directly below the previous part, so the parts stay together in the order
            // of the batches.
            target = doc_->InsertLine(target + 1);
            if (target < 0)
                break;
            for (auto it = copy.cbegin(); it != copy.cend(); ++it)
                lines.setValue(target, it.key(), it.value());
        }
        double price = 0;
        if (b < batches.count()) {
            // Takes what the batch has available, but no more than is still to be placed.
            lines.setValue(target, QStringLiteral("SL"), std::min(batches.value(b, QStringLiteral("KYSL")).toDouble(), rest));
            for (const char* column : {"SCPH", "RKPH"})
                lines.setValue(target, QString::fromLatin1(column), text(batches.value(b, QString::fromLatin1(column))));
            for (const char* column : {"SCRQ", "YXQZ"})
                lines.setValue(target, QString::fromLatin1(column), dateOf(batches.value(b, QString::fromLatin1(column))));
            price = batches.value(b, QStringLiteral("CBJJ")).toDouble();
        } else {
            lines.setValue(target, QStringLiteral("SL"), rest);
            for (const char* column : {"SCPH", "RKPH"})
                lines.setValue(target, QString::fromLatin1(column), QString(""));
        }
        if (price == 0 && rules_.allowNegative)
            price = purchasePrice(drug);
        lines.setValue(target, QStringLiteral("DJ"), price);
        const double sl = lines.value(target, QStringLiteral("SL")).toDouble();
        // The amount is worked out here because the automatic calculation is off during the
        // spread.
        lines.setValue(target, QStringLiteral("JE"), RoundChecked(this, 2, QStringLiteral("金额"), sl * price));
        // Rounding to the quantity's decimals lets the loop's test against 0 succeed. In floating
        // point 0.3 - 0.1 gives 0.19999999999999998, and taking 0.2 from that would not leave
        // exactly 0.
        rest = RoundChecked(nullptr, dm_.Settings.QtyDecimals, QString(), rest - sl);
    }
    doc_->calcEnabled = true;
    linesReset();
    assemblyTotals();
}

bool TFormKC_ZZD::RunCommand(int command)
{
    const bool editable = doc_->isOpen() && !doc_->approved();
    // Tested before the base is asked, and true marks the key as handled, so it deletes nothing.
    if (command == 801)
        return true;  // the assembly has no line deletion by hot key
    // 211 to 214 move the focus to header boxes, only while the document can be edited; otherwise
    // the base decides.
    if (editable && focusCommand(command, {{211, DBEdit_BM}, {212, DBEdit_PH}, {213, DBEdit_SL}, {214, DBEdit_FY}}))
        return true;
    return TInventoryDocumentForm::RunCommand(command);
}

}  // namespace inventory
