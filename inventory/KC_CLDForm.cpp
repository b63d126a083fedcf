/*
 * Splits one package medicine into the outputs defined for it: the header holds the package with
 * its batch, quantity and cost, the lines hold the outputs. PackageEntered fills the header from a
 * stock batch and calls FillSplitLines, which builds the lines from YP_SPLIT; a changed batch goes
 * through batchChosen, a changed quantity through QuantityEntered. The header's JE is the amount
 * the lines share out, and keepTotal restores that sum after a line's price or amount changes. For
 * the till, TFormKC_CLD_POS wraps the same form in a dialog and hands back the results after
 * approval.
 */
#include "KC_CLDForm.h"
#include "FormHelpers.h"

#include "Split.h"
#include "SplitDefinitionForm.h"

#include "base/Prompter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolBar>

namespace inventory {

namespace {

using namespace helpers;

// Reads the first ten characters as year-month-day and sets midnight, so a time behind the date is
// dropped. Empty or unreadable text gives a null.
QVariant dateText(const QString& d)
{
    const QDate day = QDate::fromString(d.left(10), QStringLiteral("yyyy-MM-dd"));
    return day.isValid() ? QVariant(QDateTime(day, QTime(0, 0))) : QVariant();
}

// The frame asks for the declaration of a posting; the split's rules replace the frame's.
const InventoryPostingDecl& framePosting()
{
    // A static object, since the frame is given a reference to it that must stay valid after this
    // function has returned.
    static const InventoryPostingDecl d{QStringLiteral("CLD"), db::Name("CLD_ZB"), db::Name("CLD_MX"),
                                        documents::StockKind::SplitSource, {}, {}, QString()};
    return d;
}

}  // namespace

TFormKC_CLD::TFormKC_CLD(QWidget* owner, TFormDM& dm, bool asTab) : TFormKC_CLD(owner, dm, asTab, false) {}

TFormKC_CLD::TFormKC_CLD(QWidget* owner, TFormDM& dm, bool asTab, bool atTill)
    : TDefinedDocumentForm(owner, dm, QStringLiteral("FormKC_CLD"), SplitKind(), framePosting(), asTab),
      atTill_(atTill)
{
    // UseSplitRules puts its own function into the same defaults hook, so the frame's is copied
    // beforehand and both are then chained. The frame's run first, and the split's can overwrite
    // what they set.
    auto frameDefaults = doc_->kind().defaults;
    UseSplitRules(doc_->kind(), rules_, atTill);
    auto splitDefaults = doc_->kind().defaults;
    doc_->kind().defaults = [frameDefaults, splitDefaults](GoodsDocument& d) {
        frameDefaults(d);
        splitDefaults(d);
    };
    // The footers are the lines' sums, which the remainder rule keeps at the package's cost.
    doc_->kind().totals = [this](GoodsDocument&, int, QWidget*) { refreshFooters(); };
    // The till tells every approval's success.
    if (atTill)
        doc_->kind().postMessagesGated = false;
    sumColumns = {QStringLiteral("SL"), QStringLiteral("JE")};
    build();
    start();
    if (atTill)
        hotKeys_->setKeys(HotKeys::LoadHotKeys(dm_.MainConnection, QStringLiteral("CLD_POS")));
    // The lines are produced, never typed in or removed.
    for (const char* name : {"navInsert", "navDelete"})
        if (QAction* a = navigator->findChild<QAction*>(QString::fromLatin1(name)))
            a->setVisible(false);
    for (const char* field : {"DJ", "JE"}) {
        if (!atTill)
            break;
        const int c = grid_->columnOf(QString::fromLatin1(field));
        if (c >= 0) {
            // Changes to a grid column's description show only after applyColumns, which is called
            // once below, when the name column has its width too.
            grid_->columns()[c].visible = false;
            grid_->columns()[c].tag = 1;
        }
    }
    if (atTill) {
        const int c = grid_->columnOf(QStringLiteral("YPMC"));
        if (c >= 0)
            grid_->columns()[c].width = 160;
        grid_->applyColumns();
    }
}

void TFormKC_CLD::build()
{
    // Labels are recognised by the field they belong to. The one for 制单人 is found by its text, so
    // this depends on the wording the frame gave it.
    for (QLabel* l : findChildren<QLabel*>()) {
        if (l->buddy() == DBLookupComboboxEh_BM)
            l->setText(QStringLiteral("部    门："));
        else if (l->buddy() == DBLookupComboboxEh_CK)
            l->setText(QStringLiteral("仓    库："));
        else if (l->buddy() == DBLookupComboboxEh_JBR)
            l->setText(QStringLiteral("拆 零 人："));
        else if (l->text() == QStringLiteral("制 单 人："))
            l->setText(QStringLiteral("制单人："));
    }
    // No bar-code box, no voucher: the lines come from the definition, a split is never booked.
    QList<QWidget*> hidden{Edit_Codebar, Edit_YPMC, btDYPZ};
    if (atTill_)
        hidden << DBLookupComboboxEh_BM << Edit_BMMC << DBLookupComboboxEh_CK << Edit_CKMC << DBLookupComboboxEh_JBR
               << Edit_JBRMC << DBMemo_BZ << findChild<QLineEdit*>(QStringLiteral("Edit_ZDR"))
               << findChild<QLineEdit*>(QStringLiteral("Edit_SHR"));
    // A field's label disappears with it. The loop runs over its own list of labels, so hidden may
    // grow meanwhile.
    for (QLabel* l : findChildren<QLabel*>())
        if (hidden.contains(l->buddy()))
            hidden << l;
    for (QWidget* w : hidden)
        if (w)
            w->hide();

    btTS->setProperty("Tag", 9);
    btPH = new QPushButton(QStringLiteral("..."));
    btPH->setObjectName(QStringLiteral("btPH"));
    btPH->setProperty("Tag", 9);
    DBEdit_YXQZ->setReadOnly(true);
    addHeaderField(5, 0, QStringLiteral("拆零药品："), DBEdit_BM, 9);
    addHeaderField(5, 1, QString(), DBEdit_YPMC, 0);
    // The picker buttons sit in the label column of the pair to their right.
    header()->addWidget(btTS, 5, 4);
    addHeaderField(6, 0, QStringLiteral("规    格："), DBEdit_YPGG, 0);
    addHeaderField(6, 1, QStringLiteral("剂    型："), DBEdit_JXMC, 0);
    addHeaderField(6, 2, QStringLiteral("生产厂家："), DBEdit_SCCJ, 0);
    addHeaderField(6, 3, QStringLiteral("单    位："), DBEdit_JLDW, 0);
    addHeaderField(7, 0, QStringLiteral("生产批号："), DBEdit_PH, 0);
    header()->addWidget(btPH, 7, 2);
    addHeaderField(7, 2, QStringLiteral("有效期至："), DBEdit_YXQZ, 0);
    addHeaderField(7, 3, QStringLiteral("拆零数量："), DBEdit_SL, 9);

    tbCL = addDefinitionButton("tbCL", [this](const QString& package) { TFormYPSplit::CreateFor(this, dm_, package)->exec(); });

    // The handlers check the typed text themselves and also call showMedicine when they refuse it,
    // so the header fields can go back to what the document holds.
    whenEdited(DBEdit_BM, true, [this](const QString& typed) { PackageEntered(typed, false); });
    whenEdited(DBEdit_PH, true, [this](const QString& typed) { BatchEntered(typed); });
    whenClicked(btPH, [this] { btPHClick(); });
    whenEdited(DBEdit_SL, true, [this](const QString& typed) { QuantityEntered(typed); });
}

void TFormKC_CLD::documentLoaded(GoodsDocument::LoadResult result)
{
    TDefinedDocumentForm::documentLoaded(result);
    // A stored document that is still open for changes has its lines brought to the header's
    // amount on the first line. A newly created one is left alone, and so is an approved one,
    // whose figures are already posted.
    if (result != GoodsDocument::LoadResult::Created && doc_->isOpen() && !doc_->approved() &&
        doc_->lines().count() > 0)
        keepTotal(0);
}

void TFormKC_CLD::refreshControls()
{
    TDefinedDocumentForm::refreshControls();
    // A batch can be chosen only for a batch-costed package; otherwise the field is grey and its
    // button is off, matching the CB test in BatchEntered and btPHClick.
    const bool batch = batchCosted();
    DBEdit_PH->setStyleSheet(batch ? QString() : QStringLiteral("background: #e0e0e0"));
    btPH->setEnabled(batch);
    // Comes after the base call, so the till does not show this button whatever the base did with
    // it.
    if (atTill_)
        btDYPZ->hide();
}

QString TFormKC_CLD::pictureDepartment() const { return StockDept; }

void TFormKC_CLD::btTSClick()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    // The till has its department set and takes the warehouse from the chosen batch, so neither is
    // asked for, and the picker below is not limited to a warehouse.
    if (!atTill_ && !requireDepartmentAndWarehouse())
        return;
    StockDrugOptions options;
    options.dept = StockDept;
    if (!atTill_)
        options.warehouse = warehouse();
    options.single = QStringLiteral("1");
    QStringList codes;
    if (!PickStockDrug(options, codes) || codes.isEmpty() || codes.first().trimmed().isEmpty())
        return;
    // The picker returns a medicine code, so the lookup is exact and skips the search by
    // abbreviation and approval number.
    PackageEntered(codes.first(), true);
}

void TFormKC_CLD::PackageEntered(const QString& code, bool exact)
{
    const QString typed = code.trimmed();
    if (!doc_->isOpen() || doc_->approved() || typed.isEmpty()) {
        showMedicine();
        return;
    }
    if (!atTill_ && !requireDepartmentAndWarehouse()) {
        showMedicine();
        return;
    }
    RowSet& lines = doc_->lines();
    // The former package's lines go before the search. If nothing is found or chosen, the document
    // is left without lines, not with those of another medicine.
    lines.RemoveFrom(0);
    linesReset();
    // Without negative stock only medicines available in the warehouse are found.
    const bool negative = rules_.allowNegative;
    // With negative stock the left join also keeps medicines that have no stock row; otherwise the
    // inner join and the KYSL test drop them. The sum covers one warehouse in the back office and
    // the whole department at the till.
    QString sql = QStringLiteral("select Y.*, S.KYSL_SUM from BM_YP Y ") +
                  (negative ? QStringLiteral("left join") : QStringLiteral("inner join")) +
                  QStringLiteral(" (select YPBM, sum(KYSL) as KYSL_SUM from KC_KCDTB where BMBM=:bm");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), StockDept}};
    if (!atTill_) {
        sql += QStringLiteral(" and CKBM=:ck");
        params.append({QStringLiteral("ck"), warehouse()});
    }
    if (!negative)
        sql += QStringLiteral(" and KYSL>0");
    sql += QStringLiteral(" group by YPBM) S on S.YPBM=Y.BM where ");
    if (exact) {
        sql += QStringLiteral("Y.BM=:t");
    } else {
        // Typed text "ab" finds a medicine whose bar code or code is "ab", or whose JP or PZWH
        // contains it. The parameter p occurs only in this form of the query and so is bound only
        // here.
        sql += QStringLiteral("(Y.TM=:t or Y.BM=:t or Y.JP like :p or Y.PZWH like :p)");
        params.append({QStringLiteral("p"), QStringLiteral("%") + typed + QStringLiteral("%")});
    }
    params.append({QStringLiteral("t"), typed});
    params.append({QStringLiteral("y"), QStringLiteral("T")});
    sql += QStringLiteral(" and Y.QY_FLAG=:y order by Y.LB, Y.BM");
    RowSet drugs(dm_.MainConnection);
    drugs.Open(sql, params);
    const int d = chooseMedicine(drugs, !atTill_);
    if (d < 0) {
        refreshFooters();
        return;
    }
    // Package, batch, quantity and cost are set one after another, and recalculating on a
    // half-filled header would use the former package's values. Each way out from here has to
    // switch calcEnabled on again.
    doc_->calcEnabled = false;
    takeMedicine(drugs, d);
    const QString package = text(drugs.value(d, QStringLiteral("BM")));
    const double JJ = drugs.value(d, QStringLiteral("JJ")).toDouble();
    drugs.Close();

    // The earliest expiry first, also when negative stock is allowed.
    RowSet batches(dm_.MainConnection);
    QString batchSql = QStringLiteral("select * from KC_KCDTB where BMBM=:bm");
    QList<QPair<QString, QVariant>> batchParams{{QStringLiteral("bm"), StockDept}};
    if (!atTill_) {
        batchSql += QStringLiteral(" and CKBM=:ck");
        batchParams.append({QStringLiteral("ck"), warehouse()});
    }
    // The first sort term is false for a row without an expiry date, and false sorts before true.
    // An undated batch therefore comes before dated ones: of undated, the 9th and the 5th, the
    // undated is taken first, then the 5th. SCPH settles equal dates.
    batchSql += QStringLiteral(" and YPBM=:yp and KYSL>0 order by (YXQZ is not null), YXQZ, SCPH");
    batchParams.append({QStringLiteral("yp"), package});
    batches.Open(batchSql, batchParams);
    // Where negative stock is allowed, the search can find a medicine without available stock. The
    // split still stops here, since it takes its batch and cost from a stock row.
    if (batches.count() == 0) {
        doc_->calcEnabled = true;
        MsgBox(this, QStringLiteral("该药品可用库存数量为零！"), kHint, mb::IconWarning);
        showMedicine();
        refreshControls();
        if (atTill_)
            DBEdit_BM->setFocus();
        refreshFooters();
        return;
    }
    doc_->setHeaderValue(QStringLiteral("SCPH"), text(batches.value(0, QStringLiteral("SCPH"))));
    doc_->setHeaderValue(QStringLiteral("RKPH"), text(batches.value(0, QStringLiteral("RKPH"))));
    doc_->setHeaderValue(QStringLiteral("SCRQ"), dateOf(batches.value(0, QStringLiteral("SCRQ"))));
    doc_->setHeaderValue(QStringLiteral("YXQZ"), dateOf(batches.value(0, QStringLiteral("YXQZ"))));
    if (atTill_) {
        // The batch's row says where the split happens.
        doc_->setHeaderValue(QStringLiteral("CKBM"), text(batches.value(0, QStringLiteral("CKBM"))));
        doc_->setHeaderValue(QStringLiteral("CKMC"), text(batches.value(0, QStringLiteral("CKMC"))));
    }
    double cost = batches.value(0, QStringLiteral("CBJJ")).toDouble();
    // A batch without a cost takes the purchase price only under negative stock: CBJJ 0 and JJ 30
    // give a cost of 30 there, and 0 otherwise.
    if (cost == 0 && negative)
        cost = JJ;
    // With a quantity of 1 the amount equals the price. All three must be set before
    // FillSplitLines, which reads SL and JE from the header.
    doc_->setHeaderValue(QStringLiteral("SL"), 1);
    doc_->setHeaderValue(QStringLiteral("DJ"), cost);
    doc_->setHeaderValue(QStringLiteral("JE"), cost);
    doc_->calcEnabled = true;
    FillSplitLines();
    showMedicine();
    refreshControls();
}

void TFormKC_CLD::BatchEntered(const QString& typed)
{
    const QString batch = typed.trimmed();
    if (!doc_->isOpen() || doc_->approved() || text(doc_->headerValue(QStringLiteral("CB"))) != QLatin1String("A")) {
        showMedicine();
        return;
    }
    // With no current line the first one is examined. The test then tells whether a package has
    // been filled into the lines at all.
    const int row = std::max(0, currentLine());
    if (WarnIfEmpty(this, text(doc_->lines().value(row, QStringLiteral("YPBM"))), QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        showMedicine();
        return;
    }
    const QString package = text(doc_->headerValue(QStringLiteral("YPBM")));
    RowSet found(dm_.MainConnection);
    QString sql = QStringLiteral("select * from KC_KCDTB where BMBM=:bm");
    QList<QPair<QString, QVariant>> params{{QStringLiteral("bm"), StockDept}};
    if (!atTill_) {
        sql += QStringLiteral(" and CKBM=:ck");
        params.append({QStringLiteral("ck"), warehouse()});
    }
    // The same batch number may stand in several stock rows. The first by warehouse and receipt
    // batch is used, so the choice does not depend on the order in which the database returns
    // them.
    sql += QStringLiteral(" and YPBM=:yp and SCPH=:ph order by CKBM, RKPH");
    params.append({QStringLiteral("yp"), package});
    params.append({QStringLiteral("ph"), batch});
    found.Open(sql, params);
    const bool has = found.count() > 0;
    // Returns a null for each column when no row was found. An unknown batch number thus stays as
    // typed, but its receipt batch and dates are emptied, so those of the former batch do not
    // remain.
    const auto of = [&](const char* column) { return has ? found.value(0, QString::fromLatin1(column)) : QVariant(); };
    doc_->calcEnabled = false;
    doc_->setHeaderValue(QStringLiteral("SCPH"), batch);
    doc_->setHeaderValue(QStringLiteral("RKPH"), text(of("RKPH")));
    doc_->setHeaderValue(QStringLiteral("SCRQ"), dateOf(of("SCRQ")));
    doc_->setHeaderValue(QStringLiteral("YXQZ"), dateOf(of("YXQZ")));
    // A batch no row of the department has keeps the warehouse: a split must post somewhere.
    if (atTill_ && has) {
        doc_->setHeaderValue(QStringLiteral("CKBM"), text(of("CKBM")));
        doc_->setHeaderValue(QStringLiteral("CKMC"), text(of("CKMC")));
    }
    double cost = of("CBJJ").toDouble();
    // An unknown batch, whose missing cost reads as 0, is priced like a batch stored with cost 0:
    // at the medicine's purchase price.
    if (cost == 0)
        cost = purchasePrice(package);
    doc_->calcEnabled = true;
    batchChosen(cost);
}

void TFormKC_CLD::btPHClick()
{
    if (!doc_->isOpen() || doc_->approved() || text(doc_->headerValue(QStringLiteral("CB"))) != QLatin1String("A"))
        return;
    const int row = std::max(0, currentLine());
    if (WarnIfEmpty(this, text(doc_->lines().value(row, QStringLiteral("YPBM"))), QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return;
    }
    BatchChoice choice;
    // In the back office the choice starts from the document's warehouse. At the till it starts
    // empty, and the warehouse of the picked batch is written to the header afterwards.
    if (!atTill_) {
        choice.CKBM = warehouse();
        choice.CKMC = text(doc_->headerValue(QStringLiteral("CKMC")));
    }
    if (!PickBatch(choice, StockDept, text(doc_->headerValue(QStringLiteral("YPBM"))), doc_->kind().K,
                   QDateTime(DateRQ->date(), QTime(0, 0)), true))
        return;
    doc_->calcEnabled = false;
    doc_->setHeaderValue(QStringLiteral("SCPH"), choice.SCPH.trimmed());
    doc_->setHeaderValue(QStringLiteral("RKPH"), choice.RKPH.trimmed());
    doc_->setHeaderValue(QStringLiteral("SCRQ"), dateText(choice.SCRQ));
    doc_->setHeaderValue(QStringLiteral("YXQZ"), dateText(choice.YXQZ));
    if (atTill_ && !choice.CKBM.trimmed().isEmpty()) {
        doc_->setHeaderValue(QStringLiteral("CKBM"), choice.CKBM.trimmed());
        doc_->setHeaderValue(QStringLiteral("CKMC"), choice.CKMC.trimmed());
    }
    doc_->calcEnabled = true;
    batchChosen(choice.CBJJ);
}

// Common end of typing and picking a batch. The header already holds the batch fields, because the
// lines rebuilt here copy them.
void TFormKC_CLD::batchChosen(double cost)
{
    doc_->setHeaderValue(QStringLiteral("DJ"), cost);
    // The amount is rounded to two decimals: 3 packages at 4.333 make 12.999, stored as 13.00. The
    // lines are then shared out from this rounded amount.
    doc_->setHeaderValue(QStringLiteral("JE"), RoundChecked(this, 2, QStringLiteral("拆零金额"),
                                                            doc_->headerValue(QStringLiteral("SL")).toDouble() * cost));
    FillSplitLines();
    showMedicine();
}

void TFormKC_CLD::QuantityEntered(const QString& typed)
{
    if (!doc_->isOpen() || doc_->approved()) {
        showMedicine();
        return;
    }
    const NumericFieldInfo info{QStringLiteral("拆零数量"), dm_.Settings.QtyDecimals};
    if (ValidateDecimalText(this, info, typed.trimmed(), QStringLiteral("拆零数量"))) {
        showMedicine();
        return;
    }
    // Rounding comes before the test, so a quantity that rounds to zero is refused like a typed
    // zero.
    const double quantity = RoundChecked(nullptr, dm_.Settings.QtyDecimals, QString(), typed.trimmed().toDouble());
    // Written as a negation so that a value that is not a number is refused too; a test for "zero
    // or less" would let it pass.
    if (!(quantity > 0)) {
        MsgBox(this, QStringLiteral("拆零数量必须大于零！"), kHint, mb::IconWarning);
        showMedicine();
        return;
    }
    doc_->setHeaderValue(QStringLiteral("SL"), quantity);
    if (doc_->calcEnabled) {
        doc_->calcEnabled = false;
        const double cost = RoundChecked(this, 2, QStringLiteral("拆零金额"),
                                         quantity * doc_->headerValue(QStringLiteral("DJ")).toDouble());
        doc_->setHeaderValue(QStringLiteral("JE"), cost);
        RowSet& lines = doc_->lines();
        QList<SplitOutput> outputs;
        // The factors come from the lines themselves, not from YP_SPLIT. A changed quantity
        // therefore keeps the proportions the document was filled with, even if the definition has
        // changed since.
        for (int r = 0; r < lines.count(); ++r)
            outputs.append({lines.value(r, QStringLiteral("SPLIT_NUM")).toDouble(),
                            lines.value(r, QStringLiteral("CBBL")).toDouble()});
        SplitLineAmounts(outputs, quantity, cost, dm_.Settings.QtyDecimals, dm_.Settings.PriceDecimals);
        // The outputs were collected in line order, so the same index leads back to the line each
        // result belongs to.
        for (int r = 0; r < lines.count(); ++r) {
            lines.setValue(r, QStringLiteral("SL"), outputs[r].SL);
            lines.setValue(r, QStringLiteral("JE"), outputs[r].JE);
            lines.setValue(r, QStringLiteral("DJ"), outputs[r].DJ);
        }
        doc_->calcEnabled = true;
        linesReset();
        if (lines.count() > 0)
            setCurrentLine(0);
    }
    showMedicine();
    refreshFooters();
}

// Rebuilds the lines from the definition, using the package, batch, quantity and amount in the
// header. Those have to be complete before the call, and edits made to the former lines are lost.
void TFormKC_CLD::FillSplitLines()
{
    const QString package = text(doc_->headerValue(QStringLiteral("YPBM")));
    // The definition in its key order: the first output is the one the till hands back.
    RowSet definition(dm_.MainConnection);
    definition.Open(QStringLiteral("select * from YP_SPLIT where YPBM=:bm order by SPLIT_YPBM"),
                    {{QStringLiteral("bm"), package}});
    // Leaves before anything is changed when the package has no definition: lines and flags stay
    // as they were.
    if (definition.count() == 0) {
        MsgBox(this, QStringLiteral("该药品无拆零信息！"), kHint, mb::IconWarning);
        if (atTill_)
            DBEdit_BM->setFocus();
        refreshFooters();
        return;
    }
    RowSet& lines = doc_->lines();
    const double quantity = doc_->headerValue(QStringLiteral("SL")).toDouble();
    const double cost = doc_->headerValue(QStringLiteral("JE")).toDouble();
    QList<SplitOutput> outputs;
    for (int r = 0; r < definition.count(); ++r)
        outputs.append({definition.value(r, QStringLiteral("SPLIT_NUM")).toDouble(),
                        definition.value(r, QStringLiteral("CBBL")).toDouble()});
    // Works out quantity, amount and price for all outputs together, because they share one cost.
    // It runs before the old lines are removed and fills the list in the definition's order.
    SplitLineAmounts(outputs, quantity, cost, dm_.Settings.QtyDecimals, dm_.Settings.PriceDecimals);
    doc_->calcEnabled = false;
    fillingLines_ = true;
    lines.RemoveFrom(0);
    for (int r = 0; r < definition.count(); ++r) {
        const int row = doc_->AppendLine();
        // A refused append ends the loop and not the method, so fillingLines_ and calcEnabled are
        // still reset below.
        if (row < 0)
            break;
        const QString output = text(definition.value(r, QStringLiteral("SPLIT_YPBM")));
        lines.setValue(row, QStringLiteral("YPBM"), output);
        // SPLIT_NUM and CBBL are kept on the line because QuantityEntered works from them later.
        for (const char* column : {"YPMC", "YPGG", "JXMC", "CDMC", "SCCJ", "JLDW", "SPLIT_NUM", "CBBL"})
            lines.setValue(row, QString::fromLatin1(column), definition.value(r, QString::fromLatin1(column)));
        lines.setValue(row, QStringLiteral("SL"), outputs[r].SL);
        lines.setValue(row, QStringLiteral("JE"), outputs[r].JE);
        lines.setValue(row, QStringLiteral("DJ"), outputs[r].DJ);
        // Cost flag, location, YXQX and bar code are read from the output's own medicine record.
        // An output without such a record leaves these columns unset.
        db::Query m(dm_.MainConnection, QStringLiteral("select CB_FLAG, HWBH, YXQX, TM from BM_YP where BM=:bm"));
        m.bind(QStringLiteral("bm"), output).exec();
        if (m.next()) {
            lines.setValue(row, QStringLiteral("CB"), m.value(0));
            lines.setValue(row, QStringLiteral("HWBH"), m.value(1));
            lines.setValue(row, QStringLiteral("YXQX"), m.value(2));
            lines.setValue(row, QStringLiteral("YPTM"), m.value(3));
        }
        // The outputs inherit batch, receipt batch and dates from the package, so they can still
        // be traced to the batch they came from.
        for (const char* column : {"SCPH", "RKPH", "SCRQ", "YXQZ"})
            lines.setValue(row, QString::fromLatin1(column), doc_->headerValue(QString::fromLatin1(column)));
    }
    fillingLines_ = false;
    doc_->calcEnabled = true;
    linesReset();
    if (lines.count() > 0)
        setCurrentLine(0);
    refreshFooters();
}

// Settles the difference between the lines and the header's JE on one line: only the amount of the
// current line is written back, the others keep theirs.
void TFormKC_CLD::keepTotal(int current)
{
    // Does nothing while another method is filling in values; otherwise a half-written set of
    // lines would be adjusted to the total.
    if (!doc_->calcEnabled)
        return;
    RowSet& lines = doc_->lines();
    if (current < 0 || current >= lines.count())
        return;
    QList<SplitOutput> outputs;
    // Only the amounts matter here, so the other four members of each output are given as 0.
    for (int r = 0; r < lines.count(); ++r)
        outputs.append({0, 0, 0, 0, lines.value(r, QStringLiteral("JE")).toDouble()});
    KeepSplitTotal(outputs, doc_->headerValue(QStringLiteral("JE")).toDouble(), current);
    if (outputs[current].JE != lines.value(current, QStringLiteral("JE")).toDouble()) {
        // Recalculation is off around the write because a changed JE leads back here through
        // lineFieldChanged.
        doc_->calcEnabled = false;
        lines.setValue(current, QStringLiteral("JE"), outputs[current].JE);
        doc_->calcEnabled = true;
    }
    refreshFooters();
}

bool TFormKC_CLD::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    if (field == QLatin1String("HWBH"))
        return true;
    // Calls TGoodsDocumentForm directly, so the overrides of the classes in between do not run.
    // Only the location is accepted at once.
    return TGoodsDocumentForm::lineTextEntered(row, field, value);
}

void TFormKC_CLD::lineFieldChanged(int row, const QString& field)
{
    // A new price first gives SL times DJ, rounded to two decimals; keepTotal then has the last
    // word and may replace that amount so that the sum still matches the header.
    if (field == QLatin1String("DJ") && doc_->calcEnabled) {
        RowSet& lines = doc_->lines();
        doc_->calcEnabled = false;
        lines.setValue(row, QStringLiteral("JE"),
                       RoundChecked(this, 2, QStringLiteral("金额"),
                                    lines.value(row, QStringLiteral("SL")).toDouble() *
                                        lines.value(row, QStringLiteral("DJ")).toDouble()));
        doc_->calcEnabled = true;
        keepTotal(row);
    } else if (field == QLatin1String("JE")) {
        keepTotal(row);
    }
}

// No line can be removed, as one output fewer would leave part of the package's cost without a
// line.
bool TFormKC_CLD::lineRemovable(int) { return false; }

// This and the next two overrides close the frame's ways of entering medicines line by line; the
// lines come from FillSplitLines.
void TFormKC_CLD::openDrugs(RowSet&, const QString&, int) {}

void TFormKC_CLD::fillBatchAndPrice(int, const RowSet&, int) {}

bool TFormKC_CLD::pickMedicines(QStringList&) { return false; }

// Returning true marks a command as dealt with, even where nothing was done. Those that break out
// of the switch are tried as a jump to a header field and then go to the base.
bool TFormKC_CLD::RunCommand(int command)
{
    const bool open = doc_->isOpen();
    const bool editable = open && !doc_->approved();
    switch (command) {
    case 404:
        // The picture changes nothing, so an open document is enough; the pickers below also need
        // it to be unapproved.
        if (open)
            ShowDrugPicture(this, text(doc_->headerValue(QStringLiteral("YPBM"))), StockDept);
        return true;
    case 402:
        if (editable) {
            DBEdit_BM->setFocus();
            btTSClick();
        }
        return true;
    case 403:
        if (editable) {
            DBEdit_PH->setFocus();
            btPHClick();
        }
        return true;
    case 301:
    case 361:
    case 801:
        return true;  // no bar-code box, no line entry, no line deletion
    case 111:
    case 161:
    case 352:
        // At the till these three commands are swallowed; in the back office they go on to the
        // base.
        if (atTill_)
            return true;
        break;
    default:
        break;
    }
    if (editable && focusCommand(command, {{201, DBEdit_BM}, {202, DBEdit_PH}, {203, DBEdit_SL}}))
        return true;
    return TInventoryDocumentForm::RunCommand(command);
}

// ---------------------------------------------------------------------------------------------

TFormKC_CLD_POS::TFormKC_CLD_POS(QWidget* owner, TFormKC_CLD* form)
    : TGoodsDocumentDialog(owner, form, QSize(787, 366)), form_(form)
{
    setWindowTitle(QStringLiteral("拆零单"));
}

namespace {

// The till's form: the back office's split with the sale's stock department fixed.
class TillSplitForm : public TFormKC_CLD {
public:
    TillSplitForm(TFormDM& dm) : TFormKC_CLD(nullptr, dm, false, true) {}
    std::function<void()> approved;

protected:
    void approvalChanged(bool isApproved) override
    {
        // The base finishes its own work first, because the callback closes the dialog. Taking an
        // approval back does not call it.
        TFormKC_CLD::approvalChanged(isApproved);
        if (isApproved && approved)
            approved();
    }
};

}  // namespace

// Prepares the dialog completely and returns it without running it. Hooks come first, then the new
// document, then the package, as each step uses what the one before has set.
TFormKC_CLD_POS* TFormKC_CLD_POS::CreateFor(QWidget* owner, TFormDM& dm, const QString& saleDept,
                                            const QString& packageCode)
{
    auto* form = new TillSplitForm(dm);
    auto* d = new TFormKC_CLD_POS(owner, form);
    QString stockDept = saleDept.trimmed();
    if (!stockDept.isEmpty()) {
        // A section's stock lies in its parent department. An empty answer keeps the department
        // that was passed in.
        const QString parent = StockDepartmentOf(dm.MainConnection, stockDept);
        if (!parent.isEmpty())
            stockDept = parent;
    }
    d->StockDept = stockDept;
    const QString name = GetNameByCode(dm.MainConnection, QStringLiteral("BM_BM"), stockDept);
    // The hook copied here already chains the frame's and the split's defaults. The till's
    // department and operator are written last and so win. Department and name are captured by
    // value because the hook outlives this call.
    auto frameDefaults = form->document().kind().defaults;
    form->document().kind().defaults = [frameDefaults, stockDept, name, &dm](GoodsDocument& doc) {
        frameDefaults(doc);
        doc.setHeaderValue(QStringLiteral("BMBM"), stockDept);
        doc.setHeaderValue(QStringLiteral("BMMC"), name);
        doc.setHeaderValue(QStringLiteral("JBRBM"), dm.OperatorCode);
        doc.setHeaderValue(QStringLiteral("JBRMC"), dm.OperatorName);
    };
    // The results only once the approval has committed: a failed one leaves the sale as it was.
    form->approved = [d, form] {
        GoodsDocument& doc = form->document();
        d->SourceYPBM = text(doc.headerValue(QStringLiteral("YPBM")));
        // The first line is the first output in the definition's key order. Without lines,
        // SplitYPBM and SplitBatch are not set.
        if (doc.lines().count() > 0) {
            d->SplitYPBM = text(doc.lines().value(0, QStringLiteral("YPBM")));
            d->SplitBatch = text(doc.lines().value(0, QStringLiteral("SCPH")));
        }
        d->accept();
    };
    // Starts the new document only now, so that it is created with the till's defaults.
    form->tbADDClick();
    if (form->document().isOpen() && !packageCode.trimmed().isEmpty()) {
        // The focus is set before the package is entered: if that fails for want of stock or a
        // definition, PackageEntered moves the focus to the medicine field, and this line would
        // undo it if it came later.
        form->btOK->setFocus();
        form->PackageEntered(packageCode, true);
    }
    return d;
}

void TFormKC_CLD_POS::keyPressEvent(QKeyEvent* event)
{
    // Escape ends the dialog as rejected and is not passed on to the base.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TGoodsDocumentDialog::keyPressEvent(event);
}

}  // namespace inventory
