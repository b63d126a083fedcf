/*
 * Drives PurchaseEntry directly, without the order window, and checks what it writes when a
 * supplier, department, buyer or medicine is entered into a purchase order. The fixture fills the
 * tables, opens a new order and builds an entry on it. A test then calls the entry and compares
 * its outcome, the header and line values, and the messages collected by prompter. Picker windows
 * are answered by PickerScript objects, so a test sets the script before the call that opens the
 * window. The entry writes into the document it was built on, so whoever replaces the document
 * must rebuild the entry too.
 */
#include "CG_DHDForm.h"
#include "PurchaseEntry.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "db/Db.h"
#include "GoodsDocument.h"

namespace {

using purchasing::PurchaseEntry;
using Outcome = PurchaseEntry::Outcome;
using Mode = PurchaseEntry::Mode;

// A purchase order open on a set with departments, staff, suppliers and medicines.
class PurchaseEntryTest : public testkit::DataModuleTest {
protected:
    // Operator, settings and rows come first and the order last, because loading the order and
    // building the entry both start from dm.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->LoginName = "zs";
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "PD2";
        // The rights list holds quoted names. With SEE_GHS alone the operator sees suppliers but
        // not members, which is what hides M1 in the supplier test.
        dm->OtherRights = "'SEE_GHS'";
        dm->SessionDate = QDate(2024, 5, 6);
        dm->Settings.PriceDecimals = 4;
        dm->Settings.QtyDecimals = 2;
        // PD1S names PD1 in FL and has an empty scope of its own, so a scope found for it must
        // have come from the parent.
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values "
                         "('PD1', '采购部', '*', 0, '自营', 'T', '中成药、化学药制剂'), ('PD2', '二店', '*', 0, '自营', 'T', ''), "
                         "('PD1S', '诊室', 'PD1', 1, '科室', 'T', '')");
        // The blank after 王五 is deliberate: the header is expected to show the name trimmed.
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG) values ('E0', '张三', 'T'), ('E1', '王五 ', 'T')");
        // G1 carries its own department and employee and G2 carries neither, which gives both
        // sides of the fallback to the operator. G3 has a literal percent sign in its initials, M1
        // is of another DWLX, and G9 is switched off by QY_FLAG.
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DH, SJ, DWLX, QY_FLAG, JYFW, LLBM, LLR) values "
                         "('G1', '甲供货商', 'JGHS', '010-5551', '139', 1, 'T', '中成药', 'PD1', 'E1'), "
                         "('G2', '乙供货商', 'YGHS', '', '', 1, 'T', '', '', ''), "
                         "('G3', '丙供货商', 'J%X', '', '', 1, 'T', '', '', ''), "
                         "('M1', '会员甲', 'HY1', '', '', 3, 'T', '', '', ''), "
                         "('G9', '停用供货商', 'TYGHS', '', '', 1, 'F', '', '', '')");
        // Y1 has zero in GZJ and RT, so its price and tax rate must come from elsewhere, while Y2
        // brings both. Y3 is disabled and must not be found by a search.
        db::exec(conn(), "insert into BM_YP (BM, MC, TM, JP, PZWH, QY_FLAG, JJ, GZJ, RT, SY_FLAG, LB) values "
                         "('Y1', '阿莫西林', '690001', 'AMXL', '国药准字H1', 'T', 10, 0, 0, 'F', '01'), "
                         "('Y2', '阿司匹林', '690002', 'ASPL', '国药准字H2', 'T', 10, 12, 13, 'F', '01'), "
                         "('Y3', '停用药', '690003', 'TYY', '', 'F', 1, 0, 0, 'F', '01')");
        doc = order("E1");
        entry = std::make_unique<PurchaseEntry>(*dm, *doc, nullptr);
    }
    // The entry goes before the order it refers to, and both go before the base class takes down
    // what they were built from.
    void TearDown() override
    {
        entry.reset();
        doc.reset();
        DataModuleTest::TearDown();
    }
    // The document's own rights are not what these tests are about.
    std::unique_ptr<GoodsDocument> order(const QString& id)
    {
        DocumentContext ctx = MakeDocumentContext(*dm, nullptr);
        // False means that no right is missing, so neither a bill right nor another right can stop
        // the load or the entry.
        ctx.billRightMissing = [](const QString&, const QString&) { return false; };
        ctx.otherRightMissing = [](const QString&) { return false; };
        auto d = std::make_unique<GoodsDocument>(ctx, purchasing::PurchaseOrderKind());
        // Created is the result for a number with no stored order, so each test must pass an
        // unused one. The EXPECT records a failure but still returns the document.
        EXPECT_EQ(d->Load(id), GoodsDocument::LoadResult::Created);
        return d;
    }
    // A cleared column reads as an empty string here, so tests compare with "" and need not test
    // for null.
    QString header(const char* column) { return doc->headerValue(column).toString(); }
    std::unique_ptr<GoodsDocument> doc;
    std::unique_ptr<PurchaseEntry> entry;
};

}  // namespace

TEST_P(PurchaseEntryTest, SupplierEntry)
{
    struct Case {
        const char* text;
        bool typed;
        Outcome outcome;
        const char* supplier;  // the header's supplier afterwards
        const char* message;   // empty: none
    };
    const Case cases[] = {
        {"G1", true, Outcome::Entered, "G1", ""},
        {"5551", true, Outcome::Entered, "G1", ""},             // the telephone contains it
        {"J%", true, Outcome::Entered, "G3", ""},               // "%" matches itself, not JGHS
        {"nothing", true, Outcome::NotFound, "", "无符合条件的供货商！"},
        {"nothing", false, Outcome::NotFound, "", ""},          // a default that does not resolve says nothing
        {"HY1", true, Outcome::NotFound, "", "无符合条件的供货商！"},  // the one match is a member the operator may not see
        {"TYGHS", true, Outcome::NotFound, "", "无符合条件的供货商！"},  // disabled
        {"", true, Outcome::Nothing, "", ""},
    };
    // The supplier is cleared before each case. An empty expected supplier therefore proves that
    // this entry wrote nothing, not that an earlier value happened to fit.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        prompter.clear();
        doc->setHeaderValue("DWBM", QVariant());
        EXPECT_EQ(entry->EnterSupplier(c.text, c.typed), c.outcome);
        EXPECT_EQ(header("DWBM"), c.supplier);
        EXPECT_EQ(prompter.texts().join("|"), c.message);
    }

    // The supplier's department and employee, or the operator's when it has none.
    entry->EnterSupplier("G1", true);
    EXPECT_EQ(header("DWMC"), "甲供货商");
    // Telephone and mobile are joined with a blank: 010-5551 and 139 give "010-5551 139".
    EXPECT_EQ(header("LXDH"), "010-5551 139");
    EXPECT_EQ(header("BMBM"), "PD1");
    EXPECT_EQ(header("JBRBM"), "E1");
    EXPECT_EQ(header("JBRMC"), "王五");
    EXPECT_EQ(entry->supplierScope, "中成药");
    entry->EnterSupplier("G2", true);
    // G2 has no department or employee, so the operator's PD2 and E0 must replace the PD1 and E1
    // left by G1. The scope likewise has to be emptied, not kept.
    EXPECT_EQ(header("BMBM"), "PD2");
    EXPECT_EQ(header("JBRBM"), "E0");
    EXPECT_EQ(entry->supplierScope, "");
}

TEST_P(PurchaseEntryTest, SeveralSuppliersGoToTheMatchList)
{
    testkit::PickerScript list("TFormShowWLDW");
    // G1 is entered first so that the cancelled search below has a previous supplier to keep.
    entry->EnterSupplier("G1", true);
    list.ok = false;
    EXPECT_EQ(entry->EnterSupplier("GHS", true), Outcome::Cancelled) << "JGHS and YGHS";
    EXPECT_EQ(list.runs, 1);
    EXPECT_EQ(header("DWBM"), "G1") << "cancelling keeps the previous supplier";
    list.ok = true;
    // Row counts from 0, so 1 picks the second match, G2. The disabled G9 also contains GHS in its
    // initials but is not among the matches.
    list.result = {{"Row", 1}};
    EXPECT_EQ(entry->EnterSupplier("GHS", true), Outcome::Entered);
    EXPECT_EQ(header("DWBM"), "G2");
}

TEST_P(PurchaseEntryTest, DepartmentGivesStockDepartmentScopeAndBuyers)
{
    RowSet departments(conn()), buyers(conn());
    LoadDepartmentLookup(*dm, departments, false, false, QString());
    db::exec(conn(), "update BM_YG set BMBM='PD1', GW='采购岗' where BM='E1'");
    doc->setHeaderValue("BMBM", "PD1S");
    // A buyer is put in beforehand, since the clearing checked below would prove nothing on an
    // empty field.
    doc->setHeaderValue("JBRBM", "E0");
    entry->DepartmentChanged(&departments, &buyers, true);
    EXPECT_EQ(header("BMMC"), "诊室");
    EXPECT_EQ(entry->stockDept, "PD1") << "a clinic section's stock is its parent's";
    EXPECT_EQ(entry->deptScope, "中成药、化学药制剂");
    EXPECT_EQ(header("JBRBM"), "") << "a new department clears the buyer";
    // The name arrives with blanks on both sides and must be stored without them.
    entry->BuyerChosen("E1", " 王五 ");
    EXPECT_EQ(header("JBRMC"), "王五");
}

TEST_P(PurchaseEntryTest, MedicineChecksInOrder)
{
    // An empty SHR marks a filed but unapproved medicine, a name in it an approved one. Q0 gets no
    // row at all.
    db::exec(conn(), "insert into GSP_FirstMedicine (YPBM, SHR) values ('Q1', ''), ('Q2', '李四')");
    struct Case {
        const char* name;
        const char* jyfl;
        const char* pwxq;
        const char* code;  // Q1 unapproved, Q2 approved, Q0 without approval row
        const char* deptScope;
        const char* supplierScope;
        bool gsp;
        const char* message;  // empty: entered
    };
    // The cases are measured against the session date 2024-05-06: approval to 05-05 is refused, to
    // 05-06 still passes, and text that is no date is not tested. A missing approval row is
    // refused only with the GSP check on, whereas an unapproved row is refused even with it off.
    // An empty scope or category skips the scope test.
    const Case cases[] = {
        {"inside a longer word of the scope", "化学药", "", "Q0", "中成药、化学药制剂", "", false, ""},
        {"outside the company's scope", "生物制品", "", "Q0", "中成药", "生物制品", false, "该药品不属于本企业的经营范围！"},
        {"empty company scope, supplier's tested", "生物制品", "", "Q0", "", "中成药", false, "该药品不属于当前供货商的经营范围！"},
        {"both scopes empty", "生物制品", "", "Q0", "", "", false, ""},
        {"no category", "", "", "Q0", "中成药", "中成药", false, ""},
        {"approval expired yesterday", "", "2024-05-05", "Q0", "", "", false, "该药品批准文件的效期已过！"},
        {"approval ends today", "", "2024-05-06", "Q0", "", "", false, ""},
        {"approval date not a date", "", "长期", "Q0", "", "", false, ""},
        {"first operation not filed", "", "", "Q0", "", "", true, "该药品还没有进行首营品种审批！"},
        {"first operation not approved", "", "", "Q1", "", "", false, "该药品在首营品种审批表中还没有审核通过！"},
        {"first operation approved", "", "", "Q2", "", "", true, ""},
    };
    // Supplier and department must be present, or the entry would be refused for them before
    // reaching the checks under test.
    doc->setHeaderValue("DWBM", "G1");
    doc->setHeaderValue("BMBM", "PD1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        // The test medicine is written anew for each case, so no category or expiry date carries
        // over from the case before.
        db::exec(conn(), "delete from BM_YP where BM like 'Q%'");
        db::Query q(conn(), "insert into BM_YP (BM, MC, QY_FLAG, JJ, JYFL, PWXQ, SY_FLAG) values (:bm, '测试药', 'T', 5, :jyfl, :pwxq, 'T')");
        q.bind("bm", c.code).bind("jyfl", c.jyfl).bind("pwxq", c.pwxq).exec();
        dm->Settings.GspCheck = c.gsp;
        // The scopes are set on the entry itself, after the header values, so a case needs no
        // supplier or department row with just that scope.
        entry->deptScope = c.deptScope;
        entry->supplierScope = c.supplierScope;
        doc->lines().setValue(0, "YPBM", QVariant());
        const Outcome r = entry->EnterMedicine(0, c.code, Mode::Exact);
        EXPECT_EQ(prompter.texts().join("|"), c.message);
        // The first character of the expected message decides: an empty string starts with the
        // zero byte, which means the medicine should be entered.
        EXPECT_EQ(r, *c.message ? Outcome::Refused : Outcome::Entered);
        EXPECT_EQ(doc->lines().value(0, "YPBM").toString(), *c.message ? "" : c.code) << "a refusal leaves the line";
    }
}

TEST_P(PurchaseEntryTest, AnEnteredMedicineIsPricedThroughTheCalculator)
{
    // The default rate is set before the order is made. Y1 has rate 0 and so should take 17 from
    // here, while Y2 further down keeps its own 13.
    dm->Settings.RT = 17;
    doc->setHeaderValue("DWBM", "G1");
    doc->setHeaderValue("BMBM", "PD1");
    doc = order("E2");
    doc->setHeaderValue("DWBM", "G1");
    doc->setHeaderValue("BMBM", "PD1");
    // The old entry still refers to the replaced order, so it must not be used until this new one
    // stands in its place.
    entry = std::make_unique<PurchaseEntry>(*dm, *doc, nullptr);
    doc->lines().setValue(0, "SL", 2);
    // The 99 already in YJ must not turn into the purchase price: DJ still has to come out as 10.
    doc->lines().setValue(0, "YJ", 99);
    ASSERT_EQ(entry->EnterMedicine(0, "Y1", Mode::Exact), Outcome::Entered);
    RowSet& l = doc->lines();
    EXPECT_EQ(l.value(0, "YPMC").toString(), "阿莫西林");
    EXPECT_EQ(l.value(0, "YPTM").toString(), "690001");
    EXPECT_EQ(l.value(0, "RT").toDouble(), 17) << "the default tax rate for a medicine without one";
    EXPECT_EQ(l.value(0, "ZK").toDouble(), 100);
    EXPECT_EQ(l.value(0, "DJ").toDouble(), 10) << "JJ when there is no tracking price";
    EXPECT_EQ(l.value(0, "JE").toDouble(), 20);
    // Traced for quantity 2: 2 × 10 = 20 without tax, and 20 × 1.17 = 23.4 with it.
    EXPECT_EQ(l.value(0, "HJ").toDouble(), 23.4);
    EXPECT_EQ(doc->headerValue("ZHJ").toDouble(), 23.4) << "the totals follow";

    // The tracking price, into the field the pricing basis names.
    dm->Settings.JJ_GZFS = "DJ_HS";
    doc = order("E3");
    doc->setHeaderValue("DWBM", "G1");
    doc->setHeaderValue("BMBM", "PD1");
    entry = std::make_unique<PurchaseEntry>(*dm, *doc, nullptr);
    doc->lines().setValue(0, "SL", 1);
    ASSERT_EQ(entry->EnterMedicine(0, "Y2", Mode::Exact), Outcome::Entered);
    EXPECT_EQ(doc->lines().value(0, "RT").toDouble(), 13);
    EXPECT_EQ(doc->lines().value(0, "DJ_HS").toDouble(), 12);
    // The price went into the field that includes tax, so 1 × 12 stays 12 and the 13 percent is
    // not added again.
    EXPECT_EQ(doc->lines().value(0, "HJ").toDouble(), 12);
}

TEST_P(PurchaseEntryTest, TypedCodesSearchAndAskToAddWhatIsMissing)
{
    // Two windows are scripted: the list that settles several matches, and the medicine picker
    // used for adding and choosing.
    testkit::PickerScript matches("TFormShowYP");
    testkit::PickerScript drugs("TFormChoiceYP");
    doc->setHeaderValue("DWBM", "G1");
    doc->setHeaderValue("BMBM", "PD1");

    // Without supplier nothing is searched.
    doc->setHeaderValue("DWBM", QVariant());
    EXPECT_EQ(entry->EnterMedicine(0, "Y1", Mode::Search), Outcome::Refused);
    EXPECT_EQ(prompter.texts(), QStringList({"请先填写[供货商]！"}));
    doc->setHeaderValue("DWBM", "G1");

    struct Case {
        const char* text;
        const char* entered;  // empty: not entered
    };
    // The same typed text is tried as barcode, code and approval number. TYY matches the disabled
    // Y3 alone, so it counts as missing and raises the question.
    const Case cases[] = {{"690002", "Y2"}, {"Y1", "Y1"}, {"国药准字H2", "Y2"}, {"TYY", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        prompter.clear();
        doc->lines().setValue(0, "YPBM", QVariant());
        if (!*c.entered)
            prompter.answerNo();
        entry->EnterMedicine(0, c.text, Mode::Search);
        EXPECT_EQ(doc->lines().value(0, "YPBM").toString(), c.entered);
        EXPECT_EQ(prompter.count(), *c.entered ? 0 : 1);
    }
    EXPECT_EQ(prompter.last().text, "无符合条件的药品,您打算现在添加吗?");
    // The second button, No, is the default, so a stray Enter does not start adding a medicine.
    EXPECT_EQ(prompter.last().flags, mb::YesNo | mb::IconQuestion | mb::DefaultButton2);

    // Initials that two medicines contain: the match list chooses, or cancels.
    matches.ok = false;
    doc->lines().setValue(0, "YPBM", QVariant());
    // Both AMXL and ASPL contain an A, so the search cannot decide by itself and needs the list.
    EXPECT_EQ(entry->EnterMedicine(0, "A", Mode::Search), Outcome::Cancelled);
    EXPECT_EQ(doc->lines().value(0, "YPBM").toString(), "");
    matches.ok = true;
    matches.result = {{"Row", 1}};
    EXPECT_EQ(entry->EnterMedicine(0, "A", Mode::Search), Outcome::Entered);
    EXPECT_EQ(doc->lines().value(0, "YPBM").toString(), "Y2") << "AMXL, ASPL ordered by code";

    // Yes to the question opens the picker in its add-new mode; its first code is entered.
    drugs.act = [](Pickers::Request& r) { *r.codes = QStringList{"Y1", "Y2"}; };
    prompter.answerYes();
    EXPECT_EQ(entry->EnterMedicine(0, "NEW", Mode::Search), Outcome::Entered);
    EXPECT_EQ(drugs.args.value("Option1").toString(), "@@AddNewCode@@");
    EXPECT_TRUE(drugs.args.value("Single").toBool());
    // Two codes came back but the typed entry fills a single line, so Y2 is dropped.
    EXPECT_EQ(doc->lines().value(0, "YPBM").toString(), "Y1");

    // The picker: every chosen code, a new line before each further one.
    drugs.act = [](Pickers::Request& r) { *r.codes = QStringList{"Y2", "Y1"}; };
    EXPECT_EQ(entry->PickMedicines(0), Outcome::Entered);
    EXPECT_EQ(drugs.args.value("Option1").toString(), "G1") << "the supplier goes first";
    ASSERT_EQ(doc->lines().count(), 2);
    EXPECT_EQ(doc->lines().value(0, "YPBM").toString(), "Y2");
    EXPECT_EQ(doc->lines().value(1, "YPBM").toString(), "Y1");
}

// Bodies written with TEST_P run only through an instantiation that supplies their parameter, so
// this line must stay for the suite to run.
INSTANTIATE_BOTH_KINDS(PurchaseEntryTest);
