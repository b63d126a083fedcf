/*
 * Drives the fills of a transfer's lines from free stock, a transfer or replenishment request, a
 * stock-in and an import, and compares the result as text. The fixture seeds catalogue and stock,
 * window() opens a transfer ready to be filled, and a PickerScript plays the dialog a fill would
 * open, so the script must exist before the fill is triggered. The filled lines live in the
 * document's row set, which lines() reads, while storedLines() asks the database; that difference
 * is how the tests tell filled from saved. Settings and stock changed between two windows take
 * effect in the later fill.
 */
#include "KC_DBDForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/RefDocumentQuery.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <functional>

using namespace inventory;

namespace {

// Store D1 (warehouse K1) sends to store D2 (warehouse K2). Y1 (category 0101, 5 a package,
// purchase 6, retail 12, member 11) lies in K1 as P0 (nothing free, expiring first), P1 (6 held,
// 4 free, cost 7) and P2 (8 at cost 9); Y2 (category 02, loose) as 5 at cost 2. D2 holds Y1 too.
class TransferFillTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "D1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 3, 1);
        dm->Settings.PriceDecimals = 2;
        dm->Settings.QtyDecimals = 2;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW, DBJ) values "
                         "('D1', '门店甲', '*', 0, '自营', 'T', '', ''), ('D2', '门店乙', '*', 0, '自营', 'T', '', '')");
        db::exec(conn(), "insert into BM_CK (BM, MC, BMBM, QY_FLAG) values ('K1', '甲库', 'D1', 'T'), ('K2', '乙库', 'D2', 'T')");
        db::exec(conn(), "insert into BM_YG (BM, MC, BMBM, QY_FLAG) values ('E0', '张三', 'D1', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, TM, MC, JP, QY_FLAG, YXQX, JXQX, CB_FLAG, JG_FLAG, JJ, LSJ, HYJ, LB, MJSL) "
                         "values ('Y1', '6901', '阿莫西林', 'AMXL', 'T', 360, 30, 'A', 'T', 6, 12, 11, '0101', 5), "
                         "('Y2', '6902', '当归', 'DG', 'T', 0, 0, 'M', 'F', 1.5, 3, 0, '02', 0)");
        db::exec(conn(), "insert into BM_YPLB (BM, MC, CC, QY_FLAG) values ('01', '西药', 0, 'T'), ('0101', '抗生素', 1, 'T'), "
                         "('02', '中药', 0, 'T')");
        // The three numbers are KCSL, KYSL and CBJJ. P0 has 3 in stock but 0 free, so it must not
        // appear as a filled batch, and P1 would show 6 instead of 4 if a fill took KCSL for the
        // free quantity.
        stock("D1", "K1", "Y1", "P0", 3, 0, 5, QDate(2024, 6, 1));
        stock("D1", "K1", "Y1", "P1", 6, 4, 7, QDate(2025, 1, 1));
        stock("D1", "K1", "Y1", "P2", 8, 8, 9, QDate(2026, 1, 1));
        stock("D1", "K1", "Y2", "", 5, 5, 2, QDate());
        // The same medicine and batch in the other store: a fill that forgot to limit itself to
        // the out-warehouse would show a quantity of 50 or a cost of 1.
        stock("D2", "K2", "Y1", "P1", 50, 50, 1, QDate(2025, 1, 1));
    }
    void stock(const char* dept, const char* warehouse, const char* drug, const char* batch, double kcsl, double kysl,
               double cbjj, const QDate& expires)
    {
        // Two columns are derived from the arguments: RKPH is the batch with an R behind it (P1
        // gives P1R), and KCJE is KCSL times CBJJ (P1: 6 × 7 = 42). An invalid date is stored as
        // null, meaning no expiry.
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, YXQZ, HWBH, "
                         "DWBM, DWMC) values (:bm, :ck, '甲库', :yp, :ph, :rk, :kc, :ky, :je, :cb, :yx, 'A-1', 'G1', '供甲')",
                 {{"bm", dept}, {"ck", warehouse}, {"yp", drug}, {"ph", batch}, {"rk", QString(batch) + "R"}, {"kc", kcsl},
                  {"ky", kysl}, {"je", kcsl * cbjj}, {"cb", cbjj},
                  {"yx", expires.isValid() ? QVariant(QDateTime(expires, QTime(0, 0))) : QVariant()}});
    }
    // A new transfer D01 from D1/K1 to D2/K2 at the applied price given.
    std::unique_ptr<TFormKC_DBD> window(const QString& price = "成本价")
    {
        auto w = std::make_unique<TFormKC_DBD>(nullptr, *dm, false);
        w->Edit_ID->setText("D01");
        // Leaving the number box opens the document, so this has to come before the boxes below,
        // which write into it.
        w->Edit_IDExit();
        w->DBLookupComboboxEh_DRBM->setCurrentIndex(w->DBLookupComboboxEh_DRBM->findData("D2"));
        // Setting the index from code is not the user's choice, so the handler is called by hand;
        // it brings the in-warehouse that the source fills ask for.
        w->InDepartmentChosen();
        // Enabled by hand, so that the price can be chosen whatever state the window left the box
        // in.
        w->DBComboBox_JG->setEnabled(true);
        w->DBComboBox_JG->setCurrentText(price);
        w->DBComboBox_JGClick(true);
        return w;
    }
    void category(TFormKC_DBD& w, const char* code)
    {
        // Only selects; no handler is run, as the fill reads the box when it starts. An unknown
        // code gives index -1, which leaves nothing selected.
        w.DBLookupComboboxEh_LB->setCurrentIndex(w.DBLookupComboboxEh_LB->findData(code));
    }
    // Each line as "medicine batch quantity×price=amount cost/difference packages".
    static QStringList lines(TFormKC_DBD& w)
    {
        // Reads the document in memory, not the database. The packages are JS+SS, so 8 pieces at 5
        // a package read 1+3. A line without batch has two blanks after its medicine, and the
        // untouched empty line reads "  0x0=0 0/0 0+0".
        const RowSet& l = w.document().lines();
        const auto n = [](const QVariant& v) { return QString::number(v.toDouble()); };
        QStringList out;
        for (int r = 0; r < l.count(); ++r)
            out << QString("%1 %2 %3x%4=%5 %6/%7 %8+%9")
                       .arg(l.value(r, "YPBM").toString(), l.value(r, "SCPH").toString(), n(l.value(r, "SL")),
                            n(l.value(r, "DJ")), n(l.value(r, "JE")), n(l.value(r, "DBCB")), n(l.value(r, "DBCE")),
                            n(l.value(r, "JS")), n(l.value(r, "SS")));
        return out;
    }
    int storedLines() { return db::scalar(conn(), "select count(*) from DBD_MX where ID='D01'").toInt(); }
    // An approved source document of the kind (DBD or BHD) asking 'quantity' of Y1; its own batch
    // and price must not come over.
    void request(const char* kind, double quantity)
    {
        // The kind goes into the SQL text because a table name cannot be bound as a parameter;
        // callers pass only the constants DBD and BHD.
        const QString k = QString::fromLatin1(kind);
        db::exec(conn(), "insert into " + k + "_ZB (ID, SH) values ('S1', 'T')");
        // PX, 99 and 990 occur nowhere in stock or catalogue, so any of them in a filled line
        // would betray a copied batch, price or amount.
        if (k == "DBD")
            db::exec(conn(), "insert into DBD_MX (ID, NB, XH, YPBM, YPTM, YPMC, MJSL, SCPH, SL, DJ, JE) values "
                             "('S1', 1, 1, 'Y1', '6901', '阿莫西林', 5, 'PX', :sl, 99, 990)",
                     {{"sl", quantity}});
        else
            db::exec(conn(), "insert into BHD_MX (ID, NB, XH, YPBM, YPTM, YPMC, MJSL, SL, DJ, JE) values "
                             "('S1', 1, 1, 'Y1', '6901', '阿莫西林', 5, :sl, 99, 990)",
                     {{"sl", quantity}});
    }
};

}  // namespace

// The whole free stock of the out-warehouse, by category; the empty line is used, a second run
// adds the lines again, nothing is stored.
TEST_P(TransferFillTest, AllStockTakesEveryFreeRowOfTheCategory)
{
    // Category 01 finds Y1 although Y1 is filed under 0101, so a category includes those below it.
    // P2 traced: 8 free at cost 9 make 72, the price being the cost leaves a difference of 0, and
    // 8 pieces are 1 package of 5 and 3 loose. Y2 has no package size, so its 5 stay loose.
    const struct {
        const char* category;
        QStringList lines;
    } cases[] = {
        {"%", {"Y1 P1 4x7=28 28/0 0+4", "Y1 P2 8x9=72 72/0 1+3", "Y2  5x2=10 10/0 0+5"}},
        {"01", {"Y1 P1 4x7=28 28/0 0+4", "Y1 P2 8x9=72 72/0 1+3"}},
        {"02", {"Y2  5x2=10 10/0 0+5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        auto w = window();
        ASSERT_EQ(w->document().lines().count(), 1) << "a new transfer's empty line";
        category(*w, c.category);
        w->btALL->click();
        EXPECT_EQ(lines(*w), c.lines);
    }

    // No category is chosen this time, and the rows of both categories still come.
    auto w = window();
    w->btALL->click();
    // A reference to the live lines, not a copy: the count after the second click is read through
    // it.
    const RowSet& l = w->document().lines();
    ASSERT_EQ(l.count(), 3);
    EXPECT_EQ(l.value(0, "RKPH").toString(), "P1R");
    EXPECT_EQ(db::toDateTime(l.value(0, "YXQZ")).date(), QDate(2025, 1, 1));
    EXPECT_EQ(l.value(0, "HWBH").toString(), "A-1");
    EXPECT_EQ(l.value(0, "DWMC").toString(), "供甲");
    EXPECT_EQ(l.value(0, "CBJJ").toDouble(), 7);
    EXPECT_EQ(l.value(0, "JXQX").toInt(), 30) << "the medicine's";
    EXPECT_EQ(l.value(0, "JG").toString(), "T");
    // The header totals follow the fill: 4 + 8 + 5 = 17 pieces, and 28 + 72 + 10 = 110 cost.
    EXPECT_EQ(w->document().headerValue("ZSL").toDouble(), 17);
    EXPECT_EQ(w->document().headerValue("ZCB").toDouble(), 110);
    w->btALL->click();
    EXPECT_EQ(l.count(), 6) << "twice adds twice";
    // Left off, later typing would no longer reach amounts and totals.
    EXPECT_TRUE(w->document().calcEnabled);
    EXPECT_EQ(storedLines(), 0) << "nothing saved";
    EXPECT_EQ(prompter.texts(), QStringList{});
}

// The applied price of a line filled from stock: the out-department's own price, else the
// medicine's, else its retail price; and the purchase price for a cost of 0 where negative stock
// is allowed.
TEST_P(TransferFillTest, AllStockPricesByTheAppliedPrice)
{
    // The store's own 10.5 must win over the catalogue's 11 for Y1. P1 then gives 4 × 10.5 = 42
    // against a cost of 4 × 7 = 28, a difference of 14. Y2 has a member price of 0, which counts
    // as none, so its retail price 3 applies.
    db::exec(conn(), "insert into YP_PRICE (BMBM, YPBM, HYJ) values ('D1', 'Y1', 10.5)");
    db::exec(conn(), "update KC_KCDTB set CBJJ=0 where YPBM='Y2'");
    auto w = window("会员价");
    w->btALL->click();
    EXPECT_EQ(lines(*w), (QStringList{"Y1 P1 4x10.5=42 28/14 0+4", "Y1 P2 8x10.5=84 72/12 1+3", "Y2  5x3=15 0/15 0+5"}))
        << "Y2: no member price of its own, its retail price; its cost 0";

    // With negative stock allowed, only the zero cost is replaced: Y2 costs 5 × 1.5 = 7.5 of its
    // 15, while P1 and P2 keep 7 and 9. Without the store's price Y1 falls back to the catalogue's
    // 11, so P1 gives 44 - 28 = 16.
    dm->Settings.ALLOW_FKC = true;
    db::exec(conn(), "delete from YP_PRICE");
    auto n = window("会员价");
    n->btALL->click();
    EXPECT_EQ(lines(*n), (QStringList{"Y1 P1 4x11=44 28/16 0+4", "Y1 P2 8x11=88 72/16 1+3", "Y2  5x3=15 7.5/7.5 0+5"}))
        << "Y2 at its purchase price 1.5";
}

// A transfer's or replenishment request's medicine and quantity spread over the free rows, the
// earliest expiry first; what they do not cover without batch, at no cost or the purchase price.
TEST_P(TransferFillTest, RequestsAreSpreadOverTheFreeStock)
{
    // Each case asks for 10. P1 gives its 4 free, P2 the other 6 of its 8. With P2 blocked, the 6
    // left over become a line without batch, at cost 0 or, where negative stock is allowed, at the
    // purchase price: 6 × 6 = 36.
    const struct {
        const char* kind;
        bool onlyP1;
        bool negative;
        QStringList lines;
    } cases[] = {
        // P1 holds 6 but only 4 are free.
        {"DBD", false, false, {"Y1 P1 4x7=28 28/0 0+4", "Y1 P2 6x9=54 54/0 1+1"}},
        {"BHD", false, false, {"Y1 P1 4x7=28 28/0 0+4", "Y1 P2 6x9=54 54/0 1+1"}},
        {"DBD", true, false, {"Y1 P1 4x7=28 28/0 0+4", "Y1  6x0=0 0/0 1+1"}},
        {"BHD", true, true, {"Y1 P1 4x7=28 28/0 0+4", "Y1  6x6=36 36/0 1+1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3").arg(c.kind).arg(c.onlyP1).arg(c.negative).toStdString());
        // request() uses the ID S1 in every round, so the last round's documents must go first.
        db::exec(conn(), "delete from DBD_ZB");
        db::exec(conn(), "delete from DBD_MX");
        db::exec(conn(), "delete from BHD_ZB");
        db::exec(conn(), "delete from BHD_MX");
        request(c.kind, 10);
        // Only the free quantity is cleared; KCSL stays, and the end of the round restores KYSL
        // from it.
        if (c.onlyP1)
            db::exec(conn(), "update KC_KCDTB set KYSL=0 where SCPH='P2'");
        dm->Settings.ALLOW_FKC = c.negative;
        testkit::PickerScript picker("TFormCX_CKDJ");
        picker.result = {{"ID", "S1"}};
        auto w = window();
        const bool transfer = QString(c.kind) == "DBD";
        // One handler serves both sources and tells them apart by the menu action passed in.
        w->PopupMenu1_DBDClick(transfer ? w->PopupMenu1_DBD : w->PopupMenu1_BHD);
        EXPECT_EQ(lines(*w), c.lines);
        const auto asked = picker.args.value("Request").value<RefPickRequest>();
        EXPECT_EQ(asked.source, transfer ? RefSource::DBD : RefSource::BHD);
        EXPECT_EQ(asked.deptCode, transfer ? "D1" : "D2") << "a request is the receiving store's";
        EXPECT_EQ(asked.mode, RefPickMode::Plain);
        EXPECT_EQ(w->document().lines().value(0, "YPTM").toString(), "6901");
        // The request row carries no YXQX, so 360 can only come from the catalogue.
        EXPECT_EQ(w->document().lines().value(0, "YXQX").toInt(), 360) << "the medicine's shelf life";
        db::exec(conn(), "update KC_KCDTB set KYSL=KCSL where SCPH='P2'");
    }
    EXPECT_EQ(prompter.texts(), QStringList{});
}

// Nothing chosen adds nothing; the source fills need the in-warehouse too, the import only the
// out side.
TEST_P(TransferFillTest, FillsStartOnlyWithTheirBoxesAndAChoice)
{
    request("DBD", 2);
    testkit::PickerScript picker("TFormCX_CKDJ");
    // Plays a dialog closed without a choice: it is opened and counted in runs, but the fill must
    // stop there.
    picker.ok = false;
    auto w = window();
    w->PopupMenu1_DBDClick(w->PopupMenu1_DBD);
    w->PopupMenu1_RKDClick();
    EXPECT_EQ(picker.runs, 2);
    EXPECT_EQ(lines(*w), QStringList{"  0x0=0 0/0 0+0"});

    // Cleared in the document itself, not through the box, because the fills check the header
    // value.
    w->document().setHeaderValue("DRCKBM", QString());
    prompter.clear();
    w->PopupMenu1_DBDClick(w->PopupMenu1_BHD);
    w->PopupMenu1_RKDClick();
    w->btALL->click();
    testkit::PickerScript import("TFormImportData");
    w->tbImportClick();
    // One message for each of the two source fills. The picker's count stays at 2, so the check
    // comes before the dialog opens, while the import does open its own.
    EXPECT_EQ(prompter.texts(), (QStringList{"请先填写[调入仓库]！", "请先填写[调入仓库]！"}));
    EXPECT_EQ(picker.runs, 2);
    EXPECT_EQ(import.runs, 1);
    EXPECT_EQ(w->document().lines().count(), 3) << "全部调拨 needs no in-warehouse";
    EXPECT_TRUE(w->document().calcEnabled);
}

// A stock-in comes batch for batch at its purchase price, its amount copied under the cost price,
// its trace codes as the transfer's outgoing codes of the out-department.
TEST_P(TransferFillTest, StockInComesBatchForBatchWithItsCodes)
{
    // The amount 10.06 differs on purpose from 3 × 3.35 = 10.05: the line must keep 10.06 while
    // its cost is reckoned as 10.05, which leaves the difference 0.01. The receipt's retail price
    // 99 must lose to the catalogue's 12.
    db::exec(conn(), "insert into RKD_ZB (ID, SH, BMBM) values ('R1', 'T', 'D1')");
    db::exec(conn(), "insert into RKD_MX (ID, NB, XH, YPBM, YPTM, YPMC, SCPH, RKPH, YXQZ, MJSL, HWBH, SL, JS, SS, DJ, JE, CB, "
                     "JG, UID, LSJ) values ('R1', 1, 1, 'Y1', '6901', '阿莫西林', 'P9', 'R9', :yx, 5, 'B-2', 3, 0, 3, 3.35, 10.06, "
                     "'A', 'T', 'U1', 99)",
             {{"yx", QDateTime(QDate(2027, 5, 1), QTime(0, 0))}});
    for (int nb = 1; nb <= 2; ++nb)
        db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, ZT, SH) values ('RKD', 'R1', 'U1', :c, :nb, 1, 'T')",
                 {{"c", QString("8100%1").arg(nb)}, {"nb", nb}});
    // A code of the same receipt under U2, which no receipt line has, so it must not be booked.
    db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, ZT, SH) values ('RKD', 'R1', 'U2', '81009', 1, 1, 'T')");
    testkit::PickerScript picker("TFormCX_CKDJ");
    picker.result = {{"ID", "R1"}};

    auto w = window();
    w->PopupMenu1_RKDClick();
    EXPECT_EQ(lines(*w), QStringList{"Y1 P9 3x3.35=10.06 10.05/0.01 0+3"}) << "the receipt's amount, not 3 × 3.35";
    const RowSet& l = w->document().lines();
    EXPECT_EQ(l.value(0, "RKPH").toString(), "R9");
    EXPECT_EQ(l.value(0, "HWBH").toString(), "B-2");
    EXPECT_EQ(l.value(0, "CBJJ").toDouble(), 3.35);
    // The line keeps the receipt's UID, since that is what ties the trace codes to it.
    EXPECT_EQ(l.value(0, "UID").toString(), "U1");
    EXPECT_EQ(picker.args.value("Request").value<RefPickRequest>().source, RefSource::RKD);
    QStringList codes;
    RowSet& booked = w->traceCodes();
    for (int r = 0; r < booked.count(); ++r)
        codes << QString("%1 %2 %3 %4 %5 %6")
                     .arg(booked.value(r, "DJLX").toString(), booked.value(r, "DJID").toString(),
                          booked.value(r, "UID").toString(), booked.value(r, "CODE").toString(),
                          booked.value(r, "BMBM").toString(), booked.value(r, "ZT").toString());
    // The code and UID come over unchanged; type, document, department and state are the
    // transfer's own, with state 2 where the receipt had 1.
    EXPECT_EQ(codes, (QStringList{"DCD D01 U1 81001 D1 2", "DCD D01 U1 81002 D1 2"}));

    auto r = window("零售价");
    r->PopupMenu1_RKDClick();
    EXPECT_EQ(lines(*r), QStringList{"Y1 P9 3x12=36 10.05/25.95 0+3"}) << "the medicine's retail price, the amount reckoned";
    EXPECT_EQ(prompter.texts(), QStringList{});
}

// Imported rows are completed from the catalogue (by code, else barcode), their packages or
// quantity derived, cost from a stock row or the purchase price; the lines already there keep
// their batches' costs.
TEST_P(TransferFillTest, ImportedRowsAreCompleted)
{
    testkit::PickerScript import("TFormImportData");
    // Captured by reference, so each new assignment is what the next import delivers; empty at
    // first, the import adds no row.
    QList<QVariantMap> sheet;
    import.act = [&](Pickers::Request& r) {
        // The rows go straight into the window's own grid with just the cells of the sheet, so
        // whatever else a line shows afterwards was completed by the fill.
        auto* grid = qobject_cast<DataGrid*>(r.args.value("Grid").value<QObject*>());
        ASSERT_TRUE(grid);
        RowSet& rows = grid->model()->rowSet();
        for (const QVariantMap& cells : sheet) {
            const int row = rows.Append();
            for (auto it = cells.begin(); it != cells.end(); ++it)
                rows.setValue(row, it.key(), it.value());
        }
    };
    db::exec(conn(), "insert into BM_YP (BM, TM, MC, QY_FLAG, JJ, LSJ, MJSL) values ('Y3', '6903', '新药', 'T', 4, 8, 0)");
    auto w = window();
    category(*w, "01");
    w->btALL->click();
    w->tbImportClick();
    EXPECT_EQ(import.args.value("Key").toString(), "DBD");
    EXPECT_EQ(w->document().lines().count(), 2) << "an import that adds nothing";

    // Two ways to the same line: 7 pieces split into 1 package of 5 and 2 loose, or 1 package and
    // 2 loose add up to 7. The last rows, with an unknown barcode and with no code at all, must
    // stay instead of being dropped.
    sheet = {{{"YPTM", "6901"}, {"SL", 7}},
             {{"YPBM", "Y1"}, {"JS", 1}, {"SS", 2}},
             {{"YPBM", "Y3"}, {"SL", 2}},
             {{"YPTM", "0000"}, {"YPMC", "as imported"}, {"SL", 2}},
             {{"YPMC", "no code"}}};
    w->tbImportClick();
    // The imported Y1 lines name no batch and take cost 5 from P0, though nothing of it is free: 7
    // × 5 = 35. The batches filled before must still show 7 and 9.
    EXPECT_EQ(lines(*w), (QStringList{"Y1 P1 4x7=28 28/0 0+4", "Y1 P2 8x9=72 72/0 1+3", "Y1  7x5=35 35/0 1+2",
                                      "Y1  7x5=35 35/0 1+2", "Y3  2x4=8 8/0 0+2", "  2x0=0 0/0 0+2", "  0x0=0 0/0 0+0"}))
        << "Y1 at the first row's cost, Y3 (no stock) at its purchase price, the unknown code at 0";
    const RowSet& l = w->document().lines();
    EXPECT_EQ(l.value(2, "YPMC").toString(), "阿莫西林");
    EXPECT_EQ(l.value(5, "YPMC").toString(), "as imported");
    EXPECT_EQ(l.value(5, "NB").toInt(), 6) << "imported rows get their keys";
    // 4 + 8 + 7 + 7 + 2 + 2 + 0 = 30, so old and imported lines count together.
    EXPECT_EQ(w->document().headerValue("ZSL").toDouble(), 30);
    EXPECT_TRUE(w->document().calcEnabled);

    auto m = window("会员价");
    sheet = {{{"YPTM", "6901"}, {"SL", 2}}, {{"YPTM", "0000"}, {"SL", 1}}};
    m->tbImportClick();
    // An import appends behind the empty line, where the stock fill uses it up. Y1 gives 2 × 11 =
    // 22 against a cost of 2 × 5 = 10.
    EXPECT_EQ(lines(*m), (QStringList{"  0x0=0 0/0 0+0", "Y1  2x11=22 10/12 0+2", "  1x0=0 0/0 0+1"}))
        << "the medicine's own member price; nothing for the unknown code";
    EXPECT_EQ(prompter.texts(), QStringList{});
}

// A database error in the middle of a fill keeps what came, unsaved, turns the line calculation
// and the grid back on, and says so.
TEST_P(TransferFillTest, AFailingFillKeepsItsLinesAndSaysSo)
{
    request("DBD", 2);
    testkit::PickerScript picker("TFormCX_CKDJ");
    picker.result = {{"ID", "S1"}};
    // Dropped while the dialog runs, so the window opens normally and the fill fails at its first
    // look at the stock. The table stays gone, so the import afterwards fails as well.
    picker.act = [&](Pickers::Request&) { db::exec(conn(), "drop table KC_KCDTB"); };
    testkit::PickerScript import("TFormImportData");
    import.act = [&](Pickers::Request& r) {
        RowSet& rows = qobject_cast<DataGrid*>(r.args.value("Grid").value<QObject*>())->model()->rowSet();
        rows.setValue(rows.Append(), "YPTM", "6901");
        rows.setValue(rows.Append(), "YPBM", "Y2");
    };
    auto w = window();
    w->PopupMenu1_DBDClick(w->PopupMenu1_DBD);
    w->tbImportClick();
    const QStringList said = prompter.texts();
    ASSERT_EQ(said.size(), 2);
    for (const QString& s : said)
        EXPECT_TRUE(s.startsWith("填充明细失败，已填入的明细尚未保存！")) << s.toStdString();
    const RowSet& l = w->document().lines();
    // The request fill failed before it wrote a line; the import's rows were already in the grid
    // when its completion failed.
    ASSERT_EQ(l.count(), 3) << "the empty line and the two imported rows";
    // The first row got its name from the catalogue before the stock was read for its cost; the
    // second was never reached.
    EXPECT_EQ(l.value(1, "YPMC").toString(), "阿莫西林") << "completed as far as it came";
    EXPECT_EQ(l.value(2, "YPMC").toString(), "");
    EXPECT_TRUE(w->document().calcEnabled);
    // Left off, the grid would stop repainting for the rest of the window's life.
    EXPECT_TRUE(w->grid().updatesEnabled());
    EXPECT_EQ(storedLines(), 0);
    // The window goes on: a typed quantity counts into the totals again.
    auto* model = w->grid().view()->model();
    // Edits through the grid's model, as typing does, so the line calculation runs; the other
    // lines have quantity 0, so the total is just this 3.
    model->setData(model->index(2, l.columnIndex("SL")), "3", Qt::EditRole);
    EXPECT_EQ(l.value(2, "SL").toDouble(), 3);
    EXPECT_EQ(w->document().headerValue("ZSL").toDouble(), 3);
}

// TEST_P only defines the tests; they run once instantiated here with their parameters.
INSTANTIATE_BOTH_KINDS(TransferFillTest);
