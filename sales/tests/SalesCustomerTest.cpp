#include "SalesCustomer.h"
#include "SalesKinds.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "GoodsDocument.h"
#include "db/Db.h"
#include "db/SqlText.h"
#include "ui/WindowRegistry.h"

#include <QDialog>

namespace {

using sales::SalesCustomer;
using Outcome = SalesCustomer::Outcome;

// A customer dialog of another subsystem: it has rows and closes with the answer it was given.
class FakeCustomerDialog : public QDialog {
public:
    FakeCustomerDialog(QWidget* owner, int answer) : QDialog(owner), answer_(answer) { setProperty("HasRows", true); }
    int exec() override { return answer_; }

private:
    int answer_;
};

// The three sales kinds with a customer on a set with two stores (the login 张三, E0, works in
// S1), ordinary customers, a distributor, a member of level 01, settlement methods and medicines.
class SalesCustomerTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->LoginName = "zs";
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "S1";
        dm->DeptRights = "'S1'";
        dm->OtherRights = "'HY_SEE','SEE_GHS'";
        dm->SessionDate = QDate(2024, 5, 6);
        dm->Settings.PriceDecimals = 4;
        dm->Settings.QtyDecimals = 2;
        dm->Settings.DiscountDecimals = 2;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('S1', '一店', '*', 0, '自营', 'T'), "
                         "('S2', '二店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG) values ('E0', '张三', 'T'), ('E1', '李四', 'T')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DH, SJ, DWLX, QY_FLAG, LLBM, LLR, XYTS, JYFW, SYZK, SYJG, "
                         "HYJB, YUSYE, YINSYE, YINFYE, SB_FLAG) values "
                         "('K1', '甲客户', 'JKH', '010-5551', '139', 4, 'T', 'S2', 'E1', 15, '中成药', 0, '', '', 0, 0, 0, 'F'), "
                         "('K2', '乙客户', 'YKH', '', '', 4, 'T', '', '', 0, '', 0, '', '', 0, 0, 0, 'F'), "
                         "('K5', '二店客户', 'EDKH', '', '', 4, 'T', 'S2', '', 0, '', 0, '', '', 0, 0, 0, 'F'), "
                         "('K9', '停用客户', 'TYKH', '', '', 4, 'F', '', '', 0, '', 0, '', '', 0, 0, 0, 'F'), "
                         "('777', '丙客户', 'BKH', '', '', 4, 'T', '', '', 0, '', 0, '', '', 0, 0, 0, 'F'), "
                         "('K7', '丁客户', 'DKH', '0777-1', '', 4, 'T', '', '', 0, '', 0, '', '', 0, 0, 0, 'F'), "
                         "('D1', '经销商', 'JXS', '', '', 2, 'T', '', '', 0, '', 0, '', '', 0, 0, 0, 'F'), "
                         "('M1', '会员甲', 'HYJ', '', '', 3, 'T', '', '', 0, '', 90, '会员价', '01', 50, 0, -3, 'T')");
        db::exec(conn(), "insert into BM_HYJB (BM, MC, full_discount, QY_FLAG) values ('01', '金卡', 85, 'T')");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T'), "
                         "('06', '旧储值卡', 2, 'F'), ('07', '储值卡', 2, 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, LSJ, PFJ, HYJ, RT) values "
                         "('Y1', '阿莫西林', 'T', 15, 12, 13, 0), ('Y2', '阿司匹林', 'T', 8, 6, 7, 0), "
                         "('Y3', '板蓝根', 'T', 20, 0, 0, 0)");
    }
    void TearDown() override
    {
        entry.reset();
        doc.reset();
        DataModuleTest::TearDown();
    }
    static const DocumentKindDecl& declaration(const QString& kind)
    {
        return kind == "XTD" ? sales::SalesReturnKind() : kind == "XDD" ? sales::SalesOrderKind() : sales::DeliveryNoteKind();
    }
    // A new document of the kind (the rights are not what these tests are about) and its entry.
    void open(const QString& kind, const QString& id = "N1")
    {
        entry.reset();
        DocumentContext ctx = MakeDocumentContext(*dm, nullptr);
        ctx.billRightMissing = [](const QString&, const QString&) { return false; };
        ctx.otherRightMissing = [](const QString&) { return false; };
        doc = std::make_unique<GoodsDocument>(ctx, declaration(kind));
        ASSERT_NE(doc->Load(id), GoodsDocument::LoadResult::Nothing);
        entry = std::make_unique<SalesCustomer>(*dm, *doc, nullptr);
    }
    // A line of the medicine at the end (the first, empty one is used first).
    int line(const QString& drug, double quantity, const char* dz = "T")
    {
        RowSet& l = doc->lines();
        int r = l.count() - 1;
        if (r < 0 || !l.value(r, "YPBM").toString().isEmpty())
            r = doc->AppendLine();
        l.setValue(r, "YPBM", drug);
        l.setValue(r, "SL", quantity);
        if (l.columnIndex("XS") >= 0)
            l.setValue(r, "XS", quantity);
        l.setValue(r, "DZ", dz);
        l.setValue(r, "ZP", "F");
        l.setValue(r, "RT", 0);
        return r;
    }
    QString header(const char* column) const { return doc->headerValue(column).toString().trimmed(); }
    double value(int row, const char* column) const { return doc->lines().value(row, column).toDouble(); }

    std::unique_ptr<GoodsDocument> doc;
    std::unique_ptr<SalesCustomer> entry;
};

// The overdue list of a test's life: how often it was made, with what, and its answer.
struct OverdueList {
    OverdueList()
    {
        WindowRegistry::Register("TFormCX_CQWFKJL", [this](QWidget* owner, const QStringList& a) {
            ++made;
            args = a;
            return new FakeCustomerDialog(owner, answer);
        });
    }
    ~OverdueList() { WindowRegistry::Unregister("TFormCX_CQWFKJL"); }
    int answer = QDialog::Rejected;
    int made = 0;
    QStringList args;
};

}  // namespace

// What a typed text finds, and that a text finding nothing leaves the header's customer.
TEST_P(SalesCustomerTest, TypedTextFindsOneCustomerOrLeavesTheHeader)
{
    struct Case {
        const char* text;
        bool limited;        // the operator sees the partners of S1 only
        const char* rights;  // the other rights
        Outcome outcome;
        const char* customer;  // the header's afterwards
    };
    const Case cases[] = {
        {"K2", false, "'HY_SEE'", Outcome::Entered, "K2"},
        {"5551", false, "'HY_SEE'", Outcome::Entered, "K1"},  // the telephone contains it
        {"5551", true, "'HY_SEE'", Outcome::NotFound, "PREV"},  // K1 belongs to S2
        {"%", false, "'HY_SEE'", Outcome::NotFound, "PREV"},    // matches itself, not every partner
        {"TYKH", false, "'HY_SEE'", Outcome::NotFound, "PREV"}, // disabled
        {"M1", false, "'HY_SEE'", Outcome::Entered, "M1"},
        {"M1", false, "", Outcome::NotFound, "PREV"},  // a member the operator may not list
        {"nobody", false, "'HY_SEE'", Outcome::NotFound, "PREV"},
        {"", false, "'HY_SEE'", Outcome::Nothing, "PREV"},
    };
    open("XSD");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.limited ? " limited " : " ") + c.rights);
        prompter.clear();
        dm->Settings.LimitMembersToDepts = c.limited;
        dm->OtherRights = c.rights;
        doc->setHeaderValue("DWBM", "PREV");
        doc->setHeaderValue("DWMC", "旧客户");
        const SalesCustomer::Result r = entry->EnterCustomer(c.text, true);
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(header("DWBM"), c.customer);
        const bool notFound = c.outcome == Outcome::NotFound;
        EXPECT_EQ(prompter.texts().join("|"), notFound ? "无符合条件的客户！" : "");
        if (c.outcome != Outcome::Entered) {
            EXPECT_EQ(header("DWMC"), "旧客户");
        }
        EXPECT_EQ(r.focusField, notFound ? "DWBM" : "");
    }
}

// A code that is one partner's and another's telephone: the list chooses; closed without a
// choice, a typed text goes on with the row the list stood on and focuses the code box.
TEST_P(SalesCustomerTest, SeveralMatchesGoToThePickList)
{
    testkit::PickerScript list("TFormShowWLDW");
    int listed = 0;
    list.act = [&](Pickers::Request& r) { listed = r.rows->count(); };
    list.result = {{"Row", 1}};
    open("XSD");
    SalesCustomer::Result r = entry->EnterCustomer("777", true);
    EXPECT_EQ(list.runs, 1);
    EXPECT_EQ(listed, 2) << "777 by code, K7 by telephone";
    EXPECT_EQ(r.outcome, Outcome::Entered);
    EXPECT_EQ(header("DWBM"), "K7");
    EXPECT_EQ(r.focusField, "");

    list.ok = false;
    r = entry->EnterCustomer("777", true);
    EXPECT_EQ(r.outcome, Outcome::Entered);
    EXPECT_EQ(header("DWBM"), "777");
    EXPECT_EQ(r.focusField, "DWBM");

    // A routine's code is compared with codes only.
    r = entry->EnterCustomer("777", false);
    EXPECT_EQ(list.runs, 2);
    EXPECT_EQ(header("DWBM"), "777");
}

// A code a routine chose that names nobody: the note takes the first ordinary customer by code,
// even a disabled one, or makes "40001" once; the return and the order take nobody.
TEST_P(SalesCustomerTest, ARoutineCodeThatNamesNobody)
{
    db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG) values ('00', '停用零散', 4, 'F')");
    open("XSD");
    EXPECT_EQ(entry->EnterCustomer("NOBODY", false).outcome, Outcome::Entered);
    EXPECT_EQ(header("DWBM"), "00");
    EXPECT_EQ(prompter.count(), 0);

    db::exec(conn(), "delete from BM_WLDW where DWLX=4");
    for (const char* id : {"N2", "N3"}) {
        SCOPED_TRACE(id);
        open("XSD", id);
        EXPECT_EQ(entry->EnterCustomer("NOBODY", false).outcome, Outcome::Entered);
        EXPECT_EQ(header("DWBM"), "40001");
        EXPECT_EQ(header("DWMC"), "零散客户");
    }
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_WLDW where DWLX=4").toInt(), 1);
    const QVariantMap made = entry->customer();
    EXPECT_EQ(made.value("JP").toString(), "LSKH");
    EXPECT_EQ(made.value("LLBM").toString(), "S1");
    EXPECT_EQ(made.value("QY_FLAG").toString(), "T");

    for (const char* kind : {"XTD", "XDD"}) {
        SCOPED_TRACE(kind);
        open(kind);
        EXPECT_EQ(entry->EnterCustomer("NOBODY", false).outcome, Outcome::Nothing);
        EXPECT_EQ(header("DWBM"), "");
        EXPECT_EQ(prompter.count(), 0);
    }
}

// Which kind tests which customer's purchaser record.
TEST_P(SalesCustomerTest, CertificateChecksByKind)
{
    // K1's record is not approved; D1 has none.
    db::exec(conn(), "insert into GSP_Customer (DWBM, SHR) values ('K1', '')");
    struct Case {
        const char* kind;
        const char* customer;
        bool gsp;
        const char* message;  // empty: entered
    };
    const Case cases[] = {
        {"XSD", "K1", true, ""},  // an ordinary customer is never checked
        {"XSD", "D1", false, ""},
        {"XSD", "D1", true, "该单位还没有进行购货方资质审批！"},
        {"XTD", "D1", true, ""},
        {"XTD", "K1", true, ""},
        {"XDD", "D1", true, ""},  // the order's mode never needs the record
        {"XDD", "K1", false, "该单位在购货方资质审批表中还没有审核通过！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.customer + (c.gsp ? " GSP" : ""));
        dm->Settings.GspCheck = c.gsp;
        open(c.kind);
        entry->EnterCustomer("K2", false);
        prompter.clear();
        const SalesCustomer::Result r = entry->EnterCustomer(c.customer, false);
        EXPECT_EQ(prompter.texts().join("|"), c.message);
        EXPECT_EQ(r.outcome, *c.message ? Outcome::Refused : Outcome::Entered);
        EXPECT_EQ(header("DWBM"), *c.message ? "K2" : c.customer);
        EXPECT_EQ(entry->customer().value("BM").toString(), *c.message ? "K2" : c.customer);
    }
}

// The overdue list stops a note's sale to a distributor or member unless continued; the refused
// customer leaves the header and the entry's customer on the previous one.
TEST_P(SalesCustomerTest, OverdueListStopsTheNote)
{
    OverdueList stop;
    open("XSD");
    ASSERT_EQ(entry->EnterCustomer("M1", false).outcome, Outcome::Refused) << "the member is stopped as well";
    EXPECT_EQ(stop.args, QStringList({"M1", "会员甲"}));
    EXPECT_EQ(header("DWBM"), "");

    EXPECT_EQ(entry->EnterCustomer("K1", false).outcome, Outcome::Entered);
    EXPECT_EQ(stop.made, 1) << "an ordinary customer has no overdue test";
    const SalesCustomer::Result r = entry->EnterCustomer("D1", false);
    EXPECT_EQ(r.outcome, Outcome::Refused);
    EXPECT_EQ(r.focusField, "DWBM");
    EXPECT_EQ(header("DWBM"), "K1");
    EXPECT_EQ(header("DWMC"), "甲客户");
    EXPECT_EQ(entry->customer().value("BM").toString(), "K1");
    EXPECT_FALSE(entry->member);

    for (const char* kind : {"XTD", "XDD"}) {
        open(kind);
        EXPECT_EQ(entry->EnterCustomer("D1", false).outcome, Outcome::Entered) << kind;
    }
    EXPECT_EQ(stop.made, 2);
    stop.answer = QDialog::Accepted;
    open("XSD");
    EXPECT_EQ(entry->EnterCustomer("D1", false).outcome, Outcome::Entered);
    EXPECT_EQ(stop.made, 3);
}

// The header columns each kind takes from its customer, the card and the business scope.
TEST_P(SalesCustomerTest, HeaderCopyByKind)
{
    for (const char* kind : {"XSD", "XTD", "XDD"}) {
        SCOPED_TRACE(kind);
        const QString k = kind;
        open(kind);
        const SalesCustomer::Result r = entry->EnterCustomer("K1", true);
        ASSERT_EQ(r.outcome, Outcome::Entered);
        EXPECT_EQ(r.clearCard, k != "XDD");
        EXPECT_EQ(header("DWMC"), "甲客户");
        EXPECT_EQ(header("BMBM"), "S2");
        EXPECT_EQ(header("BMMC"), "二店");
        EXPECT_EQ(header("JBRBM"), "E1");
        EXPECT_EQ(header("JBRMC"), "李四");
        EXPECT_EQ(header("LXDH"), k == "XSD" ? "010-5551" : "");
        if (k == "XSD") {
            EXPECT_EQ(doc->headerValue("SKQX").toInt(), 15);
        }
        if (k == "XTD") {
            EXPECT_EQ(doc->headerValue("FKQX").toInt(), 30);
        }
        EXPECT_EQ(entry->scope, k == "XTD" ? "" : "中成药");

        // Without department or handler of its own, the operator's.
        EXPECT_EQ(entry->EnterCustomer("K2", false).outcome, Outcome::Entered);
        EXPECT_EQ(header("BMBM"), "S1");
        EXPECT_EQ(header("BMMC"), "一店");
        EXPECT_EQ(header("JBRBM"), "E0");
        EXPECT_EQ(header("JBRMC"), "张三");

        // The refresh word neither searches nor copies.
        doc->setHeaderValue("DWMC", "改过的名称");
        const SalesCustomer::Result refresh = entry->Refresh();
        EXPECT_EQ(refresh.outcome, Outcome::Entered);
        EXPECT_FALSE(refresh.clearCard);
        EXPECT_EQ(header("DWMC"), "改过的名称");
    }
}

// The balance texts by kind, the member flags and the note's stored-value settlement method.
TEST_P(SalesCustomerTest, BalancesByKind)
{
    struct Case {
        const char* kind;
        const char* customer;
        const char* advance;
        const char* receivable;
        const char* payable;
        bool member;
        const char* method;  // the note's JSFSBM afterwards
    };
    const Case cases[] = {
        {"XSD", "M1", "50.00", "", "-3.00", true, "07"},
        {"XSD", "K2", "20.00", "175.50", "", false, "01"},
        {"XTD", "M1", "50.00", "", "-3.00", true, "01"},
        {"XTD", "K2", "20.00", "175.50", "", false, "01"},
        {"XDD", "M1", "50.00", "", "-3.00", false, "01"},
    };
    // Shown with two places, as their columns keep them ("175.5" is no balance text).
    db::exec(conn(), "update BM_WLDW set YUSYE=20, YINSYE=175.5 where BM='K2'");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.customer);
        open(c.kind);
        doc->setHeaderValue("JSFSBM", "01");
        doc->setHeaderValue("JSFSMC", "现金");
        ASSERT_EQ(entry->EnterCustomer(c.customer, false).outcome, Outcome::Entered);
        EXPECT_EQ(entry->advanceText, c.advance);
        EXPECT_EQ(entry->receivableText, c.receivable);
        EXPECT_EQ(entry->payableText, c.payable);
        EXPECT_EQ(entry->member, c.member);
        EXPECT_EQ(entry->doublePoints, c.member);
        EXPECT_EQ(header("JSFSBM"), c.method);
        EXPECT_EQ(header("JSFSMC"), QString(c.method) == "07" ? "储值卡" : "现金");
    }
}

// The level discount: the lowest of member, level and whole-store discount, the store's only
// while it is below 100 or for members only; the price column by member price or sale type.
TEST_P(SalesCustomerTest, PriceLevel)
{
    struct Case {
        const char* name;
        const char* kind;
        const char* customer;
        double syzk;
        double full;  // the member level's
        double store;
        bool membersOnly;
        const char* saleType;
        double level;
        const char* column;
    };
    const Case cases[] = {
        {"member, level and store", "XSD", "M1", 90, 85, 95, false, "零售", 85, "HYJ"},
        {"store at 100: no level discount", "XSD", "M1", 90, 85, 100, false, "零售", 90, "HYJ"},
        {"store lowest", "XSD", "M1", 90, 95, 80, false, "批发", 80, "HYJ"},
        {"member discount 0 is none", "XSD", "M1", 0, 0, 100, false, "零售", 100, "HYJ"},
        {"members only, no level discount", "XSD", "M1", 90, 0, 100, true, "零售", 90, "HYJ"},
        {"non-member, members-only store", "XSD", "K2", 0, 85, 80, true, "零售", 100, "LSJ"},
        {"non-member, store for all", "XSD", "K2", 0, 85, 80, false, "批发", 80, "PFJ"},
        {"return: no store or level", "XTD", "M1", 90, 85, 80, false, "零售", 90, "HYJ"},
        {"order: member by kind", "XDD", "M1", 88, 85, 80, false, "零售", 88, "HYJ"},
        {"order: wholesale", "XDD", "K2", 0, 0, 100, false, "批发", 100, "PFJ"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db::exec(conn(), "update BM_WLDW set SYZK=:z where BM='M1'", {{"z", c.syzk}});
        db::exec(conn(), "update BM_HYJB set full_discount=:f where BM='01'", {{"f", c.full}});
        open(c.kind);
        doc->setHeaderValue("LX", c.saleType);
        entry->storeDiscount = c.store;
        entry->storeDiscountMembersOnly = c.membersOnly;
        ASSERT_EQ(entry->EnterCustomer(c.customer, false).outcome, Outcome::Entered);
        EXPECT_DOUBLE_EQ(entry->levelDiscount, c.level);
        EXPECT_EQ(entry->priceColumn, c.column);
    }
    db::exec(conn(), "update BM_WLDW set SYJG='特价' where BM='M1'");
    open("XSD");
    entry->EnterCustomer("M1", false);
    EXPECT_EQ(entry->priceColumn, "LSJ") << "a price name outside the list";
}

// A change of the sale type reprices a non-member's lines from the wholesale price, with the
// department's retail price as list price; a member keeps the member's column. The totals follow,
// the guard is on again.
TEST_P(SalesCustomerTest, SaleTypeChangeReprices)
{
    open("XSD");
    doc->setHeaderValue("LX", "零售");
    const int a = line("Y1", 2);
    const int b = line("Y2", 1);
    ASSERT_EQ(entry->EnterCustomer("K2", false).outcome, Outcome::Entered);
    EXPECT_EQ(value(a, "DJ"), 15);
    EXPECT_EQ(value(b, "DJ"), 8);
    EXPECT_EQ(doc->headerValue("ZHJ").toDouble(), 38);

    doc->setHeaderValue("LX", "批发");
    ASSERT_EQ(entry->Refresh().outcome, Outcome::Entered);
    EXPECT_EQ(value(a, "DJ"), 12);
    EXPECT_EQ(value(a, "YJ"), 15);
    EXPECT_EQ(value(a, "JE"), 24);
    EXPECT_EQ(value(b, "DJ"), 6);
    EXPECT_EQ(doc->headerValue("ZHJ").toDouble(), 30);
    EXPECT_TRUE(doc->calcEnabled);

    db::exec(conn(), "update BM_WLDW set SYZK=0 where BM='M1'");
    ASSERT_EQ(entry->EnterCustomer("M1", false).outcome, Outcome::Entered);
    EXPECT_EQ(value(a, "DJ"), 13);
    EXPECT_EQ(value(b, "DJ"), 7);
}

// The return and the order take the level discount (the return) or leave the discount alone (the
// order), neither falls back to the retail price; a gift line is no promotion's; the gift
// promotions run for the note's sold lines only, with the guard off.
TEST_P(SalesCustomerTest, RepricingStepsByKind)
{
    struct Case {
        const char* kind;
        double dj;  // Y3, wholesale: no PFJ of its own
        double zk;  // Y1, a member at 90 on a discounted line
    };
    const Case cases[] = {{"XSD", 20, 90}, {"XTD", 0, 90}, {"XDD", 0, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        open(c.kind);
        doc->setHeaderValue("LX", "批发");
        const int y3 = line("Y3", 1);
        ASSERT_EQ(entry->EnterCustomer("K2", false).outcome, Outcome::Entered);
        EXPECT_EQ(value(y3, "DJ"), c.dj);

        const int y1 = line("Y1", 1);
        doc->lines().setValue(y1, "ZK", 50);
        doc->lines().setValue(y1, "YJ", 0);
        const int gift = line("Y2", 1);
        doc->lines().setValue(gift, "ZP", "T");
        QList<int> gifted;
        bool guardDuringGifts = true;
        entry->applyGifts = [&](int row) {
            gifted << row;
            guardDuringGifts = doc->calcEnabled;
        };
        ASSERT_EQ(entry->EnterCustomer("M1", false).outcome, Outcome::Entered);
        EXPECT_EQ(value(y1, "ZK"), c.zk);
        EXPECT_EQ(value(y1, "DJ"), 13);
        EXPECT_EQ(gifted, QString(c.kind) == "XSD" ? QList<int>({y3, y1}) : QList<int>());
        EXPECT_FALSE(guardDuringGifts && !gifted.isEmpty());
    }
}

// The department's own price comes before the medicine's; a department row without that price is
// none; the list price of an undiscounted line is the department's retail price.
TEST_P(SalesCustomerTest, DepartmentPrices)
{
    db::exec(conn(), "insert into YP_PRICE (BMBM, YPBM, LSJ, PFJ) values ('S1', 'Y1', 14, NULL), ('S1', 'Y2', NULL, 5)");
    open("XSD");
    const int y1 = line("Y1", 1, "F");
    const int y2 = line("Y2", 1, "F");
    ASSERT_EQ(entry->EnterCustomer("K2", false).outcome, Outcome::Entered);
    EXPECT_EQ(value(y1, "DJ"), 14);
    EXPECT_EQ(value(y1, "YJ"), 14);
    EXPECT_EQ(value(y2, "DJ"), 8) << "no department retail price: the medicine's";

    doc->setHeaderValue("LX", "批发");
    entry->Refresh();
    EXPECT_EQ(value(y1, "DJ"), 12);
    EXPECT_EQ(value(y1, "YJ"), 14);
    EXPECT_EQ(value(y2, "DJ"), 5);
    EXPECT_EQ(value(y2, "YJ"), 8);
}

// With the last-price box, the customer's latest sale gives the price; a medicine never sold to it
// falls through to the department and retail prices.
TEST_P(SalesCustomerTest, LastPriceFallsThroughWithoutAnEarlierSale)
{
    db::exec(conn(), "insert into XSD_ZB (ID, RQ, DWBM, SH) values ('OLD1', '2024-01-02 00:00:00', 'K2', 'T'), "
                     "('OLD2', '2024-03-02 00:00:00', 'K2', 'T'), ('OTHER', '2024-04-02 00:00:00', 'K1', 'T')");
    db::exec(conn(), "insert into XSD_MX (ID, XH, NB, YPBM, SL, YJ, YJ_HS, DJ, DJ_HS, ZK, RT) values "
                     "('OLD1', 1, 1, 'Y1', 1, 15, 15, 10, 10, 100, 0), ('OLD2', 1, 1, 'Y1', 1, 15, 15, 11, 11, 100, 0), "
                     "('OTHER', 1, 1, 'Y2', 1, 9, 9, 9, 9, 100, 0)");
    open("XSD");
    entry->lastPrice = true;
    entry->doses = 2;
    const int y1 = line("Y1", 3);
    const int y2 = line("Y2", 1);
    ASSERT_EQ(entry->EnterCustomer("K2", false).outcome, Outcome::Entered);
    EXPECT_EQ(value(y1, "DJ"), 11) << "the latest sale to this customer";
    EXPECT_EQ(value(y1, "SL"), 6) << "the quantity from the doses";
    EXPECT_EQ(value(y1, "JE"), 66);
    EXPECT_EQ(value(y2, "DJ"), 8) << "sold to another customer only";
    EXPECT_EQ(value(y2, "ZK"), 100);
}

// A line of an active promotion: no member discount, no points, its list price the department's
// retail price (the discount then shows what the promotion takes off it).
TEST_P(SalesCustomerTest, PromotionPrice)
{
    // The promotion tables arrive with the promotion windows; a set without them gets them here.
    if (!db::scalar(conn(), "select count(*) from GG_TB_ZB where TableName='CXD_ZB'").toInt()) {
        const bool pg = database().kind() == db::Kind::PostgreSQL;
        const QString dt = pg ? "timestamp(0)" : "TEXT";
        const QString num = pg ? "numeric(12,2)" : "REAL";
        conn().execute(QString("CREATE TABLE CXD_ZB (ID varchar(30) PRIMARY KEY, RQ %1, BMBM varchar(10), "
                               "SYBM varchar(4000), SSSJ1 %1, SSSJ2 %1, SH varchar(1))")
                           .arg(dt));
        conn().execute(QString("CREATE TABLE CXD_MX (ID varchar(30), NB int, YPBM varchar(20), LSJ %1, HYJ %1, PFJ %1)").arg(num));
        db::exec(conn(), "insert into GG_TB_ZB (ID, TableName) values (9901, 'CXD_ZB'), (9902, 'CXD_MX')");
    }
    db::exec(conn(), "insert into CXD_ZB (ID, RQ, BMBM, SYBM, SSSJ1, SSSJ2, SH) values "
                     "('P1', '2024-05-01 00:00:00', '%', '', '2024-05-01 00:00:00', '2024-05-31 00:00:00', 'T')");
    db::exec(conn(), "insert into CXD_MX (ID, NB, YPBM, LSJ) values ('P1', 1, 'Y1', 9)");
    db::exec(conn(), "insert into YP_PRICE (BMBM, YPBM, LSJ) values ('S1', 'Y1', 14)");
    db::exec(conn(), "update BM_WLDW set SYJG='零售价' where BM='M1'");
    open("XSD");
    const int y1 = line("Y1", 2);
    doc->lines().setValue(y1, "JF", "T");
    ASSERT_EQ(entry->EnterCustomer("M1", false).outcome, Outcome::Entered);
    EXPECT_EQ(doc->lines().value(y1, "DZ").toString(), "F");
    EXPECT_EQ(doc->lines().value(y1, "JF").toString(), "F");
    EXPECT_EQ(value(y1, "DJ"), 9);
    EXPECT_EQ(value(y1, "YJ"), 14);
    EXPECT_DOUBLE_EQ(value(y1, "ZK"), 64.29) << "9 of 14, not the member's 90";
    EXPECT_EQ(value(y1, "JE"), 18);
}

// A stored document's customer is the entry's until another is taken; a new document does not
// keep the previous one's.
TEST_P(SalesCustomerTest, StoredDocumentCustomer)
{
    db::exec(conn(), "insert into XTD_ZB (ID, RQ, DWBM, DWMC, BMBM, SH, LX) values ('R1', '2024-05-06 00:00:00', 'M1', "
                     "'会员甲', 'S1', 'F', '零售')");
    db::exec(conn(), "insert into XTD_MX (ID, XH, NB, YPBM, SL, XS, DJ, DJ_HS, ZK, DZ, RT) values "
                     "('R1', 1, 1, 'Y1', 1, 1, 99, 99, 100, 'T', 0)");
    open("XTD", "R1");
    ASSERT_FALSE(doc->isNew());
    entry->CustomerLoaded();
    EXPECT_EQ(entry->customer().value("BM").toString(), "M1");
    EXPECT_TRUE(entry->member);
    EXPECT_EQ(entry->advanceText, "50.00");
    EXPECT_EQ(entry->priceColumn, "HYJ");
    EXPECT_DOUBLE_EQ(entry->levelDiscount, 90);
    EXPECT_EQ(value(0, "DJ"), 99) << "a stored document keeps its prices";
    entry->Refresh();
    EXPECT_EQ(value(0, "DJ"), 13);

    // The entry object outlives the document it was loaded with.
    doc->Load("R2");
    EXPECT_EQ(entry->EnterCustomer("NOBODY", false).outcome, Outcome::Nothing);
    entry->Refresh();
    EXPECT_TRUE(entry->customer().isEmpty());
    EXPECT_FALSE(entry->member);
}

// The consumption history: the note asks for a customer first, the return says nothing.
TEST_P(SalesCustomerTest, ConsumptionHistory)
{
    QStringList shown;
    WindowRegistry::Register("TFormCX_XFJL", [&](QWidget* owner, const QStringList& a) {
        shown << a;
        return new FakeCustomerDialog(owner, QDialog::Accepted);
    });
    for (const char* kind : {"XSD", "XTD"}) {
        SCOPED_TRACE(kind);
        open(kind);
        prompter.clear();
        entry->ShowConsumption();
        EXPECT_EQ(prompter.texts().join("|"), QString(kind) == "XSD" ? "请先填写[客户]！" : "");
        entry->EnterCustomer("K2", false);
        entry->ShowConsumption();
    }
    WindowRegistry::Unregister("TFormCX_XFJL");
    EXPECT_EQ(shown, QStringList({"K2", "K2"}));
    // Without the window the user hears which one is missing.
    prompter.clear();
    entry->ShowConsumption();
    EXPECT_EQ(prompter.texts(), QStringList({QStringLiteral("[客户消费记录]窗口尚未提供！")}));
}

INSTANTIATE_BOTH_KINDS(SalesCustomerTest);
