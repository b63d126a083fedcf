/*
 * Drives the purchase return window against a seeded test database and checks three things after
 * each step: the document held in memory, the messages collected by the prompter, and the stored
 * rows. A test usually opens a return by number, types into cells through the grid's model so that
 * the window reacts as it does to a user, then clicks or calls a handler. Pick dialogs are
 * answered by scripts and the signature dialog by a modal hook set beforehand. Messages accumulate
 * in the prompter, so tests clear it before the action whose messages they compare. Seeded stock,
 * prices and codes are shared by the tests, and many expected numbers are derived from them.
 */
#include "BillPages.h"
#include "BuyerLogin.h"
#include "CG_THDForm.h"
#include "PurchaseReturnLines.h"
#include "PurchaseKinds.h"
#include "PurchasingWindows.h"
#include "StockInPosting.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "Modal.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"
#include "lists/RefDocumentQuery.h"

#include <QDialog>
#include <QKeyEvent>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>

namespace {

using purchasing::TFormCG_THD;

// A return window on a set with one department of two warehouses, suppliers and medicines in
// stock: Y1 in batches P1 (expiry 2026-03, 4 available at cost 8) and P2 (2026-06, 10 at 9).
class PurchaseReturnTest : public testkit::DataModuleTest {
protected:
    // The base preparation runs first, and the settings and rows are laid over it. Tests that need
    // other settings change them after this and, where the window must see them from the start,
    // before they open it.
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsBuyer(*dm);
        // This code has to match the settlement method inserted further down, because a new return
        // starts with it and the save refuses a return without one.
        dm->Settings.JSFS = "01";
        dm->Settings.PriceDecimals = 2;
        dm->Settings.QtyDecimals = 0;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('PD1', '采购部', '*', 0, '自营', 'T', '')");
        // E1 is the handler that supplier G2 names, and both employees hold the store keeper's
        // post. The department test limits handlers by department and post and adds its own staff
        // beside these.
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'PD1', '库管岗'), "
                         "('E1', '李四', 'T', 'PD1', '库管岗')");
        // K2's storage condition is the one Y1 and Y2 carry. Y2 has no batch row, so the condition
        // sends it to K2, while Y1 goes to K1 because the batch row's warehouse comes before the
        // condition.
        db::exec(conn(), "insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('K1', '常温库', '常温', 'PD1', 'T'), "
                         "('K2', '阴凉库', '阴凉', 'PD1', 'T')");
        // The two suppliers differ on purpose. G1 has 45 credit days and no department or handler
        // of its own; G2 names PD1 and E1, has null credit days and an open balance of 30, which
        // the supplier test reads back.
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DH, DWLX, QY_FLAG, LLBM, LLR, XYTS, JYFW, YUFYE, YINFYE, YINSYE) "
                         "values ('G1', '甲供货商', 'JGHS', '', 1, 'T', '', '', 45, '', 0, 0, 0), "
                         "('G2', '乙供货商', 'YGHS', '', 1, 'T', 'PD1', 'E1', null, '', 0, 0, 30)");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T')");
        // Y1 stocked by batch; Y2 not kept in stock; Y3 without purchase prices; Y4 out of stock;
        // Y5 two batches of one expiry; Y6 one batch in two warehouses; Y7 one row without expiry;
        // Y8 a single row.
        db::exec(conn(), "insert into BM_YP (BM, MC, TM, JP, gtin, QY_FLAG, JJ, GZJ, RT, SY_FLAG, LB, CCTJ, MJSL, YXQX, "
                         "CB_FLAG, JG_FLAG) values "
                         "('Y1', '阿莫西林', '690001', 'AMXL', '8123456', 'T', 10, 0, 0, 'F', '01', '阴凉', 0, 360, 'A', 'T'), "
                         "('Y2', '棉签', '690002', 'MQ', '', 'T', 5, 0, 0, 'F', '01', '阴凉', 0, 0, 'N', 'F'), "
                         "('Y3', '赠品药', '690003', 'ZPY', '', 'T', 0, 0, 0, 'F', '01', '', 0, 0, 'A', 'F'), "
                         "('Y4', '缺货药', '690004', 'QHY', '', 'T', 3, 0, 0, 'F', '01', '', 0, 0, 'A', 'F'), "
                         "('Y5', '同效期药', '690005', 'TXQ', '', 'T', 3, 4, 0, 'F', '01', '', 0, 0, 'A', 'F'), "
                         "('Y6', '两库药', '690006', 'LKY', '', 'T', 3, 0, 0, 'F', '01', '', 0, 0, 'A', 'F'), "
                         "('Y7', '无效期药', '690007', 'WXQ', '', 'T', 3, 0, 0, 'F', '01', '', 0, 0, 'A', 'F'), "
                         "('Y8', '单批药', '690008', 'DPY', '', 'T', 3, 0, 0, 'F', '01', '', 0, 0, 'A', 'F')");
        stock("Y1", "P1", "R1", "K1", "2026-03-01", 4, 4, 8);
        stock("Y1", "P2", "R2", "K1", "2026-06-01", 10, 10, 9);
        stock("Y3", "Z1", "R3", "K1", "2027-01-01", 5, 5, 6.5);
        // Held 2 but available 0: the medicine is not offered for entry, which shows that the
        // available quantity decides and not the held one.
        stock("Y4", "Q1", "R4", "K1", "2027-01-01", 0, 2, 3);
        // PB is inserted before PA although PA is the one expected, so the order of insertion
        // cannot produce the right answer by chance.
        stock("Y5", "PB", "R5", "K1", "2027-01-01", 5, 5, 3);
        stock("Y5", "PA", "R6", "K1", "2027-01-01", 5, 5, 3);
        // The same batch lies in both warehouses, 3 in K1 and 7 in K2. The smaller stock is
        // inserted first, so K2 can win by quantity but not by position.
        stock("Y6", "PX", "R7", "K1", "2027-01-01", 3, 3, 3);
        stock("Y6", "PX", "R8", "K2", "2027-01-01", 7, 7, 3);
        // PE has the earliest date of the whole seed, yet PN without a date must come before it.
        stock("Y7", "PE", "R9", "K1", "2025-01-01", 5, 5, 3);
        stock("Y7", "PN", "RA", "K2", nullptr, 5, 5, 3);
        stock("Y8", "S1", "RB", "K2", "2027-01-01", 5, 5, 3);
    }
    // Adds one stock row of department PD1. The amount follows the held quantity and not the
    // available one: Y4's row with 0 available and 2 held at cost 3 carries 6. A null expiry is
    // stored as null; other text must be in the form yyyy-MM-dd and is stored as midnight. A
    // warehouse code other than K1 gets the name of K2.
    void stock(const char* drug, const char* batch, const char* receipt, const char* warehouse, const char* expiry,
               double available, double held, double cost)
    {
        db::Query q(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, YXQZ, KYSL, KCSL, KCJE, CBJJ) values "
                            "('PD1', :ck, :mc, :yp, :ph, :rk, :xq, :ky, :kc, :je, :cb)");
        q.bind("ck", warehouse)
            .bind("mc", QString(warehouse) == "K1" ? "常温库" : "阴凉库")
            .bind("yp", drug)
            .bind("ph", batch)
            .bind("rk", receipt)
            .bind("xq", expiry ? QVariant(QDateTime(QDate::fromString(expiry, "yyyy-MM-dd"), QTime(0, 0))) : QVariant())
            .bind("ky", available)
            .bind("kc", held)
            .bind("je", held * cost)
            .bind("cb", cost)
            .exec();
    }
    // Sets the number and calls the exit handler, as leaving the field would. A number with no
    // stored return begins a new one with a single empty line, while a stored number opens that
    // return. The window is not shown, so tests ask isVisibleTo() or isHidden() about its
    // controls.
    std::unique_ptr<TFormCG_THD> window(const QString& id = "N1")
    {
        auto w = std::make_unique<TFormCG_THD>(nullptr, *dm, false);
        w->Edit_ID->setText(id);
        w->Edit_IDExit();
        return w;
    }
    // Types into a line cell as the grid does.
    void type(TFormCG_THD& w, int row, const char* field, const QString& text)
    {
        // The index uses the row set's column number, so the view's model must number its columns
        // the same way. Tests that want to plant a value without the window's reaction to typing
        // write to lines() directly instead.
        auto* model = w.grid().view()->model();
        model->setData(model->index(row, w.document().lines().columnIndex(field)), text, Qt::EditRole);
    }
    QVariant line(TFormCG_THD& w, int row, const char* field) { return w.document().lines().value(row, field); }
    // Writes each line as batch:quantity:price. A line without batch begins with the colon, so a
    // rest of 6 at price 10 reads ":6:10".
    QString batches(TFormCG_THD& w)
    {
        QStringList out;
        for (int r = 0; r < w.document().lines().count(); ++r)
            out << line(w, r, "SCPH").toString().trimmed() + ":" + QString::number(line(w, r, "SL").toDouble()) + ":" +
                       QString::number(line(w, r, "DJ").toDouble());
        return out.join(" ");
    }
    // A stored, unapproved return of one complete line of Y1 P2.
    void storeReturn(const QString& id, const char* fhjl)
    {
        // The header is stored unapproved, with supplier, department, handler and settlement
        // method taken from the seed, so the return can be approved without filling in anything
        // more.
        db::Query h(conn(), "insert into THD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JBRMC, JSFSBM, JSFSMC, ZDR, SH, "
                            "ZDZK, PJLX, SKQX) values (:id, '2024-05-06 00:00:00', 'G1', '甲供货商', 'PD1', '采购部', 'E0', "
                            "'张三', '01', '现金', '张三', 'F', 100, '0', 45)");
        h.bind("id", id).exec();
        // Batch P2 with receipt batch R2 matches a seeded stock row with 10 available, so
        // approving this line of 2 finds its goods. Quality and packing are stored as fit, which
        // leaves the conclusion as the one review field the caller controls.
        db::Query l(conn(), "insert into THD_MX (ID, NB, XH, YPBM, YPMC, SCPH, RKPH, YXQZ, YXQX, SL, DJ, JE, HJ, CB, JG, "
                            "CKBM, CKMC, FHJL, ZLZK, BZQK) values (:id, 1, 11, 'Y1', '阿莫西林', 'P2', 'R2', "
                            "'2026-06-01 00:00:00', 360, 2, 9, 18, 18, 'A', 'F', 'K1', '常温库', :fh, '合格', '合格')");
        // A null fhjl stores a null conclusion, the state in which the review view refuses to
        // approve.
        l.bind("id", id).bind("fh", fhjl ? QVariant(QString::fromUtf8(fhjl)) : QVariant()).exec();
    }
    // The statement must contain :id and should select a single value.
    QVariant stored(const char* sql, const QString& id) { return db::scalar(conn(), sql, {{"id", id}}); }
    // An approved stock-in S7 of PD1 whose approval derived its receipt batches: Y1 batch B7 (10
    // into K1, though Y1's storage condition names K2) and Y8 batch B8 (2 into K2).
    void approvedStockIn()
    {
        // The rules are attached to a local kind before the document is built from it. With
        // automatic receipt batches on, the approval fills the receipt batch that the lines below
        // leave empty.
        purchasing::StockInRules rules = purchasing::MakeStockInRules(dm->Settings);
        rules.automaticReceiptBatches = true;
        DocKind kind = purchasing::StockInKind();
        purchasing::UseStockInRules(kind, rules);
        db::exec(conn(), "insert into RKD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JSFSBM, ZDR, SH, XJS, EJS, WJS) values "
                         "('S7', '2024-05-06 09:00:00', 'G1', '甲供货商', 'PD1', '采购部', 'E0', '01', '张三', 'F', 0, 0, 0)");
        // The amounts are 10 x 8 = 80 and 2 x 3 = 6. The copy test later expects these on its
        // lines and 86 as their total.
        db::exec(conn(), "insert into RKD_MX (ID, NB, XH, YPBM, YPMC, CB, JG, CKBM, CKMC, SCPH, RKPH, SL, DJ, JE, HJ, ZK, "
                         "SCRQ, YXQX, YXQZ) values "
                         "('S7', 1, 1, 'Y1', '阿莫西林', 'A', 'F', 'K1', '常温库', 'B7', '', 10, 8, 80, 80, 100, "
                         "'2024-01-01 00:00:00', 720, '2026-01-01 00:00:00'), "
                         "('S7', 2, 2, 'Y8', '单批药', 'A', 'F', 'K2', '阴凉库', 'B8', '', 2, 3, 6, 6, 100, "
                         "'2024-01-01 00:00:00', 0, '2027-01-01 00:00:00')");
        // The stock-in is approved through the document itself, without a window. The approval
        // also creates the stock rows that the copied return later takes its goods from.
        GoodsDocument in(MakeDocumentContext(*dm, nullptr), kind);
        ASSERT_EQ(in.Load("S7"), GoodsDocument::LoadResult::Loaded);
        ASSERT_TRUE(in.Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
        // A failed ASSERT leaves this helper but not the test that called it, so mismatches
        // reported afterwards may merely follow from a failure here.
        ASSERT_EQ(db::scalar(conn(), "select RKPH from RKD_MX where ID='S7' and NB=1").toString(), "RKDS7");
    }
    // Joins the trimmed cells of a line with colons and the lines with spaces. Three empty cells
    // read "::", so an empty line still takes its place when a caller splits the text at the
    // spaces; the values themselves must contain no space.
    QString lineList(TFormCG_THD& w, std::initializer_list<const char*> fields)
    {
        QStringList out;
        for (int r = 0; r < w.document().lines().count(); ++r) {
            QStringList cells;
            for (const char* f : fields)
                cells << line(w, r, f).toString().trimmed();
            out << cells.join(':');
        }
        return out.join(' ');
    }
};

}  // namespace

// The kind as declared: tables, side sets, layout, opener and review.
TEST(PurchaseReturnKind, Declaration)
{
    const DocumentKindDecl& k = purchasing::PurchaseReturnKind();
    EXPECT_EQ(k.K, "THD");
    EXPECT_EQ(k.caption, "采购退货单");
    EXPECT_EQ(k.headerTable.text(), "THD_ZB");
    // The check is fatal because the two entries are read by index right after it.
    ASSERT_EQ(k.sides.size(), 2);
    EXPECT_EQ(k.sides[0].table.text(), "THD_JS");
    EXPECT_EQ(k.sides[1].table.text(), "JG_JGDTB");
    // The trace code table also holds codes of stock-ins, under kind RKD, so the return's rows
    // there need the kind column beside the document number.
    EXPECT_EQ(k.sides[1].kindColumn.text(), "DJLX");
    EXPECT_EQ(k.billEntry, "THD_ZB,采购退货单");
    EXPECT_EQ(k.windowClass, "TFormCG_THD");
    EXPECT_TRUE(k.review.approvalCentreUnderGsp);
    EXPECT_TRUE(k.review.reviewView);
    EXPECT_EQ(k.buyerLabel, "退货人");
    EXPECT_FALSE(k.posting) << "the approval's posting is wired beside the kind";
    QStringList order, blue;
    // Collects the full column order and the editable part of it. Both are compared as whole
    // strings, so adding, moving or opening a column needs a change here as well. CKBM is not in
    // the editable list: the line's warehouse is set by the window.
    for (const DocColumn& c : k.columns) {
        order << c.field;
        if (c.editable)
            blue << c.field;
    }
    EXPECT_EQ(order.join(","), "NB,YPBM,YPTM,YPMC,YPGG,JXMC,CDMC,SCCJ,PZWH,SCPH,SCRQ,YXQZ,JLDW,SL,YJ,YJ_HS,ZK,DJ,DJ_HS,JE,"
                               "RT,SE,HJ,ZKJE,JS,SS,CKBM,CKMC,RKPH,HWBH");
    EXPECT_EQ(blue.join(","), "YPBM,SCPH,SL,YJ,YJ_HS,ZK,DJ,DJ_HS,JE,RT,SE,HJ,JS,SS,RKPH");
    EXPECT_EQ(k.ellipsisFields, QStringList({"SCPH", "SL"}));
}

// What the save names as missing on a line, the later finding winning.
TEST_P(PurchaseReturnTest, MissingLineItems)
{
    // The row set is built by hand, without a query, to test the check apart from the window. The
    // columns added here are the ones the cases fill, and UID, which stays empty so that missing
    // trace codes can be found.
    RowSet lines(conn());
    for (const char* c : {"CB", "CKBM", "SL", "SCPH", "JG", "UID", "YXQX", "YXQZ", "FHJL", "ZLZK", "BZQK"})
        lines.AddColumn(RowSet::Column{c, QString(c) == "SL" || QString(c) == "YXQX" ? "numeric" : "varchar"});
    struct Case {
        const char* name;
        QVariantMap fields;
        bool traceCodes;
        bool review;
        const char* missing;
    };
    // The expiry date lies in the past on purpose: the check asks for a date but does not object
    // to an expired one.
    const QVariantMap complete{{"CB", "A"},  {"CKBM", "K1"}, {"SL", 2},        {"SCPH", "P1"}, {"JG", "F"},
                               {"YXQX", 360}, {"YXQZ", QDate(2020, 1, 1)}, {"FHJL", "合格"}, {"ZLZK", "合格"}, {"BZQK", "合格"}};
    // Copies the complete line and overlays the changes, so a case names just the fields that make
    // it differ.
    auto with = [&](QVariantMap changes) {
        QVariantMap m = complete;
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            m[it.key()] = it.value();
        return m;
    };
    // The pairs fix which finding wins. Batch beats warehouse, expiry beats trace codes, and
    // packing beats both conclusion and quality. A line with cost method "N" needs no warehouse,
    // quantity or batch. Changing the order of the checks changes the message the user sees.
    const Case cases[] = {
        {"complete, though expired", complete, true, true, ""},
        {"warehouse and batch missing: the batch", with({{"CKBM", ""}, {"SCPH", ""}}), false, false, "生产批号"},
        {"warehouse alone", with({{"CKBM", ""}}), false, false, "仓库"},
        {"no quantity", with({{"SL", 0}}), false, false, "数量"},
        {"not kept in stock: no warehouse, no quantity", with({{"CB", "N"}, {"CKBM", ""}, {"SL", 0}, {"SCPH", ""}}), false,
         false, ""},
        {"trace codes without JG_NEED", with({{"JG", "T"}}), false, false, ""},
        {"trace codes with JG_NEED", with({{"JG", "T"}}), true, false, "追溯码"},
        {"trace codes and expiry: the expiry", with({{"JG", "T"}, {"YXQZ", QVariant()}}), true, false, "有效期至"},
        {"review fields outside review", with({{"FHJL", ""}, {"ZLZK", ""}}), false, false, ""},
        {"review conclusion", with({{"FHJL", ""}}), false, true, "复核结论"},
        {"all three: packing", with({{"FHJL", ""}, {"ZLZK", ""}, {"BZQK", ""}}), false, true, "包装情况"},
    };
    for (const Case& c : cases) {
        // Rows pile up in the one row set, and each case looks at the row it has just appended.
        const int r = lines.Append();
        for (auto it = c.fields.cbegin(); it != c.fields.cend(); ++it)
            lines.setValue(r, it.key(), it.value());
        EXPECT_EQ(purchasing::MissingReturnLineItem(lines, r, c.traceCodes, c.review), QString::fromUtf8(c.missing)) << c.name;
    }
}

// A medicine typed into a new line takes the department's batch that expires first.
TEST_P(PurchaseReturnTest, EnteredMedicineTakesTheEarliestBatch)
{
    struct Case {
        const char* name;
        const char* code;
        const char* batch;      // "" : none
        const char* warehouse;
        double price;
        const char* told;       // "" : nothing
    };
    // Choice of batch and price are separate. Y1 takes batch P1 with cost 8, yet is priced 10, its
    // JJ. Y5 has a GZJ of 4 and a JJ of 3 and takes 4. Y3 has neither and falls back to its
    // batch's cost of 6.5.
    const Case cases[] = {
        {"earliest expiry", "Y1", "P1", "K1", 10, ""},
        {"equal expiry: the lower batch", "Y5", "PA", "K1", 4, ""},
        {"one batch in two warehouses: the larger stock", "Y6", "PX", "K2", 3, ""},
        {"a row without expiry first", "Y7", "PN", "K2", 3, ""},
        {"not kept in stock, without stock: its storage condition's warehouse", "Y2", "", "K2", 5, ""},
        {"no purchase price: the batch's cost", "Y3", "Z1", "K1", 6.5, ""},
        {"no available stock: not offered", "Y4", "", "", 0, "无符合条件的药品！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window per case gives an empty first line each time. The number can be the same
        // for them because no case saves.
        auto w = window();
        prompter.clear();
        type(*w, 0, "YPBM", c.code);
        EXPECT_EQ(prompter.texts().join("|"), QString::fromUtf8(c.told));
        // A message means the entry was refused: the code must be gone from the cell, and there is
        // no batch, warehouse or price to compare.
        if (*c.told) {
            EXPECT_TRUE(line(*w, 0, "YPBM").toString().isEmpty());
            continue;
        }
        EXPECT_EQ(line(*w, 0, "YPBM").toString(), c.code);
        EXPECT_EQ(line(*w, 0, "SCPH").toString().trimmed(), c.batch);
        EXPECT_EQ(line(*w, 0, "CKBM").toString().trimmed(), c.warehouse);
        // An accepted medicine starts with quantity 1, whether or not it is kept in stock.
        EXPECT_EQ(line(*w, 0, "SL").toDouble(), 1);
        EXPECT_DOUBLE_EQ(line(*w, 0, "DJ").toDouble(), c.price);
    }
}

// With PH_Auto the batch dialog chooses among two or more rows; one row needs none, and a closed
// dialog leaves the line as it was.
TEST_P(PurchaseReturnTest, BatchDialogWithPhAuto)
{
    dm->Settings.PH_Auto = true;
    testkit::PickerScript dialog("TFormChoiceSCPH");
    // The row index counts from 0 over the batches sorted by expiry, P1 then P2, so 1 picks P2,
    // which the automatic choice would not have taken.
    dialog.act = [](Pickers::Request& r) { *r.row = 1; };
    auto w = window();
    type(*w, 0, "YPBM", "Y8");
    EXPECT_EQ(dialog.runs, 0) << "a single row";
    EXPECT_EQ(line(*w, 0, "SCPH").toString(), "S1");

    w->navInsertClick();
    type(*w, 1, "YPBM", "Y1");
    EXPECT_EQ(dialog.runs, 1);
    EXPECT_EQ(line(*w, 1, "SCPH").toString(), "P2") << "the row chosen";

    // The script still counts a run when it answers as closed, so the count goes to 2 although
    // nothing is chosen.
    dialog.ok = false;
    w->navInsertClick();
    type(*w, 2, "YPBM", "Y1");
    EXPECT_EQ(dialog.runs, 2);
    EXPECT_TRUE(line(*w, 2, "YPBM").toString().isEmpty()) << "closed: the line unchanged";
}

// The price: the supplier's last stock-in price with the box ticked, else GZJ or JJ; the tax rate
// of the settings for a medicine without one.
TEST_P(PurchaseReturnTest, PricePreferenceAndDefaultTaxRate)
{
    // Y1 carries a tax rate of 0, which counts as having none, so the line gets this 13.
    dm->Settings.RT = 13;
    // The stock-in is approved and from G1, the supplier a new return starts with, so it can serve
    // as that supplier's last price.
    db::exec(conn(), "insert into RKD_ZB (ID, RQ, DWBM, SH) values ('RK1', '2024-05-01 00:00:00', 'G1', 'T')");
    // The price is 8 at a discount of 90, which gives 7.2. With a tax rate of 0 the price with tax
    // is the same.
    db::exec(conn(), "insert into RKD_MX (ID, NB, XH, YPBM, YJ, ZK, DJ, DJ_HS, RT) values ('RK1', 1, 1, 'Y1', 8, 90, 7.2, 7.2, 0)");
    auto w = window();
    type(*w, 0, "YPBM", "Y1");
    EXPECT_DOUBLE_EQ(line(*w, 0, "DJ").toDouble(), 10) << "JJ";
    EXPECT_DOUBLE_EQ(line(*w, 0, "RT").toDouble(), 13);
    // click() toggles the box and fires its signals, so the line already entered is priced again,
    // from 10 to 7.2.
    w->CheckBox_Price->click();
    EXPECT_DOUBLE_EQ(line(*w, 0, "DJ").toDouble(), 7.2) << "repriced for the supplier";
    w->navInsertClick();
    type(*w, 1, "YPBM", "Y1");
    EXPECT_DOUBLE_EQ(line(*w, 1, "DJ").toDouble(), 7.2) << "the supplier's last price";
    // The discount comes along with the price, since 7.2 is 8 x 90 / 100.
    EXPECT_DOUBLE_EQ(line(*w, 1, "ZK").toDouble(), 90);
}

// A quantity typed into a line of cost method "A" spreads over the batches, earliest first.
TEST_P(PurchaseReturnTest, QuantitySplitsOverBatches)
{
    struct Case {
        const char* name;
        const char* batch;
        const char* typed;
        const char* lines;  // SCPH:SL:DJ per line
    };
    // Typing 20 on P1 takes its 4 available at cost 8, then P2's 10 at cost 9, and puts the
    // remaining 6 on a line without batch at the medicine's JJ of 10. The quantity typed is thus
    // kept in full, even beyond the stock. Zero and negative quantities do not spread.
    const Case cases[] = {
        {"P2 covers 10", "P2", "10", "P2:10:9"},
        {"P1 holds 4 of 10", "P1", "10", "P1:4:8 P2:6:9"},
        {"more than the stock: the rest without batch", "P1", "20", "P1:4:8 P2:10:9 :6:10"},
        {"zero as typed", "P1", "0", "P1:0:8"},
        {"negative as typed", "P1", "-1", "P1:-1:8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = window();
        type(*w, 0, "YPBM", "Y1");
        // Typing the batch also sets the price to that batch's cost. Without this step the line
        // would keep the entry price of 10.
        type(*w, 0, "SCPH", c.batch);
        // Planted before the quantity is typed, to show that the split does not copy the typed
        // line's codes key to the lines it adds.
        w->document().lines().setValue(0, "UID", "1000000001");
        type(*w, 0, "SL", c.typed);
        EXPECT_EQ(batches(*w), c.lines);
        EXPECT_EQ(line(*w, 0, "UID").toString(), "1000000001") << "the typed line keeps its codes";
        for (int r = 1; r < w->document().lines().count(); ++r)
            EXPECT_TRUE(line(*w, r, "UID").toString().isEmpty()) << "an added line has no codes: " << r;
        // The header total must follow the split lines: 4 + 10 + 6 = 20 for the case that exceeds
        // the stock, and -1 for the negative one.
        double total = 0;
        for (int r = 0; r < w->document().lines().count(); ++r)
            total += line(*w, r, "SL").toDouble();
        EXPECT_EQ(w->document().headerValue("ZSL").toDouble(), total);
    }
}

// A batch typed or scanned into the cell: its stock row whatever its stock, priced at its cost.
TEST_P(PurchaseReturnTest, TypedBatch)
{
    auto w = window();
    // The refused entry leaves the line empty, so the next one can use it.
    type(*w, 0, "YPBM", "Y4");  // not offered: no stock
    EXPECT_TRUE(line(*w, 0, "YPBM").toString().isEmpty());
    type(*w, 0, "YPBM", "Y1");
    // A scanned link ends in the batch number. Only that last part may reach the cell, and it must
    // find the stock row with its receipt batch, expiry and cost.
    type(*w, 0, "SCPH", "https://m.example/trace/P2");
    EXPECT_EQ(line(*w, 0, "SCPH").toString(), "P2");
    EXPECT_EQ(line(*w, 0, "RKPH").toString(), "R2");
    EXPECT_EQ(line(*w, 0, "YXQZ").toDate(), QDate(2026, 6, 1));
    EXPECT_DOUBLE_EQ(line(*w, 0, "DJ").toDouble(), 9);
    // An unknown batch is kept as typed, but the receipt batch of P2 must go, or the line would
    // still point at P2's stock.
    type(*w, 0, "SCPH", "P9");
    EXPECT_EQ(line(*w, 0, "SCPH").toString(), "P9");
    EXPECT_TRUE(line(*w, 0, "RKPH").toString().isEmpty());
    EXPECT_DOUBLE_EQ(line(*w, 0, "DJ").toDouble(), 10) << "no row: the medicine's JJ";
    // A medicine not kept by batch takes none.
    w->navInsertClick();
    type(*w, 1, "YPBM", "Y2");
    type(*w, 1, "SCPH", "X1");
    EXPECT_TRUE(line(*w, 1, "SCPH").toString().isEmpty());
}

// The batch picker (command 403) puts the chosen row on an "A" line at its cost; the trace codes
// of such a line need its batch first.
TEST_P(PurchaseReturnTest, BatchPickerAndTraceCodesNeedTheBatch)
{
    testkit::PickerScript dialog("TFormChoiceSCPH");
    // The scripted warehouse K2 differs from the seeded row, which has R2 in K1. Finding K2 on the
    // line shows that the values come from the dialog and are not looked up again.
    dialog.result = {{"SCPH", "P2"}, {"RKPH", "R2"}, {"YXQZ", "2026-06-01"}, {"CKBM", "K2"}, {"CKMC", "阴凉库"},
                     {"CBJJ", 9}, {"KYSL", 10}};
    auto w = window();
    type(*w, 0, "YPBM", "Y1");
    // The automatic choice puts P1 on the line first, so P2 afterwards can only come from the
    // picker.
    ASSERT_EQ(line(*w, 0, "SCPH").toString(), "P1");
    EXPECT_TRUE(w->RunCommand(403));
    EXPECT_EQ(dialog.runs, 1);
    EXPECT_EQ(dialog.args.value("DocKind").toString(), "THD");
    EXPECT_EQ(dialog.args.value("DeptCode").toString(), "PD1");
    EXPECT_EQ(line(*w, 0, "SCPH").toString(), "P2");
    EXPECT_EQ(line(*w, 0, "RKPH").toString(), "R2");
    EXPECT_EQ(line(*w, 0, "YXQZ").toDate(), QDate(2026, 6, 1));
    EXPECT_EQ(line(*w, 0, "CKBM").toString(), "K2");
    EXPECT_DOUBLE_EQ(line(*w, 0, "DJ").toDouble(), 9);
    dialog.ok = false;
    w->RunCommand(403);
    EXPECT_EQ(line(*w, 0, "SCPH").toString(), "P2") << "closed: unchanged";

    // The batch is removed directly in the row set, bypassing the reaction to typing, and the
    // trace code command must then stop with its message.
    w->document().lines().setValue(0, "SCPH", QVariant());
    prompter.clear();
    w->TraceCodesClick();
    EXPECT_EQ(prompter.texts(), QStringList({"请先输入[生产批号]！"}));
}

// A trace code typed into the code cell: the medicine and batch it came in with, booked outgoing;
// twice is refused, and a line with codes keeps its medicine.
TEST_P(PurchaseReturnTest, TypedTraceCode)
{
    // The first seven characters are Y1's gtin in the seed.
    const QString code = "81234560000000000001";
    // The code came in with batch P2 in an approved stock-in, marked '1'. Entry by medicine code
    // would pick P1, so P2 on the line proves that the code's own batch is used.
    db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, NB, CODE, YPBM, SCPH, ZT, SH, UID) values "
                     "('RKD', 'RK1', 1, :c, 'Y1', 'P2', '1', 'T', 'U1')", {{"c", code}});
    auto w = window();
    prompter.clear();
    type(*w, 0, "YPBM", code);
    EXPECT_EQ(prompter.texts(), QStringList());
    EXPECT_EQ(line(*w, 0, "YPBM").toString(), "Y1");
    EXPECT_EQ(line(*w, 0, "SCPH").toString(), "P2");
    ASSERT_EQ(w->traceCodes().count(), 1);
    // The return books the code as '2', while the stock-in row it was found in keeps '1'.
    EXPECT_EQ(w->traceCodes().value(0, "ZT").toString(), "2");
    // UID ties the line to its trace codes. A line that has one refuses another medicine, as the
    // last step of this test shows.
    EXPECT_FALSE(line(*w, 0, "UID").toString().isEmpty());
    w->navInsertClick();
    // The first use is not saved yet, so the repeat has to be found among the codes this window
    // holds.
    type(*w, 1, "YPBM", code.toLower());
    EXPECT_EQ(prompter.texts(), QStringList({"该追溯码重复(已扫过)！"}));
    EXPECT_TRUE(line(*w, 1, "YPBM").toString().isEmpty());
    prompter.clear();
    type(*w, 0, "YPBM", "Y2");
    EXPECT_EQ(prompter.texts(), QStringList({"该行已输入有[追溯码]，不能再修改[药品编码]！"}));
    EXPECT_EQ(line(*w, 0, "YPBM").toString(), "Y1");
}

// The save's checks and the save; the due date follows the date and term.
TEST_P(PurchaseReturnTest, ChecksAndSave)
{
    auto w = window();
    EXPECT_EQ(w->document().headerValue("DWBM").toString(), "G1") << "the default supplier";
    EXPECT_EQ(w->document().headerValue("SKQX").toInt(), 45) << "its credit days";
    EXPECT_EQ(w->document().headerValue("BMBM").toString(), "PD1") << "the operator's department";
    prompter.clear();
    // The new return has just its empty line. The save drops it and then finds no lines to store,
    // which is why inserting one line afterwards gives a count of 1 and not 2.
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList({"还没有填写药品明细呢！"}));

    w->navInsertClick();
    ASSERT_EQ(w->document().lines().count(), 1) << "the empty line went at the save";
    type(*w, 0, "YPBM", "Y1");
    // Warehouse and batch are both cleared, and the message names the batch, because the later
    // finding replaces the earlier one.
    w->document().lines().setValue(0, "CKBM", QVariant());
    w->document().lines().setValue(0, "SCPH", QVariant());
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList({"当前行的[生产批号]还没有填写呢！"}));

    type(*w, 0, "SCPH", "P1");  // expired by now: a return may take it back
    // Typing P1 has put its seeded expiry on the line. This overwrites it with a date that is past
    // whenever the test runs.
    w->document().lines().setValue(0, "YXQZ", QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    // Combo box and header are cleared together so that neither still holds a settlement method at
    // the save.
    w->cbJSFS->setCurrentIndex(-1);
    w->document().setHeaderValue("JSFSBM", QVariant());
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList({"请先填写[结算方式]！"}));
    w->cbJSFS->setCurrentIndex(w->cbJSFS->findData("01"));
    // Setting the index in code is not a user's choice, so the handler is called by hand to bring
    // the method into the header.
    w->SettlementMethodChosen();
    w->DBComboBox_QX->setCurrentText("30");
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList({"保存成功！"}));
    // The number is read back from the document for the queries below, not assumed to be the one
    // typed.
    const QString id = w->document().currentId();
    const QDate day = stored("select RQ from THD_ZB where ID=:id", id).toDate();
    // The 30 days typed replace the supplier's 45, and the due date is counted from the stored
    // document date.
    EXPECT_EQ(stored("select SKQZ from THD_ZB where ID=:id", id).toDate(), day.addDays(30));
    EXPECT_EQ(stored("select count(*) from THD_MX where ID=:id", id).toInt(), 1);
    EXPECT_EQ(stored("select count(*) from THD_JS where ID=:id", id).toInt(), 1);
    EXPECT_EQ(stored("select ZY from THD_ZB where ID=:id", id).toString(), "采购退货[阿莫西林]");
}

// A typed supplier that matches nothing is told and leaves the header; one without department
// or handler of its own takes the operator's.
TEST_P(PurchaseReturnTest, SupplierEntry)
{
    auto w = window();
    // Setting the text does not leave the field, so the exit handler is called after it, here and
    // for the second supplier.
    w->Edit_DWBM->setText("ZZZ");
    prompter.clear();
    w->Edit_DWBMExit();
    EXPECT_EQ(prompter.texts(), QStringList({"无符合条件的供货商！"}));
    EXPECT_EQ(w->document().headerValue("DWBM").toString(), "G1");
    EXPECT_EQ(w->document().headerValue("SKQX").toInt(), 45);
    // The text is G2's JP and not its code, so the search must accept it as well.
    w->Edit_DWBM->setText("YGHS");
    w->Edit_DWBMExit();
    EXPECT_EQ(w->document().headerValue("DWBM").toString(), "G2");
    EXPECT_EQ(w->document().headerValue("JBRBM").toString(), "E1");
    // The null credit days must become 0. Keeping the 45 of the previous supplier would give a
    // wrong due date.
    EXPECT_EQ(w->document().headerValue("SKQX").toInt(), 0) << "no credit days";
    EXPECT_EQ(w->stYINSYE->text(), "30.00");
}

// Under GspCheck the ordinary window cannot approve; the review view can, asks for the review
// fields, and saves at closing without asking; the approval centre's entry is enabled.
TEST_P(PurchaseReturnTest, ReviewViewAndGspCheck)
{
    dm->Settings.GspCheck = true;
    // The section stands below PD1 by its FL value, so it tests that the department list includes
    // sections and not just the store itself.
    db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('PD101', '内科', 'PD1', 1, '科室', 'T', '')");
    storeReturn("T1", nullptr);
    auto w = window("T1");
    EXPECT_EQ(w->windowTitle(), "采购退货单");
    EXPECT_GE(w->cbBM->findData("PD101"), 0) << "a clinic section returns goods of its store too";
    EXPECT_FALSE(w->btOK->isEnabled());
    EXPECT_FALSE(w->btNotOK->isEnabled());
    EXPECT_FALSE(w->Panel_FH->isVisibleTo(w.get()));

    // The view is created without a parent, so the unique_ptr owns it and deletes it.
    std::unique_ptr<TFormCG_THD> review(TFormCG_THD::CreateForCheck(nullptr, *dm, "T1"));
    EXPECT_EQ(review->windowTitle(), "采购退货单复核 ( 单号: T1 )");
    EXPECT_TRUE(review->btOK->isEnabled());
    EXPECT_TRUE(review->Panel_FH->isVisibleTo(review.get()));
    EXPECT_TRUE(review->toolbar->isHidden());
    EXPECT_TRUE(review->CheckBox_Price->isHidden() || !review->CheckBox_Price->isEnabled());
    EXPECT_FALSE(review->RunCommand(101));
    EXPECT_EQ(review->btDYPZ->text(), "打印凭证(&D)");
    // No cell and no column button changes a line in review.
    for (const char* field : {"YPBM", "SCPH", "SL", "ZK", "DJ"}) {
        // The grid's own column number is needed here, and it must be found before it is used as
        // an index.
        const int c = review->grid().columnOf(field);
        ASSERT_GE(c, 0) << field;
        // A read-only column shows neither its "..." nor its up-down button.
        EXPECT_TRUE(review->grid().columns()[c].readOnly) << field;
        EXPECT_FALSE(review->grid().columns()[c].ellipsisReadOnly) << field;
    }
    prompter.clear();
    // T1 was stored with a null conclusion, so the approval stops at the review check and leaves
    // the stored state at 'F'.
    review->btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList({"当前行的[复核结论]还没有填写呢！"}));
    EXPECT_EQ(stored("select SH from THD_ZB where ID=:id", "T1").toString(), "F");

    review->DBComboBox_FHJL->setCurrentIndex(review->DBComboBox_FHJL->findText("不合格"));
    // QComboBox emits activated() for a user's choice but not for setCurrentIndex(), so the signal
    // is sent by hand to write the conclusion to the line.
    Q_EMIT review->DBComboBox_FHJL->activated(review->DBComboBox_FHJL->currentIndex());
    prompter.clear();
    // Closing stores the conclusion without approving and without a question. The empty prompter
    // is what proves that nothing was asked.
    EXPECT_TRUE(review->close());
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(stored("select FHJL from THD_MX where ID=:id", "T1").toString(), "不合格");
    EXPECT_TRUE(w->document().isOpen()) << "the ordinary window stays";

    // A save that fails at closing is told; the view closes all the same.
    std::unique_ptr<TFormCG_THD> again(TFormCG_THD::CreateForCheck(nullptr, *dm, "T1"));
    // The conclusion stored by the first view now fills the review fields, so the warehouse is the
    // one thing missing. The failed save must leave the stored K1 as it was.
    again->document().lines().setValue(0, "CKBM", QVariant());
    prompter.clear();
    EXPECT_TRUE(again->close());
    EXPECT_EQ(prompter.texts(), QStringList({"当前行的[仓库]还没有填写呢！"}));
    EXPECT_EQ(stored("select CKBM from THD_MX where ID=:id", "T1").toString(), "K1");

    RegisterPurchasingWindows();
    EXPECT_TRUE(WindowRegistry::HasReviewWindow("TFormCG_THD"));
    EXPECT_TRUE(WindowRegistry::Has("TFormCG_THD"));
}

// Without GspCheck the ordinary window approves a return whose review fields are empty.
TEST_P(PurchaseReturnTest, OrdinaryApprovalNeedsNoReview)
{
    // The return has the same null conclusion that stops the review view, but GspCheck is not
    // switched on here.
    storeReturn("T2", nullptr);
    auto w = window("T2");
    ASSERT_TRUE(w->btOK->isEnabled());
    prompter.clear();
    EXPECT_TRUE(w->DBEdit_XS->isEnabled());
    EXPECT_TRUE(w->cbJSFS->isEnabled());
    w->btOKClick();
    EXPECT_EQ(stored("select SH from THD_ZB where ID=:id", "T2").toString(), "T") << prompter.texts().join("|").toStdString();
    // Approved: the footer's amounts are shut with the header.
    EXPECT_FALSE(w->DBEdit_XS->isEnabled());
    EXPECT_FALSE(w->DBEdit_TJ->isEnabled());
    EXPECT_FALSE(w->cbJSFS->isEnabled());
}

// 参考 copies an approved stock-in: the department first; the empty line is filled and the rest
// appended, with the stock-in's batches, derived receipt batches and full quantities; a second
// copy appends with keys of its own; cancelling leaves the lines and names no stock-in.
TEST_P(PurchaseReturnTest, CopyFromAnApprovedStockIn)
{
    // This has to come before the copy, because the receipt batches expected on the copied lines
    // are written by the approval.
    approvedStockIn();
    testkit::PickerScript picker("TFormCX_CKDJ");
    picker.result = {{"ID", "S7"}};
    {
        auto none = window("N9");
        ASSERT_TRUE(none->tbCK->isEnabled());
        // The department is taken away after opening, as a new return fills it in by itself. The
        // refusal must come before the picker opens, hence no run.
        none->document().setHeaderValue("BMBM", QVariant());
        prompter.clear();
        none->tbCKClick();
        EXPECT_EQ(prompter.texts(), QStringList({"请先填写[部门]！"}));
        EXPECT_EQ(picker.runs, 0);
    }
    auto w = window();
    ASSERT_EQ(w->document().lines().count(), 1) << "the new return's empty line";
    prompter.clear();
    w->tbCKClick();
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
    const RefPickRequest asked = picker.args.value("Request").value<RefPickRequest>();
    EXPECT_EQ(asked.source, RefSource::RKD);
    EXPECT_EQ(asked.mode, RefPickMode::Plain) << "the stock-in is not marked as used";
    EXPECT_EQ(asked.deptCode, "PD1");
    EXPECT_EQ(asked.partnerCode, "G1");
    EXPECT_EQ(w->document().headerValue("ID_RKD").toString(), "S7");
    // Y1 keeps the stock-in's warehouse K1 over the K2 of its storage condition: one store.
    EXPECT_EQ(lineList(*w, {"YPBM", "SCPH", "RKPH", "SL", "JE", "CKBM"}), "Y1:B7:RKDS7:10:80:K1 Y8:B8:RKDS7:2:6:K2");
    // The total is the stock-in's two amounts, 80 + 6.
    EXPECT_EQ(w->document().headerValue("ZJE").toDouble(), 86) << "totals after the copy";
    EXPECT_EQ(w->currentLine(), 0);

    w->tbCKClick();
    ASSERT_EQ(w->document().lines().count(), 4) << "appended after the first copy";
    // The stock-in's own line keys are 1 and 2, so copying them unchanged would repeat them in the
    // second copy. A set of four shows that new keys were given.
    QSet<int> keys;
    for (int r = 0; r < 4; ++r)
        keys.insert(line(*w, r, "XH").toInt());
    EXPECT_EQ(keys.size(), 4) << "every copied line its own key";
    // Cancelling clears the link to the stock-in even though the lines copied from it earlier
    // stay.
    picker.ok = false;
    w->tbCKClick();
    EXPECT_EQ(w->document().headerValue("ID_RKD").toString(), "");
    EXPECT_EQ(w->document().lines().count(), 4);
    picker.ok = true;
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList({"保存成功！"})) << "two copies save with their own keys";

    // Approved, the return takes the goods out of the rows the stock-in made; partly sold, the
    // full quantity copied is refused.
    for (const bool partlySold : {true, false}) {
        SCOPED_TRACE(partlySold ? "partly sold" : "all there");
        auto r = window(partlySold ? "C1" : "C2");
        r->tbCKClick();
        // The amount is lowered together with the quantity, 7 x 8 = 56, so the row stays
        // consistent with its cost.
        if (partlySold)
            db::exec(conn(), "update KC_KCDTB set KCSL=7, KYSL=7, KCJE=56 where RKPH='RKDS7' and YPBM='Y1'");
        prompter.clear();
        r->btOKClick();
        const QString row = QString("%1/%2").arg(
            db::scalar(conn(), "select KCSL from KC_KCDTB where YPBM='Y1' and RKPH='RKDS7'").toDouble()).arg(
            db::scalar(conn(), "select KCSL from KC_KCDTB where YPBM='Y8' and RKPH='RKDS7'").toDouble());
        if (partlySold) {
            EXPECT_EQ(prompter.texts(), QStringList({"审核通过失败！原因：审核通过后，当前行药品的可用库存数量(7)将为负数！"}));
            // Y8's 2 would have been enough, but nothing is taken from it either: a refused
            // approval changes no stock for any line.
            EXPECT_EQ(row, "7/2");
            // Puts back the full 10 and 80 for the pass that must succeed.
            db::exec(conn(), "update KC_KCDTB set KCSL=10, KYSL=10, KCJE=80 where RKPH='RKDS7' and YPBM='Y1'");
        } else {
            EXPECT_EQ(stored("select SH from THD_ZB where ID=:id", "C2").toString(), "T") << prompter.texts().join('|').toStdString();
            // The copied quantities, 10 and 2, take exactly what the stock-in brought, so both
            // rows end at 0. The return saved earlier without approval has not reduced them.
            EXPECT_EQ(row, "0/0");
        }
    }
}

// The scanning box, entry by entry: quantity and price of the current line, a settlement code,
// a trace code (the batch it came in with, not the earliest), the same code again, an extra
// barcode and a searched barcode; the box is emptied every time.
TEST_P(PurchaseReturnTest, ScanningBox)
{
    db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('02', '支票', 0, 'T')");
    db::exec(conn(), "insert into YP_YPDM (YPBM, YPTM) values ('Y8', 'X8001')");
    const QString code = "81234560000000000001";
    db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, NB, CODE, YPBM, SCPH, ZT, SH, UID) values "
                     "('RKD', 'RK1', 1, :c, 'Y1', 'P2', '1', 'T', 'U1')", {{"c", code}});
    auto w = window();
    ASSERT_TRUE(w->Edit_Codebar->isEnabled());
    type(*w, 0, "YPBM", "Y8");
    ASSERT_EQ(line(*w, 0, "YPBM").toString(), "Y8");
    struct Case {
        QString scanned;
        QString lines;  // YPBM:SCPH:SL:DJ of every line
        QStringList messages;
    };
    // The entries run in one window and build on each other, so their order matters. "+3" sets the
    // quantity and "2.5" the price, while "02" is a settlement code and leaves the price alone.
    // The trace code adds P2 at Y1's JJ of 10 and not at the batch's cost of 9. X8001 gives Y8 a
    // line of its own instead of raising the first one. 690005 is Y5's seeded barcode.
    const Case cases[] = {
        {"+3", "Y8:S1:3:3", {}},
        {"2.5", "Y8:S1:3:2.5", {}},
        {"02", "Y8:S1:3:2.5", {}},
        {code, "Y8:S1:3:2.5 Y1:P2:1:10", {}},
        {code.toLower(), "Y8:S1:3:2.5 Y1:P2:1:10", {"该追溯码重复(已扫过)！"}},
        {"X8001", "Y8:S1:3:2.5 Y1:P2:1:10 Y8:S1:1:3", {}},
        {"690005", "Y8:S1:3:2.5 Y1:P2:1:10 Y8:S1:1:3 Y5:PA:1:4", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scanned.toStdString());
        prompter.clear();
        w->Edit_Codebar->setText(c.scanned);
        // The scanner ends its input with Enter; the signal is sent by hand because setText() does
        // not raise it.
        Q_EMIT w->Edit_Codebar->returnPressed();
        EXPECT_EQ(prompter.texts(), c.messages);
        EXPECT_EQ(w->Edit_Codebar->text(), "");
        QStringList shown;
        for (int r = 0; r < w->document().lines().count(); ++r)
            shown << QString("%1:%2:%3:%4")
                         .arg(line(*w, r, "YPBM").toString().trimmed(), line(*w, r, "SCPH").toString().trimmed())
                         .arg(line(*w, r, "SL").toDouble())
                         .arg(line(*w, r, "DJ").toDouble());
        EXPECT_EQ(shown.join(' '), c.lines);
    }
    EXPECT_EQ(w->document().headerValue("JSFSBM").toString(), "02");
    // The code was scanned twice but may be booked just once.
    ASSERT_EQ(w->traceCodes().count(), 1);
    EXPECT_EQ(w->traceCodes().value(0, "ZT").toString(), "2") << "booked outgoing";
}

// The review view's panel: the conclusion dates the review, 签字 waits for its dialog and signs
// the current line only, 全部合格 judges every line, and the approval then passes.
TEST_P(PurchaseReturnTest, ReviewPanelSignsAndPassesAll)
{
    dm->Settings.GspCheck = true;
    storeReturn("T3", nullptr);
    // This line leaves the review fields null. Its batch S1 and receipt batch RB match a seeded
    // stock row, so the approval at the end can take the goods.
    db::exec(conn(), "insert into THD_MX (ID, NB, XH, YPBM, YPMC, SCPH, RKPH, YXQZ, YXQX, SL, DJ, JE, HJ, CB, JG, CKBM, CKMC) "
                     "values ('T3', 2, 12, 'Y8', '单批药', 'S1', 'RB', '2027-01-01 00:00:00', 0, 1, 3, 3, 3, 'A', 'F', "
                     "'K2', '阴凉库')");
    // The dialog is removed first to see the button shut. The view is created again after the
    // registration, so its button can reflect the dialog now available.
    WindowRegistry::Unregister("TFormSign");
    {
        std::unique_ptr<TFormCG_THD> review(TFormCG_THD::CreateForCheck(nullptr, *dm, "T3"));
        EXPECT_FALSE(review->btSign->isEnabled()) << "no signature dialog registered";
        EXPECT_TRUE(review->btAllPassed->isEnabled());
        review->close();
    }
    QStringList asked;
    // Stands in for the signature dialog and hands over the signer in two dynamic properties. It
    // captures the local list by reference, so it must be unregistered before the test ends.
    WindowRegistry::Register("TFormSign", [&asked](QWidget* owner, const QStringList& args) -> QWidget* {
        asked = args;
        auto* d = new QDialog(owner);
        d->setProperty("SignerCode", "E1");
        d->setProperty("SignerName", QStringLiteral("李四"));
        return d;
    });
    std::unique_ptr<TFormCG_THD> review(TFormCG_THD::CreateForCheck(nullptr, *dm, "T3"));
    ASSERT_TRUE(review->btSign->isEnabled());
    review->setCurrentLine(1);
    // The hook has to be set before the click, because the click does not return until the dialog
    // is closed.
    testkit::onNextModal([](QWidget* d) { qobject_cast<QDialog*>(d)->reject(); });
    review->btSignClick();
    EXPECT_TRUE(line(*review, 1, "FHR2").toString().isEmpty()) << "cancelled";
    testkit::onNextModal([](QWidget* d) { qobject_cast<QDialog*>(d)->accept(); });
    review->btSignClick();
    // The dialog is asked for signers of the return's department who hold the reviewer's post.
    EXPECT_EQ(asked, (QStringList{"PD1", QStringLiteral("复核岗")}));
    EXPECT_EQ(line(*review, 1, "FHR2").toString(), "李四");
    EXPECT_TRUE(line(*review, 0, "FHR2").toString().isEmpty()) << "only the current line";
    EXPECT_EQ(review->DBEdit_FHR2->text(), "李四");

    review->DBComboBox_FHJL->setCurrentIndex(review->DBComboBox_FHJL->findText("不合格"));
    Q_EMIT review->DBComboBox_FHJL->activated(review->DBComboBox_FHJL->currentIndex());
    // Choosing a conclusion dates the current line with the session date and leaves the other
    // undated.
    EXPECT_EQ(line(*review, 1, "FHRQ").toDate(), dm->SessionDate);
    EXPECT_TRUE(line(*review, 0, "FHRQ").isNull());
    prompter.clear();
    review->btOKClick();
    // The second line has a conclusion by now, even an unfavourable one, so the message is about
    // the first.
    EXPECT_EQ(prompter.texts(), QStringList({"当前行的[复核结论]还没有填写呢！"})) << "the first line's";

    // Passing all overwrites the second line's unfavourable conclusion too, and dates the first
    // line, which had no date yet.
    review->btAllPassedClick();
    EXPECT_EQ(lineList(*review, {"BZQK", "ZLZK", "FHJL"}), "合格:合格:合格 合格:合格:合格");
    EXPECT_EQ(line(*review, 0, "FHRQ").toDate(), dm->SessionDate);
    prompter.clear();
    review->btOKClick();
    EXPECT_EQ(stored("select SH from THD_ZB where ID=:id", "T3").toString(), "T") << prompter.texts().join('|').toStdString();
    // The signature given before must survive the passing of all lines and reach the table with
    // the approval.
    EXPECT_EQ(stored("select FHR2 from THD_MX where ID=:id and NB=2", "T3").toString(), "李四");
    EXPECT_FALSE(review->btSign->isEnabled());
    EXPECT_FALSE(review->btAllPassed->isEnabled());
    EXPECT_FALSE(review->DBComboBox_FHJL->isEnabled());
    // The registered function refers to a local of this test, so leaving it in place would let a
    // later call use a list that no longer exists.
    WindowRegistry::Unregister("TFormSign");
}

// Line events: a new line is judged fit without GspCheck (empty under it); an approved return
// takes no line and loses none; a deleted line's trace codes go with it.
TEST_P(PurchaseReturnTest, LineEvents)
{
    for (const bool gsp : {false, true}) {
        SCOPED_TRACE(gsp ? "GspCheck" : "no GspCheck");
        // The setting is changed before the window is opened, and each pass has its own number.
        dm->Settings.GspCheck = gsp;
        auto w = window(gsp ? "N2" : "N1");
        w->navInsertClick();
        const int row = w->currentLine();
        // The text is split at the spaces to get the cells of the inserted line, whatever its
        // position.
        EXPECT_EQ(lineList(*w, {"BZQK", "ZLZK", "FHJL"}).split(' ').value(row), gsp ? "::" : "合格:合格:合格");
        EXPECT_EQ(line(*w, row, "FHRQ").toDate(), gsp ? QDate() : dm->SessionDate);
    }
    // The return at the end is approved in the ordinary window, which GspCheck would forbid.
    dm->Settings.GspCheck = false;

    const QString code = "81234560000000000001";
    db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, NB, CODE, YPBM, SCPH, ZT, SH, UID) values "
                     "('RKD', 'RK1', 1, :c, 'Y1', 'P2', '1', 'T', 'U1')", {{"c", code}});
    auto w = window("N3");
    type(*w, 0, "YPBM", code);
    w->navInsertClick();
    type(*w, 1, "YPBM", "Y8");
    ASSERT_EQ(w->traceCodes().count(), 1);
    w->setCurrentLine(0);
    w->navDeleteClick();
    EXPECT_EQ(w->traceCodes().count(), 0) << "the line's code went with it";
    EXPECT_EQ(lineList(*w, {"YPBM"}), "Y8");
    // What remains is Y8 with quantity 1 at price 3. Y1's amount must have left the total with its
    // line.
    EXPECT_EQ(w->document().headerValue("ZJE").toDouble(), 3) << "totals after the deletion";

    storeReturn("T4", "合格");
    auto approved = window("T4");
    approved->btOKClick();
    ASSERT_TRUE(approved->document().approved()) << prompter.texts().join('|').toStdString();
    approved->navInsertClick();
    approved->navDeleteClick();
    EXPECT_EQ(approved->document().lines().count(), 1);
}

// The header's department: a changed one forgets the handler and the last warehouse and gives
// every line its warehouse; its handlers are its store keepers.
TEST_P(PurchaseReturnTest, DepartmentChange)
{
    db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('PD2', '二店', '*', 0, '自营', 'T', '')");
    // K3 names no storage condition and holds no stock of Y1, yet it must be given to the line as
    // the new department's warehouse.
    db::exec(conn(), "insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('K3', '二店库', '', 'PD2', 'T')");
    db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E2', '王五', 'T', 'PD2', '库管岗'), "
                     "('E3', '赵六', 'T', 'PD2', '营业员')");
    // Handlers limited to the department and to the posts the kind names.
    dm->Settings.Limit_YG = true;
    dm->Settings.Limit_GW = true;
    auto w = window();
    type(*w, 0, "YPBM", "Y1");
    ASSERT_EQ(line(*w, 0, "CKBM").toString(), "K1");
    // A handler is planted first; otherwise the empty value expected after the change would prove
    // nothing.
    w->document().setHeaderValue("JBRBM", "E0");
    w->cbBM->setCurrentIndex(w->cbBM->findData("PD2"));
    w->cbBMChange();
    EXPECT_EQ(w->document().headerValue("BMMC").toString(), "二店");
    EXPECT_TRUE(w->document().headerValue("JBRBM").toString().isEmpty());
    EXPECT_EQ(w->StockDept(), "PD2");
    EXPECT_EQ(lineList(*w, {"CKBM", "CKMC"}), "K3:二店库");
    EXPECT_EQ(w->LastWarehouse, "");
    EXPECT_GE(w->cbYG->findData("E2"), 0);
    EXPECT_LT(w->cbYG->findData("E3"), 0) << "a shop assistant handles no return";
    EXPECT_LT(w->cbYG->findData("E0"), 0) << "another department's";
}

// Settlement: a method standing for several makes one line per other listed method, numbered in
// the list's order; the amount received goes to the first; the allocation dialog gets the
// return's kind, then the focus goes to approval; an ordinary method leaves one line.
TEST_P(PurchaseReturnTest, SettlementMethods)
{
    // 09 with LX 9 is the method that stands for several. It does not list itself, and 05 is not
    // in use, so 01, 02 and 03 remain.
    db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('02', '支票', 0, 'T'), ('03', '汇款', 1, 'T'), "
                     "('09', '多帐户', 9, 'T'), ('05', '停用', 0, 'F')");
    testkit::PickerScript allocation("TFormAssignJE1");
    auto w = window();
    type(*w, 0, "YPBM", "Y2");
    // Y2 has cost method "N", so the quantity stays on one line and makes 10 x 5 = 50.
    type(*w, 0, "SL", "10");
    ASSERT_EQ(w->document().headerValue("ZHJ").toDouble(), 50);
    w->cbJSFS->setCurrentIndex(w->cbJSFS->findData("09"));
    w->SettlementMethodChosen();
    // The reference is used again after the second choice of a method, so the window must refill
    // this row set and not replace it.
    RowSet& js = w->settlementLines();
    QStringList made;
    for (int r = 0; r < js.count(); ++r)
        made << js.value(r, "XH").toString() + ":" + js.value(r, "BM").toString().trimmed();
    EXPECT_EQ(made, (QStringList{"1:01", "2:02", "3:03"}));
    EXPECT_EQ(w->btAssignJE->focusPolicy(), Qt::StrongFocus);
    w->DBEdit_TJ->setText("5");
    // setText() does not emit editingFinished(), so the signal is sent to make the window take
    // over the amount.
    Q_EMIT w->DBEdit_TJ->editingFinished();
    w->DBEdit_XS->setText("10");
    Q_EMIT w->DBEdit_XS->editingFinished();
    EXPECT_EQ(js.value(0, "JSJE").toDouble(), 10);
    const auto amounts = [&] {
        return QString("%1/%2/%3").arg(w->document().headerValue("YJS").toDouble()).arg(
            w->document().headerValue("WJS").toDouble()).arg(w->document().headerValue("EJS").toDouble());
    };
    // Of the 50, 5 are deducted, which leaves 45 receivable. Of these, 10 are received and 35 stay
    // open.
    EXPECT_EQ(amounts(), "45/35/10");
    EXPECT_EQ(w->DBEdit_YS->text(), "45.00");
    w->btAssignJEClick();
    EXPECT_EQ(allocation.runs, 1);
    EXPECT_EQ(allocation.args.value("DocKind").toString(), "THD");

    w->cbJSFS->setCurrentIndex(w->cbJSFS->findData("02"));
    w->SettlementMethodChosen();
    ASSERT_EQ(js.count(), 1);
    EXPECT_EQ(js.value(0, "BM").toString().trimmed(), "02");
    // The three lines become one, and the 10 already received must move to the new method.
    EXPECT_EQ(js.value(0, "JSJE").toDouble(), 10) << "the amount received on it";
    w->btAssignJEClick();
    EXPECT_EQ(allocation.runs, 1) << "one method: nothing to allocate";
}

// Printing: seven rows a page when the format says 0, each page's subtotal of HJ, the receivable
// as the total; an approved return's settlement history and voucher; the grid's own Insert and
// Ctrl+Delete add and remove nothing.
TEST_P(PurchaseReturnTest, PrintSideViewsAndGridKeys)
{
    storeReturn("T5", "合格");
    // Each added line's HJ equals its number. With the first line's HJ set to 1 below, the nine
    // lines carry 1 to 9, which makes the page subtotals easy to derive.
    for (int i = 2; i <= 9; ++i)
        db::exec(conn(), "insert into THD_MX (ID, NB, XH, YPBM, YPMC, SCPH, RKPH, SL, DJ, JE, HJ, CB, JG, CKBM, CKMC) values "
                         "('T5', :n, :x, 'Y2', '棉签', '', '', 1, :p, :p, :p, 'N', 'F', 'K1', '常温库')",
                 {{"n", i}, {"x", 20 + i}, {"p", double(i)}});
    db::exec(conn(), "update THD_MX set HJ=1 where ID='T5' and NB=1");
    // State, voucher number and receivable are written straight to the table, because printing and
    // the side views just need an approved return and not its stock posting.
    db::exec(conn(), "update THD_ZB set SH='T', PZH='记-3', YJS=45 where ID='T5'");
    auto w = window("T5");
    ASSERT_TRUE(w->document().approved());
    EXPECT_EQ(w->document().kind().printTotal, "YJS");
    db::exec(conn(), "update GG_PZ set AllRows=0 where ShortName='THD'");
    // The window was opened before the row count was set to 0, so the format is loaded again. The
    // 0 then becomes seven rows a page.
    w->LoadPrintFormat();
    const BillPrintValues values(BillPrintContextOf(*dm), w->document().header(), 0, &w->document().lines(), "采购退货单", 45);
    EXPECT_EQ(testkit::PageFooterTexts(*w, values, "XJ=[CurrentXJ] AR=[AllRows]"),
              (QStringList{"XJ=28 AR=7", "XJ=17 AR=7"}))
        << "1+…+7, then 8+9";

    testkit::PickerScript history("TFormCX_JSLC");
    testkit::PickerScript voucher("TFormCX_JZPZ");
    QVariantMap given;
    // Keeps a copy of the record handed to the history dialog, for comparison after the click.
    history.act = [&](Pickers::Request& r) {
        ASSERT_TRUE(r.record);
        given = *r.record;
    };
    auto shown = window("T5");
    ASSERT_TRUE(shown->btJSLC->isEnabled());
    ASSERT_TRUE(shown->btDYPZ->isEnabled());
    shown->btJSLC->click();
    EXPECT_EQ(history.args.value("DocKind").toString(), "THD");
    EXPECT_EQ(given.value("ID").toString(), "T5");
    shown->btDYPZ->click();
    EXPECT_EQ(voucher.args.value("VoucherNumber").toString(), "记-3");

    auto open = window("N1");
    type(*open, 0, "YPBM", "Y8");
    // The events go straight to the view without focus. The count is checked after each key, so an
    // insertion cannot be hidden by the deletion that follows.
    for (const auto& [key, modifiers] : {std::pair{Qt::Key_Insert, Qt::NoModifier}, std::pair{Qt::Key_Delete, Qt::ControlModifier}}) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(open->grid().view(), &press);
        EXPECT_EQ(open->document().lines().count(), 1) << key;
    }
}

// TEST_P cases run only when their fixture is instantiated, so without this line just the check of
// the declared kind would run.
INSTANTIATE_BOTH_KINDS(PurchaseReturnTest);
