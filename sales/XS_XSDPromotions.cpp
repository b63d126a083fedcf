// The delivery note's promotions: the department's schemes and store-wide day, and the shared
// promotion routines run with the note's state (new lines after the last one).
#include "XS_XSDForm.h"

#include "SalesPromotions.h"

#include "db/Db.h"
#include "db/RowSet.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QDateEdit>
#include <QTableView>

#include <algorithm>

namespace sales {

namespace {

QString text(const QVariant& v) { return v.isNull() ? QString() : v.toString().trimmed(); }

// Finds where a line stands now by its serial, because row numbers shift whenever a promotion adds
// or removes lines. Serial 0 stands for "no line" and gives -1, as does a serial that is no longer
// in the note.
int rowOfSerial(const RowSet& lines, quint64 serial)
{
    for (int r = 0; serial && r < lines.count(); ++r)
        if (lines.rowSerial(r) == serial)
            return r;
    return -1;
}

}  // namespace

// Hooks the promotions into the shared line rules and the customer's repricing. The lambdas hold
// this window and read its state when they run, not now. customer() must already exist here, and
// departmentFollowed() does nothing until SQL_BM_ZPCX has been made.
void TFormXS_XSD::usePromotions()
{
    SQL_BM_ZPCX = std::make_unique<RowSet>(dm_.MainConnection);
    rules().storePointsMultiple = [this] { return PointsMultiple; };
    SalesLineRules& steps = rules().lineRules;
    // The row comes in by reference and is written back, so the steps after this one go on with
    // the line where it stands now.
    steps.giftPromotion = [this](GoodsDocument&, int& row, QWidget*) { row = ApplyGiftPromotion(row); };
    steps.amountPromotion = [this](GoodsDocument&, int&, QWidget*) { ApplyAmountPromotion(); };
    steps.bundle = [this](GoodsDocument&, int& row, QWidget*) { row = AddBundle(row); };
    // The repricing of a new customer runs the gift promotions once every line has its new price,
    // so a reduction line after its line is not repriced away afterwards.
    customer()->applyGifts = nullptr;
    customer()->totals = [this] {
        RowSet& lines = doc_->lines();
        // Serials are collected before any promotion runs, since each run may move the rows. With
        // sold lines at rows 0 and 1, a gift inserted at row 1 pushes the second to row 2, and its
        // serial still finds it. Gift lines (ZP "T") and lines without YPBM start no promotion of
        // their own.
        QList<quint64> sold;
        for (int r = 0; r < lines.count(); ++r)
            if (text(lines.value(r, QStringLiteral("ZP"))) != QLatin1String("T") &&
                !text(lines.value(r, QStringLiteral("YPBM"))).isEmpty())
                sold << lines.rowSerial(r);
        // The earlier value is put back rather than true, so a caller that had calculation
        // switched off keeps it off. The total is then taken once, after the last line.
        const bool guard = doc_->calcEnabled;
        doc_->calcEnabled = false;
        for (quint64 serial : sold)
            if (const int r = rowOfSerial(lines, serial); r >= 0)
                ApplyGiftPromotion(r);
        doc_->calcEnabled = guard;
        CalcTotal();
    };
}

// Built anew for each promotion run, so department, date and discounts are those of the moment.
// The schemes are only lent: SQL_BM_ZPCX stays owned by the window.
PromotionContext TFormXS_XSD::promotionContext()
{
    PromotionContext c(dm_);
    c.schemes = SQL_BM_ZPCX.get();
    c.stockDept = StockDept;
    c.deptWarehouse = DefaultWarehouse;
    c.deptWarehouseName = DefaultWarehouseName;
    c.priceColumn = PriceField;
    c.member = customer() && customer()->member;
    c.doses = Doses;
    // The document discount once typed, else the customer's level.
    c.levelDiscount = DocDiscount != 100 || !customer() ? DocDiscount : customer()->levelDiscount;
    c.prescriptionRatio = PrescriptionBL;
    c.lastPrice = lastPriceChosen();
    c.date = DateRQ->date();
    c.owner = this;
    c.newLinesAtEnd = true;
    return c;
}

void TFormXS_XSD::showPromotedLines(int linesBefore, quint64 currentSerial)
{
    if (doc_->lines().count() == linesBefore)
        return;
    QTableView* view = grid_->view();
    // With no current cell the column is -1, which becomes 0. It is read before linesReset() so
    // that the rebuilt grid can return to it.
    const int column = std::max(0, view->currentIndex().column());
    linesReset();
    if (const int r = rowOfSerial(doc_->lines(), currentSerial); r >= 0)
        view->setCurrentIndex(view->model()->index(r, column));
}

int TFormXS_XSD::ApplyGiftPromotion(int row)
{
    const int before = doc_->lines().count();
    // The serial is noted before the lines change; 0 when no line is current, and then
    // showPromotedLines() selects nothing.
    const quint64 current = currentLine() >= 0 && currentLine() < before ? doc_->lines().rowSerial(currentLine()) : 0;
    // The sales:: prefix is needed: inside the class the plain name means this method, not the
    // shared routine.
    row = sales::ApplyGiftPromotion(promotionContext(), *doc_, row);
    showPromotedLines(before, current);
    return row;
}

void TFormXS_XSD::ApplyAmountPromotion() { sales::ApplyAmountPromotion(promotionContext(), *doc_); }

int TFormXS_XSD::AddBundle(int row)
{
    const int before = doc_->lines().count();
    const quint64 current = currentLine() >= 0 && currentLine() < before ? doc_->lines().rowSerial(currentLine()) : 0;
    row = sales::AddBundle(promotionContext(), *doc_, row);
    showPromotedLines(before, current);
    return row;
}

void TFormXS_XSD::removeGiftLines(const QVariantMap& removedLine)
{
    const int before = doc_->lines().count();
    const quint64 current = currentLine() >= 0 && currentLine() < before ? doc_->lines().rowSerial(currentLine()) : 0;
    RemoveGiftLinesOf(*doc_, removedLine, currentLine());
    showPromotedLines(before, current);
}

void TFormXS_XSD::CalcTotal(int editedLine)
{
    TSalesDocumentForm::CalcTotal(editedLine);
    // The promotions may have written any line.
    if (editedLine >= 0 && doc_->lines().count() > 0) {
        // An edit in one line can change cells in others, so the whole range is announced as
        // changed. The default editedLine of -1 skips this.
        QAbstractItemModel* model = grid_->view()->model();
        Q_EMIT model->dataChanged(model->index(0, 0), model->index(model->rowCount() - 1, model->columnCount() - 1));
    }
}

void TFormXS_XSD::departmentFollowed(bool chosen)
{
    if (!doc_->isOpen() || !SQL_BM_ZPCX)
        return;
    // The server's moment for the schemes; the week day is the session's.
    const QDateTime now = db::toDateTime(db::scalar(dm_.MainConnection,
                                                    QStringLiteral("select ") + dm_.MainConnection.dialect().now()));
    // When the server's answer is not a valid time, the workstation's clock decides which schemes
    // are loaded.
    LoadDepartmentPromotions(dm_.MainConnection, *SQL_BM_ZPCX, StockDept, now.isValid() ? now : QDateTime::currentDateTime());
    const StoreWideDiscount day = StoreWideFor(StoreWideOptions::Read(dm_.MainConnection), StockDept,
                                               dm_.SessionDate.isValid() ? dm_.SessionDate : QDate::currentDate());
    // The day's values are stored before ApplyPriceLevel(), so a repricing starts from the new
    // department's. An approved note, or a call without chosen, takes the values but is not
    // repriced here.
    customer()->storeDiscount = day.rate;
    // Another department's members-only day does not linger.
    customer()->storeDiscountMembersOnly = day.membersOnly;
    PointsMultiple = day.pointsFactor;
    if (chosen && !doc_->approved())
        customer()->ApplyPriceLevel();
}

}  // namespace sales
