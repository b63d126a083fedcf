/*
 * Adds to the shared inventory document frame what a loss report needs: picking from stock,
 * spreading a typed quantity over batches, and a reason for each line. Typed cell text arrives in
 * lineTextEntered, which sends SL through quantityEntered to SplitQuantity and settles BSYY
 * against the BM_BSYY table; other columns go to the frame. The reason paths share LastReason,
 * which lineFieldChanged stores and the line defaults put on the next new line. Code that writes
 * several columns by hand refreshes the grid, the totals and the footers itself at the end.
 */
#include "KC_BSDForm.h"
#include "FormHelpers.h"

#include "BatchSplit.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "db/SqlText.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

namespace inventory {

namespace {

using namespace helpers;

// Gives a null for a null or unreadable date, so that the line's date column stays empty instead
// of holding an invalid date-time.
QVariant dateOf(const QVariant& v)
{
    const QDateTime t = db::toDateTime(v);
    return v.isNull() || !t.isValid() ? QVariant() : QVariant(t);
}

}  // namespace

TFormKC_BSD::TFormKC_BSD(QWidget* owner, TFormDM& dm, bool asTab)
    : TInventoryDocumentForm(owner, dm, QStringLiteral("FormKC_BSD"), LossKind(), LossPosting(),
                             [](InsuranceModule& m, QWidget* w, const RowSet& h, const RowSet& l) {
                                 // The order matters: && stops at a false from Require, so
                                 // SyncLoss is called only when that check passed. Either false
                                 // goes back to the silent save and stops it.
                                 return insurance::Require(w, kRegionalVendor, m.OffersLossSync(), QStringLiteral("同步报损单")) &&
                                        m.SyncLoss(w, h, l);
                             },
                             asTab)
{
    // The lambda reads LastReason when a line is created, not when the window is built, so each
    // new line takes the reason current at that moment. Until one has been set, this is the empty
    // string.
    doc_->kind().lineDefaults = [this](GoodsDocument& d, int row) {
        d.lines().setValue(row, QStringLiteral("BSYY"), LastReason);
    };
    BitBtn1 = new QPushButton(QStringLiteral("提取已过期药品"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setProperty("Tag", 5);
    lineBar->addWidget(BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this, [this] {
        Operation op(this, TChildForm::kOperationFailed);
        BitBtn1Click();
    });
    connect(grid_, &DataGrid::ellipsisClicked, this, [this](int, const QString& field) {
        if (field.compare(QLatin1String("BSYY"), Qt::CaseInsensitive) == 0)
            ReasonPickerClick();
    });
    start();
    const int reason = grid_->columnOf(QStringLiteral("BSYY"));
    // A negative index means the grid has no such column; the layout step is then left out, as it
    // is for a missing HWBH.
    if (reason >= 0) {
        // These two are suggestions and no limit: lineTextEntered also accepts other texts and the
        // names from BM_BSYY.
        grid_->columns()[reason].pickList = {QStringLiteral("过期"), QStringLiteral("霉变")};
        grid_->applyColumns();
        // The reason stands after the amount, before the location (the table keeps it last).
        QHeaderView* titles = grid_->view()->horizontalHeader();
        const int location = grid_->columnOf(QStringLiteral("HWBH"));
        // Positions on screen are compared, not column numbers, since the two can differ once
        // sections have moved. With HWBH at place 8 and BSYY at 14, the reason moves to 8 and the
        // location to 9; a reason already on the left stays where it is.
        if (location >= 0 && titles->visualIndex(reason) > titles->visualIndex(location))
            titles->moveSection(titles->visualIndex(reason), titles->visualIndex(location));
    }
    // A batch not in stock may be given its dates only where negative stock is allowed.
    if (dm.Settings.ALLOW_FKC)
        SetColumnsReadOnly(*grid_, QStringLiteral("SCRQ,YXQZ"), false, QColor(0, 0, 255));
}

bool TFormKC_BSD::purchasePriceForZeroCost() const { return rules_.allowNegative; }

void TFormKC_BSD::openDrugs(RowSet& drugs, const QString& code, int mode) { openStockDrugs(drugs, code, mode); }

void TFormKC_BSD::fillBatchAndPrice(int row, const RowSet& drugs, int d) { fillStockBatch(row, drugs, d); }

// An accepted picker with nothing chosen counts as no pick, so a caller that gets true has at
// least one code. The choice is limited to the stock department and the document's warehouse.
bool TFormKC_BSD::pickMedicines(QStringList& codes)
{
    StockDrugOptions o;
    o.dept = StockDept;
    o.warehouse = warehouse();
    o.priceColumn = QStringLiteral("JJ");
    o.docKind = doc_->kind().K;
    return PickStockDrug(o, codes) && !codes.isEmpty();
}

void TFormKC_BSD::quantityEntered(int row, double quantity)
{
    RowSet& lines = doc_->lines();
    // Without a medicine there are no batches to spread over. The typed quantity is dropped and
    // the cursor goes to the medicine column.
    if (WarnIfEmpty(this, text(lines.value(row, QStringLiteral("YPBM"))), QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return;
    }
    SplitQuantity(row, quantity);
}

void TFormKC_BSD::SplitQuantity(int row, double quantity)
{
    RowSet& lines = doc_->lines();
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    // Only a line with CB "A" and a quantity above zero is spread. Otherwise the quantity is
    // stored on the one line, zero and negative values included, and lineFieldChanged does the
    // follow-up work.
    if (text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A") || quantity <= 0) {
        lines.setValue(row, QStringLiteral("SL"), quantity);
        lineFieldChanged(row, QStringLiteral("SL"));
        lineUpdated(row);
        return;
    }
    RowSet rows(dm_.MainConnection);
    openBatches(rows, drug);
    QList<documents::SplitBatch> candidates;
    // The candidates must stay in the order of rows: the batch index in a share is used below as a
    // row index into rows. Sorting or filtering only one of the two would put another batch's
    // number, dates and cost on the line.
    for (int r = 0; r < rows.count(); ++r)
        candidates.append({text(rows.value(r, QStringLiteral("SCPH"))), rows.value(r, QStringLiteral("KYSL")).toDouble()});
    const double purchase = purchasePrice(drug);
    const bool negative = rules_.allowNegative;
    const auto fill = [&](const documents::BatchShare& s) {
        const int line = s.line;
        double price = purchase;
        // A negative batch index marks a share that no stock row covers; it keeps the medicine's
        // purchase price. A covered share takes the cost of its own row: 10 pieces at CBJJ 2.5
        // give DJ 2.5 and JE 25.
        if (s.batch >= 0) {
            const auto of = [&](const char* column) { return rows.value(s.batch, QString::fromLatin1(column)); };
            lines.setValue(line, QStringLiteral("SCPH"), text(of("SCPH")));
            lines.setValue(line, QStringLiteral("RKPH"), text(of("RKPH")));
            lines.setValue(line, QStringLiteral("SCRQ"), dateOf(of("SCRQ")));
            lines.setValue(line, QStringLiteral("YXQZ"), dateOf(of("YXQZ")));
            // A stock row without a location leaves the one the line already has.
            if (!text(of("HWBH")).isEmpty())
                lines.setValue(line, QStringLiteral("HWBH"), text(of("HWBH")));
            price = of("CBJJ").toDouble();
        } else if (!negative) {
            // No batch covers the rest: without negative stock the save refuses the line.
            lines.setValue(line, QStringLiteral("SCPH"), QString());
        }
        lines.setValue(line, QStringLiteral("SL"), s.quantity);
        lines.setValue(line, QStringLiteral("DJ"), price);
        lines.setValue(line, QStringLiteral("JE"), RoundAmountChecked(this, QStringLiteral("金额"), s.quantity * price));
        return s.quantity;
    };
    documents::BatchSplitRules splitRules;
    splitRules.qtyDecimals = dm_.Settings.QtyDecimals;
    documents::SplitOverBatches(*doc_, row, quantity, candidates, text(lines.value(row, QStringLiteral("SCPH"))),
                                splitRules, fill);
    // The shares can lie on more lines than the one typed into, so the whole grid is reset before
    // the sums are taken again.
    linesReset();
    recalcTotals();
    refreshFooters();
}

// SL and BSYY are dealt with here and answered with false on every path, also when the entry is
// refused; the values are stored by the methods called. Other columns get the frame's answer.
bool TFormKC_BSD::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    RowSet& lines = doc_->lines();
    const QString typed = value.toString().trimmed();
    if (field == QLatin1String("SL")) {
        const int c = lines.columnIndex(field);
        const int g = grid_->columnOf(field);
        // The check uses the grid's title for its message and the line column's XSW for the
        // decimals, with 2 when the line set has no such column.
        const NumericFieldInfo info{g >= 0 ? grid_->columns()[g].title : field, c >= 0 ? lines.columns()[c].XSW : 2};
        if (ValidateDecimalText(this, info, typed, QString()))
            return false;
        bool ok = false;
        const double quantity = typed.toDouble(&ok);
        // Text that does not parse as a number counts as 0, which SplitQuantity stores without
        // spreading.
        quantityEntered(row, ok ? quantity : 0);
        return false;
    }
    if (field == QLatin1String("BSYY")) {
        // An empty text keeps the stored reason.
        if (typed.isEmpty())
            return false;
        db::Connection& c = dm_.MainConnection;
        const db::TextCondition mc = db::MatchText(c.dialect(), db::Name("MC"), QStringLiteral("mc"), typed);
        const db::TextCondition jp = db::MatchText(c.dialect(), db::Name("JP"), QStringLiteral("jp"), typed);
        RowSet found(c);
        found.Open(QStringLiteral("select MC from BM_BSYY where BM=:bm or ") + mc.sql + QStringLiteral(" or ") + jp.sql,
                   {{QStringLiteral("bm"), typed}, {mc.param, mc.value}, {jp.param, jp.value}});
        // One hit replaces the typed code or abbreviation by the reason's name, several open the
        // picker with the typed text, and none leaves the text as a free reason. Leaving the
        // picker without a choice keeps the stored reason.
        QString reason = typed;
        if (found.count() == 1) {
            reason = text(found.value(0, QStringLiteral("MC")));
        } else if (found.count() > 1) {
            QString code, name;
            if (!PickCode(code, name, QStringLiteral("报损原因"), QStringLiteral("BM_BSYY"), typed))
                return false;
            reason = name;
        }
        setReason(row, reason);
        return false;
    }
    return TInventoryDocumentForm::lineTextEntered(row, field, value);
}

// The value has to be on the line before lineFieldChanged runs, because that method reads it back
// from there into LastReason.
void TFormKC_BSD::setReason(int row, const QString& reason)
{
    doc_->lines().setValue(row, QStringLiteral("BSYY"), reason);
    lineFieldChanged(row, QStringLiteral("BSYY"));
    lineUpdated(row);
}

void TFormKC_BSD::lineFieldChanged(int row, const QString& field)
{
    // A reason changes no figures, so the frame's handling of changed fields is left out for it.
    if (field == QLatin1String("BSYY")) {
        LastReason = text(doc_->lines().value(row, QStringLiteral("BSYY")));
        return;
    }
    TInventoryDocumentForm::lineFieldChanged(row, field);
}

void TFormKC_BSD::ReasonPickerClick()
{
    const int row = currentLine();
    if (!doc_->isOpen() || doc_->approved() || row < 0)
        return;
    QString code, name;
    if (!PickCode(code, name, QStringLiteral("报损原因"), QStringLiteral("BM_BSYY"), QString()))
        return;
    setReason(row, name);
}

void TFormKC_BSD::BitBtn1Click()
{
    if (!doc_->isOpen() || doc_->approved())
        return;
    // Text still open in a cell goes into its line first, before the current line is examined and
    // the grid is reset.
    grid_->commitEdit();
    if (!requireDepartmentAndWarehouse())
        return;
    db::Connection& c = dm_.MainConnection;
    RowSet expired(c);
    // Expired: the expiry's day before the session day (a batch expiring today is still good).
    const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
    // A stock row without an expiry date does not satisfy the comparison with the session day and
    // stays out, as does one whose medicine is not in BM_YP.
    expired.Open(QStringLiteral("select K.YPBM, K.SCPH, K.RKPH, K.SCRQ, K.YXQX, K.YXQZ, K.HWBH, K.KYSL, K.CBJJ, Y.BM, Y.TM, "
                                "Y.MC, Y.GG, Y.JXMC, Y.CDMC, Y.SCCJ, Y.PZWH, Y.JLDW, Y.JJ, Y.CB_FLAG "
                                "from KC_KCDTB K, BM_YP Y where K.YPBM=Y.BM and K.KYSL>0 and K.BMBM=:bm and K.CKBM=:ck "
                                "and K.YXQZ<:today order by K.YPBM, ") +
                     c.dialect().bytewise(QStringLiteral("K.SCPH")),
                 {{QStringLiteral("bm"), StockDept},
                  {QStringLiteral("ck"), warehouse()},
                  {QStringLiteral("today"), today}});
    if (expired.count() == 0)
        return;
    RowSet& lines = doc_->lines();
    // The columns are written one by one with their final values, so recalculation is off
    // meanwhile. The break below leaves only the loop, so calcEnabled comes back on in that case
    // too.
    doc_->calcEnabled = false;
    for (int e = 0; e < expired.count(); ++e) {
        const auto of = [&](const char* column) { return expired.value(e, QString::fromLatin1(column)); };
        int row = currentLine();
        // Only an existing line without a medicine is reused. After the first round the current
        // line is the one just filled, so the next batch gets a new one: three batches starting on
        // an empty line need two appended lines.
        if (row < 0 || row >= lines.count() || !text(lines.value(row, QStringLiteral("YPBM"))).isEmpty()) {
            row = doc_->AppendLine();
            if (row < 0)
                break;
            linesReset();
            setCurrentLine(row);
        }
        const std::pair<const char*, const char*> copies[] = {
            {"YPBM", "BM"},     {"YPTM", "TM"},     {"YPMC", "MC"},     {"YPGG", "GG"},     {"JXMC", "JXMC"},
            {"CDMC", "CDMC"},   {"SCCJ", "SCCJ"},   {"PZWH", "PZWH"},   {"JLDW", "JLDW"},   {"HWBH", "HWBH"},
            {"YXQX", "YXQX"},   {"SCPH", "SCPH"},   {"RKPH", "RKPH"},   {"CB", "CB_FLAG"}};
        for (const auto& [to, from] : copies)
            lines.setValue(row, QString::fromLatin1(to), of(from));
        lines.setValue(row, QStringLiteral("SCRQ"), dateOf(of("SCRQ")));
        lines.setValue(row, QStringLiteral("YXQZ"), dateOf(of("YXQZ")));
        const double quantity = of("KYSL").toDouble();
        // A stock row without a positive cost falls back to the medicine's purchase price: CBJJ 0
        // and JJ 12.5 with 4 pieces give DJ 12.5 and JE 50.
        const double price = of("CBJJ").toDouble() > 0 ? of("CBJJ").toDouble() : of("JJ").toDouble();
        lines.setValue(row, QStringLiteral("SL"), quantity);
        lines.setValue(row, QStringLiteral("DJ"), price);
        lines.setValue(row, QStringLiteral("JE"), RoundAmountChecked(this, QStringLiteral("金额"), quantity * price));
        lines.setValue(row, QStringLiteral("BSYY"), QStringLiteral("过期"));
    }
    // The loop writes BSYY without calling lineFieldChanged, so the last reason is set by hand;
    // the next new line then starts with it.
    LastReason = QStringLiteral("过期");
    doc_->calcEnabled = true;
    linesReset();
    setCurrentLine(0);
    recalcTotals();
    refreshFooters();
}

}  // namespace inventory
