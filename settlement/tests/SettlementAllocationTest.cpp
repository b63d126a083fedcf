/*
 * Runs a settlement allocation over header, method-row and insurance sets loaded from a test
 * database, and checks totals, rows, refund and prompts. Each case goes through open(), which
 * inserts document D1, loads the sets and builds the allocation over them. The tests then type
 * amounts and call Confirm, Reset or Close, and read the outcome from those same sets. Settings,
 * the method list and a prepared insurance set take effect when open() passes them on, so they are
 * set before it. A test that opens more than once calls reset() in between, because each case uses
 * the same document ID.
 */
#include "SettlementAllocation.h"
#include "CheckoutMethods.h"

#include "DataModuleTest.h"
#include "FakeInsurance.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

using settlement::AllocationSettings;
using settlement::SettlementAllocation;

// A null amount shows as "-", so a row nobody filled in can be told from one holding 0.00. A value
// of 12.5 gives "12.50".
QString cell(const QVariant& v) { return v.isNull() ? QStringLiteral("-") : QString::number(v.toDouble(), 'f', 2); }

QString rendered(const testkit::Prompt& p)
{
    // The whole mask is compared, not just tested for non-zero: if the icon constant has several
    // bits, another icon sharing one of them would otherwise pass for a warning.
    return p.caption + ((p.flags & mb::IconWarning) == mb::IconWarning ? " ! " : " ") + p.text;
}

// The document tables of each kind that opens the allocation.
struct Tables {
    QString header, rows;
};
// XTD and XTD_POS share the tables XTD_ZB and XTD_JS; for the other kinds the kind itself is the
// prefix, so RKD gives RKD_ZB and RKD_JS.
Tables tablesOf(const QString& kind)
{
    const QString k = kind.startsWith("XTD") ? QStringLiteral("XTD") : kind;
    return {k + "_ZB", k + "_JS"};
}

// The enabled methods of CheckoutMethods.h: cash 01, deposit 02, stored-value card 03, insurance
// card 04, Alipay 05, WeChat 06, points 08, multi-account 09. The purchase documents are given
// only cash, deposit and the multi-account method, as their windows give them. [Public] JSFS is 01.
class SettlementAllocationTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        InsertCheckoutMethods(conn());
    }

    // The document D1 of a kind with 'due' to settle, its method and approval, and the
    // allocation over its sets, opened.
    void open(const QString& kind, double due, const char* method = "09", const char* sh = "F",
              const QString& source = {})
    {
        kind_ = kind;
        const Tables t = tablesOf(kind);
        // The header starts with 30 in XJS and EJS and due - 30 in WJS, whatever rows exist. A
        // document of 100 without rows must therefore show "0.00 0.00 100.00" after opening, which
        // proves that the totals were counted again from the rows and not taken from the header.
        db::exec(conn(), "insert into " + t.header + " (ID, YJS, XJS, EJS, WJS, SH, JSFSBM, BMBM) values "
                         "('D1', :due, 30, 30, :open, :sh, :m, 'B1')",
                 {{"due", due}, {"open", due - 30}, {"sh", sh}, {"m", method}});
        // Replacing these sets while an allocation still works on them would pull its data away,
        // so reset() drops the allocation before the next open().
        header = std::make_unique<RowSet>(conn());
        header->Open("select * from " + t.header + " where ID = :id", {{"id", "D1"}}, db::Name::table(conn(), t.header));
        rows = std::make_unique<RowSet>(conn());
        rows->Open("select * from " + t.rows + " where ID = :id order by XH", {{"id", "D1"}},
                   db::Name::table(conn(), t.rows));
        methods = std::make_unique<RowSet>(conn());
        // The order by BM matters: new rows are numbered in the order of this set. Sales returns
        // get every enabled method, the purchase kinds those with LX 0, 1 or 9.
        methods->Open(kind.startsWith("XTD") ? "select * from BM_JSFS where QY_FLAG = 'T' order by BM"
                                             : "select * from BM_JSFS where QY_FLAG = 'T' and LX in (0, 1, 9) order by BM",
                      {}, db::Name("BM_JSFS"));
        // An insurance set that a test prepared beforehand is kept. Otherwise the set is loaded
        // for D1 and stays empty unless the table already holds a row for that return.
        if (!insurance) {
            insurance = std::make_unique<RowSet>(conn());
            insurance->Open("select * from YB_JSXX where DJLX = 'XTD' and DJID = :id", {{"id", "D1"}}, db::Name("YB_JSXX"));
        }
        a = std::make_unique<SettlementAllocation>(&owner, *header, *rows, withInsurance ? insurance.get() : nullptr,
                                                   *methods, kind, source, settings);
        a->Open();
    }
    // The sale S1's insurance settlement, with shares that tell the refund rules apart.
    void storeSaleRecord()
    {
        // The amounts are chosen so that different sums give different refunds: 10 + 5 is 15.00,
        // adding 1, 0.5 and 0.25 gives 16.75, and 10 + 5 + 2 + 3 gives 20.00. OS 1, department B0
        // and Status '1' differ from what the return's own row must hold, so a plain copy of the
        // sale would be noticed.
        db::exec(conn(), "insert into YB_JSXX (DJLX, DJID, OS, BMBM, PersonCode, PersonName, VisitNumber, SettlementNumber, "
                         "PayDept, Status, TCZF, GRZF, DETC, GWYBZ, JGDZ, GJZF, QBZF, HJ, ZFZF) values ('XSD', 'S1', 1, "
                         "'B0', 'P7', '李四', 'V9', 'J9', 'D3', '1', 10, 5, 1, 0.5, 0.25, 2, 3, -40, 18.25)");
    }
    // Rows are looked up by method code because their positions move: OK drops the empty rows and
    // renumbers the rest. The result is -1 when the method has no row.
    int rowOf(const QString& bm) const
    {
        for (int r = 0; r < rows->count(); ++r)
            if (rows->value(r, "BM").toString() == bm)
                return r;
        return -1;
    }
    bool type(const QString& bm, const QString& text) { return a->SetAmountText(rowOf(bm), text); }
    // Reads what the allocation wrote into the header. With 30 allocated out of 100 the text is
    // "30.00 30.00 70.00"; the last figure turns negative when more than the due amount is
    // allocated.
    QString totals() const
    {
        QStringList s;
        for (const char* f : {"XJS", "EJS", "WJS"})
            s << cell(header->value(0, f));
        return s.join(' ');
    }
    // Gives number, method and amount of each row, such as "1:01=30.00, 2:02=-", and an empty text
    // when no rows are left. One comparison thus covers which rows remain, their order, their
    // numbering and their amounts.
    QString rowsText() const
    {
        QStringList s;
        for (int r = 0; r < rows->count(); ++r)
            s << rows->value(r, "XH").toString() + ":" + rows->value(r, "BM").toString() + "=" + cell(rows->value(r, "JSJE"));
        return s.join(", ");
    }
    // Returns everything shown since the prompter was last cleared, so comparing the whole list
    // also catches a prompt that should not have appeared.
    QStringList prompts() const
    {
        QStringList s;
        for (const testkit::Prompt& p : prompter.prompts())
            s << rendered(p);
        return s;
    }
    // Prepares for another open() within the same test. The settings and the table YB_JSXX are
    // left alone, so a sale stored once serves all later cases, and a vendor or district set
    // earlier stays until it is changed.
    void reset()
    {
        // The allocation goes first, since it works on the insurance set dropped next. Without
        // that second step open() would keep the previous case's insurance set.
        a.reset();
        insurance.reset();
        prompter.clear();
        // D1 is inserted again by the next open(), and rows left over from the last case would be
        // taken for stored ones.
        for (const char* t : {"RKD_ZB", "RKD_JS", "THD_ZB", "THD_JS", "CJD_ZB", "CJD_JS", "XTD_ZB", "XTD_JS"})
            db::exec(conn(), QStringLiteral("delete from ") + t);
    }

    QWidget owner;
    // 01 is the default method, which takes the place of the multi-account method when the cursor
    // is positioned.
    AllocationSettings settings{"01", "", ""};
    bool withInsurance = true;
    QString kind_;
    std::unique_ptr<RowSet> header, rows, methods, insurance;
    // Declared last and so destroyed first, while the sets and the owner widget it was built with
    // still exist.
    std::unique_ptr<SettlementAllocation> a;
};

// Every kind gets one row per method but the multi-account one, numbered in the methods' order;
// only the sales returns' rows keep the method's kind.
TEST_P(SettlementAllocationTest, ADocumentWithoutRowsGetsOneRowPerMethod)
{
    struct Case {
        const char* kind;
        const char* rows;
        const char* kinds;  // LX of the rows; empty: the rows keep none
    };
    // The purchase kinds load 01, 02 and 09 and get two rows. The sales returns load eight methods
    // and get seven rows; as there is no 07 among them, method 08 has the number 7.
    const Case cases[] = {
        {"RKD", "1:01=-, 2:02=-", ""},
        {"THD", "1:01=-, 2:02=-", ""},
        {"CJD", "1:01=-, 2:02=-", ""},
        {"XTD", "1:01=-, 2:02=-, 3:03=-, 4:04=-, 5:05=-, 6:06=-, 7:08=-", "0 1 2 3 5 6 8"},
        {"XTD_POS", "1:01=-, 2:02=-, 3:03=-, 4:04=-, 5:05=-, 6:06=-, 7:08=-", "0 1 2 3 5 6 8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        reset();
        open(c.kind, 100);
        EXPECT_EQ(rowsText(), c.rows);
        QStringList kinds;
        // Not every kind's row table has an LX column. Where it is absent the list stays empty,
        // which is what the purchase cases expect.
        if (rows->columnIndex("LX") >= 0)
            for (int r = 0; r < rows->count(); ++r)
                kinds << rows->value(r, "LX").toString();
        EXPECT_EQ(kinds.join(' '), c.kinds);
        EXPECT_EQ(rows->value(0, "ID").toString(), "D1");
        EXPECT_EQ(totals(), "0.00 0.00 100.00");
        EXPECT_TRUE(a->rowsLocked());
    }
}

TEST_P(SettlementAllocationTest, StoredRowsStayAsTheyAre)
{
    // One stored row is enough to stop the filling-in: cash gets no row beside it. The totals
    // follow the stored 40, leaving 60 of 100, and PH shows that the row itself was not rebuilt.
    db::exec(conn(), "insert into RKD_JS (ID, XH, BM, MC, JSJE, PH) values ('D1', 1, '02', '预存款', 40, 'B-7')");
    open("RKD", 100);
    EXPECT_EQ(rowsText(), "1:02=40.00");
    EXPECT_EQ(rows->value(0, "PH").toString(), "B-7");
    EXPECT_EQ(totals(), "40.00 40.00 60.00");
}

// The cursor at opening: the header's method, the default one for the multi-account one, the
// first row for a method without a row.
TEST_P(SettlementAllocationTest, TheCursorStartsOnTheHeadersMethod)
{
    struct Case {
        const char* method;
        const char* defaultMethod;
        const char* current;
    };
    // The default replaces the multi-account method and nothing else: 09 with default 02 starts on
    // 02, whereas the unknown 77 starts on the first row, 01, although the default is 02 there
    // too.
    const Case cases[] = {{"02", "01", "02"}, {"09", "02", "02"}, {"", "02", "01"}, {"09", "01", "01"}, {"77", "02", "01"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + "/" + c.defaultMethod);
        reset();
        settings.defaultMethod = c.defaultMethod;
        open("RKD", 100, c.method);
        EXPECT_EQ(rows->value(a->currentRow(), "BM").toString(), c.current);
    }
}

// Typed amounts, then OK: the header's totals, the rows left and, at the till's return, the
// header's method and the refusal of more than is due.
TEST_P(SettlementAllocationTest, OkKeepsTheRowsWithAnAmount)
{
    struct Case {
        const char* name;
        const char* kind;
        // Method code and text, typed in this order. A code given twice overwrites its own row, so
        // 120 followed by 100 leaves 100, not 220.
        QList<QPair<QString, QString>> typed;
        bool ok;
        const char* totals;
        const char* rows;    // after OK (or the refusal)
        const char* method;  // the header's JSFSBM/JSFSMC after OK
        QStringList prompts;
    };
    // Rows without an amount disappear at OK and the others are renumbered, so 02 alone becomes
    // row 1. Exceeding the due amount is accepted for stock-in, where 120 of 100 leaves -20, but
    // refused at the till, where all seven rows stay for correction. The till's header takes the
    // method of a single remaining row, 09 when there are two, and the default method when there
    // are none.
    const QList<Case> cases = {
        {"stock-in split", "RKD", {{"01", "30"}, {"02", "20"}}, true, "50.00 50.00 50.00", "1:01=30.00, 2:02=20.00",
         "09/", {}},
        {"stock-in above what is due", "RKD", {{"01", "120"}}, true, "120.00 120.00 -20.00", "1:01=120.00", "09/", {}},
        {"purchase return, second row only", "THD", {{"02", "12.5"}}, true, "12.50 12.50 87.50", "1:02=12.50", "09/", {}},
        {"nothing allocated", "CJD", {}, true, "0.00 0.00 100.00", "", "09/", {}},
        {"till return above what is due", "XTD_POS", {{"01", "120"}}, false, "120.00 120.00 -20.00",
         "1:01=120.00, 2:02=-, 3:03=-, 4:04=-, 5:05=-, 6:06=-, 7:08=-", "09/",
         {"提示： ! [结算金额]合计不能大于[应付]！"}},
        {"till return of exactly what is due", "XTD_POS", {{"01", "120"}, {"01", "100"}}, true, "100.00 100.00 0.00",
         "1:01=100.00", "01/现金", {}},
        {"till return over two methods", "XTD_POS", {{"01", "60"}, {"05", "40"}}, true, "100.00 100.00 0.00",
         "1:01=60.00, 2:05=40.00", "09/多帐户", {}},
        {"till return of nothing", "XTD_POS", {}, true, "0.00 0.00 100.00", "", "01/现金", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        open(c.kind, 100);
        for (const auto& [bm, text] : c.typed)
            EXPECT_TRUE(type(bm, text));
        EXPECT_EQ(a->Confirm(), c.ok);
        // The return value and the stored state must agree, because Close() later decides by that
        // state whether the rows stay.
        EXPECT_EQ(a->confirmed(), c.ok);
        EXPECT_EQ(totals(), c.totals);
        EXPECT_EQ(rowsText(), c.rows);
        // The purchase headers may lack JSFSMC, so the name is read only if the column exists;
        // otherwise the text ends at the slash, as in "09/".
        EXPECT_EQ(header->value(0, "JSFSBM").toString() + "/" +
                      (header->columnIndex("JSFSMC") >= 0 ? header->value(0, "JSFSMC").toString() : QString()),
                  c.method);
        EXPECT_EQ(prompts(), c.prompts);
    }
}

TEST_P(SettlementAllocationTest, TheTillsDefaultMethodOutsideTheMethodsNamesNone)
{
    // With nothing typed, OK falls back on the default method. As 77 is not in the method set,
    // code and name are both emptied instead of storing a code that has no method behind it.
    settings.defaultMethod = "77";
    open("XTD_POS", 100);
    EXPECT_TRUE(a->Confirm());
    EXPECT_EQ(header->value(0, "JSFSBM").toString(), "");
    EXPECT_EQ(header->value(0, "JSFSMC").toString(), "");
}

// Closing without OK takes every row away, the stored ones too, and settles nothing.
TEST_P(SettlementAllocationTest, ClosingWithoutOkRemovesEveryRow)
{
    for (const char* kind : {"RKD", "XTD_POS"}) {
        SCOPED_TRACE(kind);
        reset();
        // Inserted before open(), so that the allocation finds a stored row. Typing 45 over its 40
        // then checks that closing discards stored and edited amounts alike.
        db::exec(conn(), QStringLiteral("insert into %1 (ID, XH, BM, MC, JSJE) values ('D1', 1, '02', '预存款', 40)")
                             .arg(tablesOf(kind).rows));
        open(kind, 100);
        EXPECT_TRUE(type("02", "45"));
        a->Close();
        EXPECT_EQ(rows->count(), 0);
        EXPECT_EQ(totals(), "0.00 0.00 100.00");
        EXPECT_FALSE(a->rowsLocked());
        // After closing, an edit is turned down with false, and there is no row left at index 0 to
        // receive it.
        EXPECT_FALSE(a->SetAmountText(0, "1"));
    }
}

TEST_P(SettlementAllocationTest, ClosingAfterOkKeepsTheRows)
{
    // The counterpart of closing without OK: once Confirm() has succeeded, Close() leaves the
    // remaining row and the totals as OK made them.
    open("RKD", 100);
    type("01", "30");
    ASSERT_TRUE(a->Confirm());
    a->Close();
    EXPECT_EQ(rowsText(), "1:01=30.00");
    EXPECT_EQ(totals(), "30.00 30.00 70.00");
}

TEST_P(SettlementAllocationTest, ARefusedAmountChangesNothing)
{
    open("RKD", 100);
    type("01", "30");
    // Text that is not a number is refused with one prompt. Row 02 remains null rather than 0.00,
    // and the 30 already typed in the other row still counts.
    EXPECT_FALSE(type("02", "12x"));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(rowsText(), "1:01=30.00, 2:02=-");
    EXPECT_EQ(totals(), "30.00 30.00 70.00");
    EXPECT_TRUE(type("01", ""));  // an empty text clears the amount
    EXPECT_EQ(totals(), "0.00 0.00 100.00");
}

// The refund of the till's return: the returned sale's shares as the vendor and region count
// them, on the insurance-card row; the back-office return takes the personal account of its own
// insurance row.
TEST_P(SettlementAllocationTest, TheRefundByVendorAndRegion)
{
    struct Case {
        const char* vendor;
        const char* district;
        const char* refund;
    };
    // The district changes the sum for the national platform, from 15.00 to 20.00, but not for the
    // vendor in the third case, which stays at 15.00 with the same district.
    const Case cases[] = {
        {"中国医疗保障信息平台", "", "15.00"},   {"中国医疗保障信息平台", "甘肃", "20.00"},
        {"银海", "甘肃", "15.00"},              {"浙大网新", "", "15.00"},
        {"万达", "", "16.75"},                  {"东软(重庆)", "", "16.75"},
    };
    storeSaleRecord();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.vendor) + c.district);
        reset();
        settings.vendor = c.vendor;
        settings.district = c.district;
        open("XTD_POS", 100, "09", "F", "S1");
        EXPECT_TRUE(a->refundPending());
        EXPECT_EQ(cell(a->refund()), c.refund);
        EXPECT_EQ(cell(rows->value(rowOf("04"), "JSJE")), c.refund);
        // A pending refund draws the cursor to the insurance-card row, ahead of the header's
        // method and the default one. The refund already counts in the totals without anything
        // being typed.
        EXPECT_EQ(a->currentRow(), rowOf("04"));
        EXPECT_EQ(cell(header->value(0, "XJS")), c.refund);
    }

    reset();
    // The set is filled before open(), which then keeps it, so the allocation finds S1's row as
    // the document's own. Its GRZF of 5 goes onto row 04. No sale number is passed, hence no
    // refund is pending and OK leaves the insurance set unedited.
    insurance = std::make_unique<RowSet>(conn());
    insurance->Open("select * from YB_JSXX where DJLX = 'XSD'", {}, db::Name("YB_JSXX"));
    open("XTD", 100);
    EXPECT_FALSE(a->refundPending());
    EXPECT_EQ(cell(rows->value(rowOf("04"), "JSJE")), "5.00");
    EXPECT_TRUE(a->Confirm());
    EXPECT_FALSE(insurance->HasPendingUpdates());
}

TEST_P(SettlementAllocationTest, TheSalesNumberIsReadAsAValue)
{
    // The doubled quote is SQL's way of storing S'1. The allocation is given the plain S'1; pasted
    // into a statement as text, its quote would end the literal early and the sale would not be
    // found. The shares 6 and 1 make 7.00.
    db::exec(conn(), "insert into YB_JSXX (DJLX, DJID, TCZF, GRZF) values ('XSD', 'S''1', 6, 1)");
    open("XTD_POS", 100, "09", "F", "S'1");
    EXPECT_TRUE(a->refundPending());
    EXPECT_EQ(cell(a->refund()), "7.00");
}

TEST_P(SettlementAllocationTest, TheRefundRowRefusesEditsOtherRowsAcceptThem)
{
    storeSaleRecord();
    open("XTD_POS", 100, "09", "F", "S1");
    // While a refund is pending its row is fixed: the edit is refused with a warning and 15.00
    // stays. Cash can still be added, giving 15 + 5 = 20 settled and 80 open.
    EXPECT_FALSE(type("04", "3"));
    EXPECT_EQ(prompts(), QStringList{"提示： ! 当前结算方式不能修改[结算金额]！"});
    EXPECT_EQ(cell(rows->value(rowOf("04"), "JSJE")), "15.00");
    EXPECT_TRUE(type("01", "5"));
    EXPECT_EQ(totals(), "20.00 20.00 80.00");

    // Reset puts the refund back and the cursor on the header's method (the default one).
    a->Reset();
    EXPECT_EQ(rowsText(), "1:01=-, 2:02=-, 3:03=-, 4:04=15.00, 5:05=-, 6:06=-, 7:08=-");
    // Opening had put the cursor on row 04 because of the refund; Reset() restores the amount
    // there but not that position.
    EXPECT_EQ(a->currentRow(), rowOf("01"));
    EXPECT_EQ(totals(), "15.00 15.00 85.00");
}

TEST_P(SettlementAllocationTest, ASaleWithoutAnInsuranceRowRefundsNothing)
{
    storeSaleRecord();
    // S1 has a settlement, S2 has none. The refund is then 0, the insurance-card row can be edited
    // like the others, and OK adds nothing to the insurance set.
    open("XTD_POS", 100, "09", "F", "S2");
    EXPECT_FALSE(a->refundPending());
    EXPECT_EQ(a->refund(), 0);
    EXPECT_TRUE(type("04", "3"));
    EXPECT_TRUE(a->Confirm());
    EXPECT_EQ(insurance->count(), 0);
    EXPECT_FALSE(insurance->HasPendingUpdates());
    // A sale whose settlement the insurer gave back (its checkout abandoned) refunds nothing either.
    reset();
    // reset() does not touch this table, so S1 is still there and just needs its Status changed.
    db::exec(conn(), "update YB_JSXX set Status='2' where DJID='S1'");
    open("XTD_POS", 100, "09", "F", "S1");
    EXPECT_FALSE(a->refundPending());
    EXPECT_EQ(a->refund(), 0);
    EXPECT_TRUE(a->Confirm());
    EXPECT_EQ(insurance->count(), 0);
}

// OK prepares the return's insurance row from the sale's, in the caller's set: appended when it
// has none, else its row edited. The vendor is not called: the return's approval cancels the sale.
TEST_P(SettlementAllocationTest, OkPreparesTheReturnsInsuranceRow)
{
    testkit::FakeInsurance fake("银海");
    fake.script.watched = &conn();
    // The vendor is set twice: here for the insurance module, before it is started, and in the
    // allocation's settings, by which the refund is counted.
    dm->Settings.InsuranceVendor = "银海";
    dm->StartInsuranceModule();
    settings.vendor = "银海";
    storeSaleRecord();
    for (bool rowThere : {false, true}) {
        SCOPED_TRACE(rowThere);
        reset();
        insurance = std::make_unique<RowSet>(conn());
        insurance->Open("select * from YB_JSXX where DJLX = 'XTD' and DJID = :id", {{"id", "D1"}}, db::Name("YB_JSXX"));
        if (rowThere) {
            // The row is seeded with a name that must be overwritten and a BusinessSequence that
            // must survive, which tells editing the row from replacing it.
            const int r = insurance->Append();
            insurance->setValue(r, "DJLX", "XTD");
            insurance->setValue(r, "DJID", "D1");
            insurance->setValue(r, "PersonName", "旧");
            insurance->setValue(r, "BusinessSequence", "B-1");
        }
        open("XTD_POS", 100, "09", "F", "S1");
        // 85 in cash and the refund of 15 make exactly the 100 due; one more would be refused at
        // the till.
        type("01", "85");
        ASSERT_TRUE(a->Confirm());
        EXPECT_EQ(rowsText(), "1:01=85.00, 2:04=15.00");
        ASSERT_EQ(insurance->count(), 1);
        QStringList got;
        for (const char* c : {"DJLX", "DJID", "OS", "BMBM", "PersonCode", "PersonName", "VisitNumber", "SettlementNumber",
                              "PayDept", "Status", "BusinessSequence"})
            got << insurance->value(0, c).toString();
        // The person, the visit and the settlement come from the sale. OS becomes -1 against the
        // sale's 1, the department is the return's B1 instead of B0, and Status starts at 0.
        EXPECT_EQ(got.join(' '), QString("XTD D1 -1 B1 P7 李四 V9 J9 D3 0 ") + (rowThere ? "B-1" : ""));
        QStringList amounts;
        for (const char* c : {"TCZF", "GRZF", "DETC", "GWYBZ", "JGDZ", "GJZF", "QBZF", "HJ", "ZFZF", "DBZF"})
            amounts << cell(insurance->value(0, c));
        // The amounts are taken over with their signs unchanged, HJ staying at -40. DBZF, which
        // the stored sale did not set, arrives as 0.00 and not as null.
        EXPECT_EQ(amounts.join(' '), "10.00 5.00 1.00 0.50 0.25 2.00 3.00 -40.00 18.25 0.00");
        EXPECT_EQ(fake.script.calls, QStringList{}) << "no cancellation at OK";
    }
}

// The national platform in 山西 wants the insured person confirmed first: until then OK is
// refused and nothing is prepared.
TEST_P(SettlementAllocationTest, InShanxiTheNationalPlatformConfirmsThePersonFirst)
{
    testkit::FakeInsurance fake("中国医疗保障信息平台");
    fake.script.watched = &conn();
    dm->Settings.InsuranceVendor = "中国医疗保障信息平台";
    dm->StartInsuranceModule();
    settings.vendor = "中国医疗保障信息平台";
    settings.district = "山西";
    storeSaleRecord();
    open("XTD_POS", 100, "09", "F", "S1");
    // The answer is false first and true afterwards, on the same allocation: a refused OK leaves
    // it open for another try, and each try asks for the person again, which makes two calls.
    fake.script.answers["ShowPersonInfo"] = false;
    EXPECT_FALSE(a->Confirm());
    EXPECT_FALSE(a->confirmed());
    EXPECT_EQ(insurance->count(), 0);
    fake.script.answers["ShowPersonInfo"] = true;
    EXPECT_TRUE(a->Confirm());
    EXPECT_EQ(insurance->count(), 1);
    EXPECT_EQ(fake.script.calls, QStringList({"ShowPersonInfo", "ShowPersonInfo"}));
    // The dialog waits for a user, so it must not run while a transaction is open on the watched
    // connection.
    EXPECT_EQ(fake.script.callsInTransaction, 0);

    // Elsewhere no person dialog.
    reset();
    // The fake outlives reset(), so its two recorded calls are cleared by hand before checking
    // that another district makes none.
    fake.script.calls.clear();
    settings.district = "广东";
    open("XTD_POS", 100, "09", "F", "S1");
    EXPECT_TRUE(a->Confirm());
    EXPECT_EQ(fake.script.calls, QStringList{});
}

TEST_P(SettlementAllocationTest, ARowThatCannotBePreparedIsToldAndOkRefused)
{
    storeSaleRecord();
    insurance = std::make_unique<RowSet>(conn());
    // The set is loaded without the OS column, so preparing the row fails partway. OK must then
    // report the column, take back the row it had begun and stay unconfirmed, which is why the
    // Close() below still removes the method rows.
    insurance->Open("select DJLX, DJID, BMBM from YB_JSXX where DJLX = 'XTD'", {}, db::Name("YB_JSXX"));
    open("XTD_POS", 100, "09", "F", "S1");
    EXPECT_FALSE(a->Confirm());
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().caption, "出错信息");
    EXPECT_TRUE(prompter.last().text.contains("OS"));
    EXPECT_EQ(insurance->count(), 0) << "no half-made row";
    a->Close();
    EXPECT_EQ(rows->count(), 0);
}

TEST_P(SettlementAllocationTest, AnApprovedDocumentIsOnlyLookedAt)
{
    // The stored 30 matches the 30, 30 and 70 that open() puts into the header, so merely looking
    // at the document has nothing to write back.
    db::exec(conn(), "insert into RKD_JS (ID, XH, BM, MC, JSJE) values ('D1', 1, '01', '现金', 30)");
    open("RKD", 100, "09", "T");
    EXPECT_TRUE(a->readOnly());
    EXPECT_EQ(a->allocated(), 30);
    EXPECT_EQ(a->remaining(), 70);
    EXPECT_FALSE(type("01", "50"));
    a->Reset();
    // OK on an approved document answers true although it writes nothing, and Close() keeps the
    // row as well.
    EXPECT_TRUE(a->Confirm());
    a->Close();
    EXPECT_EQ(rowsText(), "1:01=30.00");
    EXPECT_FALSE(rows->HasPendingUpdates());
    EXPECT_FALSE(header->HasPendingUpdates());
    EXPECT_EQ(prompter.count(), 0);
}

TEST_P(SettlementAllocationTest, EnterStaysOnTheLastRowOnceThenGoesToTheFirst)
{
    open("RKD", 100);
    QStringList walked;
    for (int i = 0; i < 4; ++i) {
        a->Enter();
        walked << QString::number(a->currentRow());
    }
    // With two rows and the cursor starting on row 0, the first Enter moves to row 1, the second
    // stays there, the third wraps to row 0 and the fourth moves on again.
    EXPECT_EQ(walked.join(' '), "1 1 0 1");
}

INSTANTIATE_BOTH_KINDS(SettlementAllocationTest);

}  // namespace
