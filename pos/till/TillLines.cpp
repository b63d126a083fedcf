// The till sale's lines: the field rules that differ from the back office's note (a discount only
// where the medicine allows one, the batch input and picker, the line's trace codes), the new
// line's defaults, the delete right, and the totals with their promotion and purchase-limit hooks.
#include "XS_XSD_POSForm.h"

#include "SalesBatchAllocation.h"
#include "TillChecks.h"
#include "TillPromotions.h"

#include "base/Prompter.h"
#include "db/DateTimeUtils.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "docs/Rounding.h"
#include "lists/Pickers.h"
#include "session/DMForm.h"
#include "ui/BLL_2.h"
#include "ui/DataGrid.h"

#include <QDateEdit>

#include <utility>

namespace till {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

bool flag(const QVariant& v) { return text(v).startsWith(u'T', Qt::CaseInsensitive); }

const QString kHint = QStringLiteral("提示：");

void put(RowSet& lines, int row, const QString& column, const QVariant& value)
{
    if (lines.columnIndex(column) >= 0)
        lines.setValue(row, column, value);
}

// A date as the batch picker hands it (the stock table's text): empty or unreadable is none.
QVariant pickedDate(const QString& value)
{
    const auto d = DateTimeUtils::ParseDateTimeText(value);
    return d ? QVariant(*d) : QVariant();
}

}  // namespace

void TTillSaleFrame::setUpLines()
{
    // Every new line passes the outbound review; the till has no reviewer.
    doc_->kind().lineDefaults = [this](GoodsDocument& d, int row) {
        for (const char* c : {"BZQK", "ZLZK", "FHJL"})
            put(d.lines(), row, QString::fromLatin1(c), QStringLiteral("合格"));
        const QDate today = dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate();
        put(d.lines(), row, QStringLiteral("FHRQ"), QDateTime(today, QTime(0, 0)));
    };
    // A line's own edit (a field handler, an entry, a split) runs the promotions; any other run
    // (a deletion, the customer's repricing, a warehouse's cost) only sums.
    doc_->kind().totals = [this](GoodsDocument&, int editedLine, QWidget*) {
        sumTotals(editedLine >= 0 ? 0 : 1, editedLine);
    };
    // The customer's repricing runs every line's gift promotion.
    if (customer())
        customer()->applyGifts = [this](int row) { ApplyGiftPromotion(row); };
}

PromotionContext TTillSaleFrame::promotionContext()
{
    PromotionContext c(dm_);
    c.schemes = &SQL_BM_ZPCX;
    c.stockDept = StockDept;
    c.deptWarehouse = DefaultWarehouse;
    c.deptWarehouseName = DefaultWarehouseName;
    c.priceColumn = PriceField;
    c.member = customer() && customer()->member;
    c.doses = Doses;
    // The whole-sale discount: one typed into ZDZK (406), else the customer's (member pricing).
    const QVariant zdzk = doc_->header().columnIndex(QStringLiteral("ZDZK")) >= 0 ? doc_->headerValue(QStringLiteral("ZDZK"))
                                                                                  : QVariant();
    c.levelDiscount = zdzk.isNull() || zdzk.toDouble() == 100 ? state().wholeSaleDiscount : zdzk.toDouble();
    c.prescriptionRatio = PrescriptionBL;
    c.lastPrice = lastPriceChosen();
    c.date = DateRQ->date();
    c.owner = this;
    return c;
}

void TTillSaleFrame::showPromotedLines(int linesBefore, int current)
{
    QAbstractItemModel* model = grid_->view()->model();
    const int column = std::max(0, grid_->view()->currentIndex().column());
    if (doc_->lines().count() != linesBefore) {
        linesReset();
        if (current >= 0 && current < doc_->lines().count())
            grid_->view()->setCurrentIndex(model->index(current, column));
    } else if (model->rowCount() > 0) {
        // Every line may have been written; a range is no field edit.
        Q_EMIT model->dataChanged(model->index(0, 0), model->index(model->rowCount() - 1, model->columnCount() - 1));
    }
}

void TTillSaleFrame::ApplyGiftPromotion(int row)
{
    const int before = doc_->lines().count();
    showPromotedLines(before, till::ApplyGiftPromotion(promotionContext(), *doc_, row));
}

void TTillSaleFrame::ApplySpendReduction() { till::ApplySpendReduction(promotionContext(), *doc_); }

void TTillSaleFrame::AddBundle(int row)
{
    const int before = doc_->lines().count();
    showPromotedLines(before, till::AddBundle(promotionContext(), *doc_, row));
}

void TTillSaleFrame::removeGiftLines(const QVariantMap& removedLine)
{
    const int before = doc_->lines().count();
    showPromotedLines(before, RemoveGiftLinesOf(*doc_, removedLine, currentLine()));
}

bool TTillSaleFrame::CheckPurchaseLimit(int row)
{
    return till::CheckPurchaseLimit(*doc_, row, state().member, this);
}

void TTillSaleFrame::sumTotals(int mode, int row)
{
    // A promotion that adds or changes lines runs the totals itself: this run sums them after it.
    if (summing_ || !doc_->isOpen())
        return;
    summing_ = true;
    if (mode == 0) {
        // A gift or component line inserted before the edited line moves it down.
        RowSet& lines = doc_->lines();
        const quint64 edited = row >= 0 && row < lines.count() ? lines.rowSerial(row) : 0;
        const auto follow = [&] {
            for (int r = 0; edited && r < lines.count(); ++r)
                if (lines.rowSerial(r) == edited)
                    row = r;
        };
        ApplyGiftPromotion(row);
        follow();
        ApplySpendReduction();
        AddBundle(row);
        follow();
        if (!CheckPurchaseLimit(row)) {
            summing_ = false;
            return;
        }
    }
    // 序号 follows the lines as shown: a new line goes in before the current one and a deletion
    // leaves a gap.
    if (NumberLinesAsShown(doc_->lines())) {
        const int nb = doc_->lines().columnIndex(QStringLiteral("NB"));
        if (QAbstractItemModel* m = grid_->view()->model(); m && nb >= 0 && m->rowCount() > 0)
            Q_EMIT m->dataChanged(m->index(0, nb), m->index(m->rowCount() - 1, nb));
    }
    Totals = SumTillLines(*doc_, dm_.Settings.PointsDecimals, this);
    // The settlement check reads the points of this run.
    sales::SalesSums& s = rules().sums;
    s = {};
    s.SL = Totals.SL;
    s.JS = Totals.JS;
    s.SS = Totals.SS;
    s.JE = Totals.JE;
    s.SE = Totals.SE;
    s.HJ = Totals.HJ;
    s.ZKJE = Totals.ZKJE;
    s.XSCB = Totals.XSCB;
    s.XSML = Totals.XSML;
    s.YHE = Totals.YHJE;
    s.nonDiscountAmount = Totals.nonDiscountAmount;
    s.pointsBaseAmount = Totals.pointsBaseAmount;
    s.rulePoints = Totals.rulePoints;
    summing_ = false;
    if (!allocating)
        totalChanged();
    // The line's price with its tax is known only now.
    showLineName();
}

void TTillSaleFrame::RecalcTotals(int mode)
{
    sumTotals(mode == 0 ? 0 : 1, currentLine());
    refreshFooters();
}

void TTillSaleFrame::refreshFooters()
{
    const QMap<QString, QString> footers = TillFooters(Totals, dm_.Settings.QtyDecimals);
    for (auto f = footers.begin(); f != footers.end(); ++f)
        if (const int g = grid_->columnOf(f.key()); g >= 0)
            grid_->columns()[g].footer = f.value();
    grid_->refreshFooter();
}

bool TTillSaleFrame::lineTextEntered(int row, const QString& field, const QVariant& value)
{
    RowSet& lines = doc_->lines();
    if (field == QLatin1String("ZK")) {
        const int c = lines.columnIndex(field);
        const NumericFieldInfo info{QStringLiteral("折扣(%)"), c < 0 ? 2 : lines.columns()[c].XSW};
        if (ValidateDecimalText(this, info, value.toString().trimmed(), QString()))
            return false;
        if (!flag(lines.value(row, QStringLiteral("DZ")))) {
            MsgBox(this, QStringLiteral("该药品不允许打折！"), kHint, mb::IconWarning);
            return false;
        }
        return true;
    }
    if (field == QLatin1String("SCPH")) {
        BatchTyped(row, value.toString().trimmed());
        return false;
    }
    return TSalesDocumentForm::lineTextEntered(row, field, value);
}

void TTillSaleFrame::BatchTyped(int row, const QString& typed)
{
    if (!doc_->isOpen() || doc_->approved() || row < 0 || row >= doc_->lines().count())
        return;
    RowSet& lines = doc_->lines();
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    if (WarnIfEmpty(this, drug, QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return;
    }
    if (text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A"))
        return;
    const QDateTime now = dm_.GetServerNow();
    const sales::TypedBatch t = sales::LookUpTypedBatch(dm_.MainConnection, QStringLiteral("XSD"), StockDept, drug, typed,
                                                        now.isValid() ? now.date() : QDate::currentDate());
    if (!t.refusal.isEmpty()) {
        MsgBox(this, t.refusal, kHint, mb::IconWarning);
        return;
    }
    // The till costs a batch without a cost of its own (or not in stock) at the purchase price.
    double cost = t.found ? t.row.CBJJ : 0;
    if (cost == 0)
        cost = GetDrugFieldValue(dm_, QStringLiteral("JJ"), drug);
    put(lines, row, QStringLiteral("SCPH"), t.code);
    put(lines, row, QStringLiteral("RKPH"), t.found ? QVariant(t.row.RKPH) : QVariant(QString()));
    put(lines, row, QStringLiteral("SCRQ"), t.found ? t.row.SCRQ : QVariant());
    put(lines, row, QStringLiteral("YXQZ"), t.found ? t.row.YXQZ : QVariant());
    put(lines, row, QStringLiteral("CBJJ"), cost);
    if (t.found)
        batchWarehouse(row, t.row.CKBM, t.row.CKMC, t.row.HWBH);
    lineUpdated(row);
    CalcTotal(row);
}

void TTillSaleFrame::batchWarehouse(int row, const QString& code, const QString& name, const QString& location)
{
    // The batch brings its warehouse and cost: the warehouse's own handlers (location, cost) stay
    // out; it still becomes the last one used.
    RowSet& lines = doc_->lines();
    const bool calc = std::exchange(doc_->calcEnabled, false);
    put(lines, row, QStringLiteral("CKBM"), code);
    put(lines, row, QStringLiteral("CKMC"), name);
    lineFieldChanged(row, QStringLiteral("CKMC"));
    if (!location.isEmpty())
        put(lines, row, QStringLiteral("HWBH"), location);
    doc_->calcEnabled = calc;
}

void TTillSaleFrame::pickBatch()
{
    const int row = currentLine();
    if (!doc_->isOpen() || doc_->approved() || row < 0)
        return;
    RowSet& lines = doc_->lines();
    const QString drug = text(lines.value(row, QStringLiteral("YPBM")));
    if (WarnIfEmpty(this, drug, QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return;
    }
    if (text(lines.value(row, QStringLiteral("CB"))) != QLatin1String("A"))
        return;
    BatchChoice b;
    if (!PickBatch(b, StockDept, drug, QStringLiteral("XSD_POS"), QDateTime(DateRQ->date(), QTime(0, 0)),
                   !state_.denied.seeStock))
        return;
    put(lines, row, QStringLiteral("SCPH"), b.SCPH);
    put(lines, row, QStringLiteral("RKPH"), b.RKPH);
    put(lines, row, QStringLiteral("SCRQ"), pickedDate(b.SCRQ));
    put(lines, row, QStringLiteral("YXQZ"), pickedDate(b.YXQZ));
    // As a typed batch: one without a cost of its own at the purchase price.
    put(lines, row, QStringLiteral("CBJJ"), b.CBJJ != 0 ? b.CBJJ : GetDrugFieldValue(dm_, QStringLiteral("JJ"), drug));
    batchWarehouse(row, b.CKBM, b.CKMC, b.HWBH);
    lineUpdated(row);
    CalcTotal(row);
}

void TTillSaleFrame::enterTraceCodes()
{
    const int row = currentLine();
    if (!doc_->isOpen() || row < 0)
        return;
    RowSet& lines = doc_->lines();
    if (WarnIfEmpty(this, text(lines.value(row, QStringLiteral("YPBM"))), QStringLiteral("药品编码"))) {
        setCurrentLine(row, QStringLiteral("YPBM"));
        return;
    }
    if (text(lines.value(row, QStringLiteral("CB"))) == QLatin1String("A") &&
        WarnIf(this, text(lines.value(row, QStringLiteral("SCPH"))).isEmpty(), QStringLiteral("请先输入[生产批号]！"))) {
        setCurrentLine(row, QStringLiteral("SCPH"));
        return;
    }
    // The window splits the codes of a line sold by the piece; a line without the mark is not
    // split, and still gets the sale's window rather than the incoming one.
    const QString split = text(lines.value(row, QStringLiteral("CL")));
    enterLineTraceCodes(row, doc_->side(doc_->sideCount() - 1), QString(), split.isEmpty() ? QStringLiteral("F") : split);
}

bool TTillSaleFrame::lineRemovable(int row)
{
    if (!doc_->isOpen() || doc_->approved())
        return false;
    return !(state_.denied.deleteLine && !text(doc_->lines().value(row, QStringLiteral("YPBM"))).isEmpty());
}

}  // namespace till
