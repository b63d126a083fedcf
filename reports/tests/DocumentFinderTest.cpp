/*
 * Checks the document search: which documents a request lists, their calculated columns and sums,
 * the columns offered for a kind, and which rows a batch takes. The fixture writes a small June
 * 2026, and its search helper carries a request through FindKind, Search and PagedResult to plain
 * strings for comparison. The DocumentFinderColumns tests work without a database, on the kind
 * table, the column sets and the index texts. The fixture keeps a single PagedResult that the next
 * search replaces, so a pointer to it is good only until then.
 */
#include "DocumentFinder.h"

#include "catalogue/AccountSetBuilder.h"
#include "catalogue/Catalogue.h"

#include "session/DMForm.h"
#include "db/Db.h"
#include "report/PagedResult.h"
#include "DataModuleTest.h"
#include "ReportTestData.h"

#include <QRegularExpression>
#include <QSet>
#include <functional>

namespace {

using finder::FinderRequest;
using finder::State;

// Departments 01, 0101 (below 01) and 02; medicines Y1 (category 01) and Y2 (category 0201), the
// partners W1 and W2. June 2026 holds the documents, R9 lies outside it.
class DocumentFinderTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        testdata::InsertDepartments(conn());
        db::exec(conn(), "INSERT INTO BM_YP (BM, MC, JP, LB) VALUES ('Y1', '阿莫西林', 'AMXL', '01'), "
                         "('Y2', '阿司匹林', 'ASPL', '0201')");
        // R1, R2 and R3 carry 10, 20 and 40, so a sum of 70 shows that these three and nothing
        // else were added. R2 lies in 0101, below 01, and is the pending one.
        header("RKD_ZB", "R1", "2026-06-02 10:00:00", {{"BMBM", "01"}, {"DWBM", "W1"}, {"SH", "T"}, {"PJLX", "0"}, {"ZJE", 10}});
        line("RKD_MX", "R1", "Y1");
        header("RKD_ZB", "R2", "2026-06-03 10:00:00", {{"BMBM", "0101"}, {"DWBM", "W2"}, {"SH", "F"}, {"PJLX", "2"}, {"ZJE", 20}});
        line("RKD_MX", "R2", "Y2");
        // R3 stands on the first moment of June and R9 on the first moment after it, so the two
        // test both ends of the range. PJLX 7 has no name and leaves PJLXMC empty.
        header("RKD_ZB", "R3", "2026-06-01 00:00:00", {{"BMBM", "02"}, {"DWBM", "W1"}, {"SH", "T"}, {"PJLX", "7"}, {"ZJE", 40}});
        line("RKD_MX", "R3", "Y1");
        // A second line with the other medicine: R3 matches a search for either and must still be
        // listed once.
        line("RKD_MX", "R3", "Y2", 2);
        header("RKD_ZB", "R9", "2026-07-01 00:00:00", {{"BMBM", "01"}, {"DWBM", "W1"}, {"SH", "T"}, {"ZJE", 80}});
        line("RKD_MX", "R9", "Y1");
        // D1 goes out of 01 into 02, D2 out of 02 into 0101. A search for 01 therefore gives a
        // different document for each side.
        header("DBD_ZB", "D1", "2026-06-05 10:00:00", {{"DCBMBM", "01"}, {"DRBMBM", "02"}, {"SH", "T"}, {"QR", "T"}, {"YS", "F"}});
        header("DBD_ZB", "D2", "2026-06-06 10:00:00", {{"DCBMBM", "02"}, {"DRBMBM", "0101"}, {"SH", "F"}, {"QR", "F"}, {"YS", "F"}});
        header("FKD_ZB", "F1", "2026-06-07 10:00:00", {{"BMBM", "01"}, {"DWBM", "W1"}, {"SH", "T"}, {"BJ", "T"}, {"ZJE", 5}});
        header("FKD_ZB", "F2", "2026-06-08 10:00:00", {{"BMBM", "02"}, {"DWBM", "W2"}, {"SH", "T"}, {"BJ", "F"}, {"ZJE", 6}});
        // These documents hold their medicine in the header, so no lines are written for them.
        header("CLD_ZB", "C1", "2026-06-09 10:00:00", {{"BMBM", "01"}, {"YPBM", "Y1"}, {"SH", "T"}});
        header("CLD_ZB", "C2", "2026-06-10 10:00:00", {{"BMBM", "02"}, {"YPBM", "Y2"}, {"SH", "F"}});
        header("ORD_ZB", "O1", "2026-06-11 10:00:00", {{"BMBM", "01"}, {"LX", "0"}, {"SH", "T"}});
        header("ORD_ZB", "O2", "2026-06-12 10:00:00", {{"BMBM", "01"}, {"LX", "1"}, {"SH", "T"}});
    }
    // The map is taken by value and completed here; ID and RQ replace entries of the same name in
    // it.
    void header(const QString& table, const QString& id, const QString& rq, QVariantMap more)
    {
        more.insert("ID", id);
        more.insert("RQ", rq);
        testdata::Insert(conn(), table, more);
    }
    void line(const QString& table, const QString& id, const QString& drug, int nb = 1)
    {
        testdata::Insert(conn(), table, {{"ID", id}, {"NB", nb}, {"YPBM", drug}});
    }
    // The rights are quoted codes. The change of login name matters as much, since the
    // administrator is not held to DeptRights.
    void limitTo(const QString& deptRights)
    {
        dm->LoginName = "clerk";
        dm->OperatorCode = "clerk";
        dm->DeptRights = deptRights;
    }
    static FinderRequest june()
    {
        FinderRequest r;
        r.from = QDate(2026, 6, 1);
        r.to = QDate(2026, 6, 30);
        return r;
    }
    // The listed rows of the search, each as the values of the fields asked for joined by "/".
    QStringList search(const QString& table, const FinderRequest& r, const QStringList& fields = {"ID"},
                       PagedResult** opened = nullptr)
    {
        // An unknown table gives null, so the helper records a failure and returns before the
        // pointer is used.
        const finder::FinderKind* kind = finder::FindKind(table);
        EXPECT_TRUE(kind) << table.toStdString();
        if (!kind)
            return {};
        // Assigning the new result destroys the previous one, and with it whatever an earlier
        // caller received through opened.
        result_ = std::make_unique<PagedResult>(dm->MainConnection, finder::Search(*dm, *kind, r));
        result_->Open();
        if (opened)
            *opened = result_.get();
        QStringList out;
        result_->ForEachPage([&](const ResultPage& page) {
            for (const QVariantList& row : page.rows) {
                QStringList values;
                for (const QString& f : fields) {
                    // PostgreSQL folds unquoted names to lower case, so SHMC may come back as
                    // shmc. An exact match is tried first, then one that ignores case.
                    const qsizetype i = page.fields.indexOf(f, 0);
                    qsizetype at = i;
                    if (at < 0)
                        for (qsizetype k = 0; k < page.fields.size(); ++k)
                            if (page.fields.at(k).compare(f, Qt::CaseInsensitive) == 0)
                                at = k;
                    // A field that is not found reads "?", which sets it apart from an empty value
                    // such as R3's PJLXMC.
                    values << (at < 0 || at >= row.size() ? QString("?") : row.at(at).toString());
                }
                out << values.join('/');
            }
        });
        return out;
    }
    std::unique_ptr<PagedResult> result_;
};

TEST_P(DocumentFinderTest, KindsAndFiltersNarrowTheListedDocuments)
{
    struct Case {
        const char* name;
        const char* table;
        const char* deptRights;  // null: the administrator
        // Changes a request that already covers June, so a case states just its own condition.
        std::function<void(FinderRequest&)> set;
        QStringList ids;  // by RQ, ID
    };
    // Permitted departments match by exact code, a chosen one also takes in those below it. So 01
    // gives the administrator R1 and R2, but under the rights '01' just R1, as R2 is in 0101. A
    // chosen transfer side is held to the rights too: D2 goes into 0101, which is not in '02', and
    // drops out.
    const QList<Case> cases = {
        {"all of June, whole first and last days", "RKD_ZB", nullptr, [](FinderRequest&) {}, {"R3", "R1", "R2"}},
        {"department and those below it", "RKD_ZB", nullptr, [](FinderRequest& r) { r.department = "01"; }, {"R1", "R2"}},
        {"% is the permitted departments", "RKD_ZB", "'01'", [](FinderRequest&) {}, {"R1"}},
        {"a chosen department stays within the permitted", "RKD_ZB", "'01'",
         [](FinderRequest& r) { r.department = "01"; }, {"R1"}},
        {"a department not permitted shows nothing", "RKD_ZB", "'01'", [](FinderRequest& r) { r.department = "02"; }, {}},
        {"medicine through the lines", "RKD_ZB", nullptr, [](FinderRequest& r) { r.medicine = "Y2"; }, {"R3", "R2"}},
        {"medicine with a quote is a value", "RKD_ZB", nullptr, [](FinderRequest& r) { r.medicine = "Y1' or '1'='1"; }, {}},
        {"category and those below it", "RKD_ZB", nullptr, [](FinderRequest& r) { r.category = "02"; }, {"R3", "R2"}},
        {"partner", "RKD_ZB", nullptr, [](FinderRequest& r) { r.partner = "W1"; }, {"R3", "R1"}},
        {"approved", "RKD_ZB", nullptr, [](FinderRequest& r) { r.state = State::Approved; }, {"R3", "R1"}},
        {"pending", "RKD_ZB", nullptr, [](FinderRequest& r) { r.state = State::Pending; }, {"R2"}},
        {"the conditions dialog's filter", "RKD_ZB", nullptr,
         [](FinderRequest& r) { r.extra = {"Z.ZJE > :zje", {{"zje", 15}}}; }, {"R3", "R2"}},
        {"transfer over both sides", "DBD_ZB", nullptr, [](FinderRequest&) {}, {"D1", "D2"}},
        {"transfer by the sending side alone", "DBD_ZB", nullptr, [](FinderRequest& r) { r.department = "01"; }, {"D1"}},
        {"transfer by the receiving side alone", "DBD_ZB", nullptr, [](FinderRequest& r) { r.receiving = "01"; }, {"D2"}},
        {"transfer side within the permitted", "DBD_ZB", "'02'", [](FinderRequest& r) { r.receiving = "01"; }, {}},
        {"transfer over all departments adds no department test", "DBD_ZB", "'02'", [](FinderRequest&) {}, {"D1", "D2"}},
        {"money kind ignores medicine and category", "FKD_ZB", nullptr,
         [](FinderRequest& r) { r.medicine = "Y1"; r.category = "01"; }, {"F1", "F2"}},
        {"money kind by partner", "FKD_ZB", nullptr, [](FinderRequest& r) { r.partner = "W2"; }, {"F2"}},
        {"money kind by permitted departments", "FKD_ZB", "'02'", [](FinderRequest&) {}, {"F2"}},
        {"split by its header medicine", "CLD_ZB", nullptr, [](FinderRequest& r) { r.medicine = "Y2"; }, {"C2"}},
        {"split by its header medicine's category", "CLD_ZB", nullptr, [](FinderRequest& r) { r.category = "01"; }, {"C1"}},
        {"split has no partner", "CLD_ZB", nullptr, [](FinderRequest& r) { r.partner = "W1"; }, {"C1", "C2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // DeptRights keeps its last value when the administrator returns. The medicine case after
        // the '01' cases still expects R3 of department 02, so the old rights must have no effect
        // on that login.
        if (c.deptRights)
            limitTo(c.deptRights);
        else
            dm->LoginName = dm->OperatorCode = "admin";
        FinderRequest r = june();
        c.set(r);
        EXPECT_EQ(search(c.table, r), c.ids);
    }
}

TEST_P(DocumentFinderTest, CalculatedColumnsCountAndSums)
{
    PagedResult* r = nullptr;
    EXPECT_EQ(search("RKD_ZB", june(), {"ID", "SHMC", "PJLXMC"}, &r),
              (QStringList{"R3/已审核/", "R1/已审核/收据", "R2/待审核/增值税发票"}));
    // r points to the result held by the fixture, so the count and the sum are read before the
    // next search replaces it.
    EXPECT_EQ(r->count(), 3);
    // 10 + 20 + 40 = 70; R9's 80 lies outside June.
    EXPECT_DOUBLE_EQ(r->total("ZJE").toDouble(), 70);
    EXPECT_EQ(search("DBD_ZB", june(), {"ID", "QRMC", "YSMC"}), (QStringList{"D1/已收货/待验收", "D2/待收货/待验收"}));
    EXPECT_EQ(search("FKD_ZB", june(), {"ID", "BJMC"}), (QStringList{"F1/是", "F2/否"}));
    EXPECT_EQ(search("ORD_ZB", june(), {"ID", "LXMC"}), (QStringList{"O1/借入", "O2/还回"}));
    FinderRequest none = june();
    // A single day without documents: the list is empty and the count is 0, not an error.
    none.from = none.to = QDate(2026, 5, 1);
    EXPECT_TRUE(search("RKD_ZB", none, {"ID"}, &r).isEmpty());
    EXPECT_EQ(r->count(), 0);
}

TEST_P(DocumentFinderTest, TheListOffersTheKindsWithABillNameAndAColumnSet)
{
    // The bill name is emptied in the database before ListedKinds reads it, so THD_ZB can drop out
    // only if the list follows the stored names.
    db::exec(conn(), "update GG_TB_ZB set BillName=:n where TableName=:t", {{"n", ""}, {"t", "THD_ZB"}});
    const auto listed = finder::ListedKinds(dm->MainConnection);
    QSet<QString> tables;
    for (const auto& [table, name] : listed) {
        tables << table;
        EXPECT_FALSE(name.isEmpty()) << table.toStdString();
    }
    EXPECT_FALSE(tables.contains("GHD_ZB"));
    EXPECT_FALSE(tables.contains("CFD_ZB"));
    EXPECT_FALSE(tables.contains("THD_ZB")) << "no bill name";
    EXPECT_TRUE(tables.contains("RKD_ZB"));
    EXPECT_TRUE(tables.contains("DBD_ZB"));
    // A fixed number, to be changed together with the kind table when a kind is added or removed.
    EXPECT_EQ(finder::FinderKinds().size(), 32);
    // Every kind of the column table is a table of the set, and each searches without error; a
    // goods kind also by medicine and by category, which reads the lines table it names.
    for (const finder::FinderKind& k : finder::FinderKinds()) {
        SCOPED_TRACE(k.table.text().toStdString());
        // The rows found do not matter here; the point is that the SQL built for the kind runs
        // against the tables of the set.
        EXPECT_NO_THROW(search(k.table.text(), june()));
        // Money kinds ignore medicine and category, so the two searches below would test nothing
        // new for them.
        if (k.money)
            continue;
        FinderRequest byMedicine = june();
        byMedicine.medicine = "Y1";
        EXPECT_NO_THROW(search(k.table.text(), byMedicine));
        FinderRequest byCategory = june();
        byCategory.category = "01";
        EXPECT_NO_THROW(search(k.table.text(), byCategory));
    }
}

}  // namespace

// The column sets need no database.
TEST(DocumentFinderColumns, CostAndTransferDifferenceColumnsFollowTheRights)
{
    struct Case {
        const char* table;
        const char* field;
        bool hideCost, seeDifference, shown;
    };
    // The rule depends on the kind as well as the field: hiding costs hides ZJE for RKD_ZB, DBD_ZB
    // and BHD_ZB but not for XSD_ZB and FKD_ZB. ZCE of DBD_ZB follows seeDifference alone, as its
    // four combinations show.
    const QList<Case> cases = {
        {"XSD_ZB", "ZCB", false, false, true}, {"XSD_ZB", "ZCB", true, true, false},
        {"XSD_ZB", "ZML", true, true, false},  {"XSD_ZB", "ZJE", true, true, true},
        {"RKD_ZB", "ZJE", true, true, false},  {"RKD_ZB", "WJS", true, true, false},
        {"RKD_ZB", "ZSL", true, true, true},   {"FKD_ZB", "ZJE", true, true, true},
        {"DBD_ZB", "ZCE", false, false, false}, {"DBD_ZB", "ZCE", false, true, true},
        {"DBD_ZB", "ZCE", true, true, true},   {"DBD_ZB", "ZCE", true, false, false},
        {"DBD_ZB", "ZJE", true, true, false},  {"BHD_ZB", "ZJE", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.field);
        const auto* kind = finder::FindKind(c.table);
        ASSERT_TRUE(kind);
        // A hidden column stays in the set with shown at false. Without found, a column absent
        // from the set would pass, because the loop would compare nothing.
        bool found = false;
        for (const ResultColumn& col : finder::KindColumns(*kind, c.hideCost, c.seeDifference))
            if (col.field == c.field) {
                found = true;
                EXPECT_EQ(col.shown, c.shown);
            }
        EXPECT_TRUE(found);
    }
    // Titles: the kind's override, two levels, and the shared table.
    auto title = [](const char* table, const char* field) {
        // An absent column ends in "?", which is how the check on RQ of JBD_ZB below tells that
        // this kind has no such column.
        for (const ResultColumn& col : finder::KindColumns(*finder::FindKind(table), false, true))
            if (col.field == field)
                return col.title;
        return QString("?");
    };
    EXPECT_EQ(title("RKD_ZB", "DWMC"), "供货商");
    // The bar divides the title into its two levels.
    EXPECT_EQ(title("DHD_ZB", "YJS"), "预付款|应结算");
    EXPECT_EQ(title("DHD_ZB", "ZJE"), "总金额");
    EXPECT_EQ(title("JBD_ZB", "ID"), "单据编号");
    EXPECT_EQ(title("JBD_ZB", "RQ"), "?");
    const auto first = finder::KindColumns(*finder::FindKind("XTD_ZB"), false, true);
    EXPECT_EQ(first.at(0).field, "RQ");
    EXPECT_EQ(first.at(2).field, "SHMC");
}

// The batch opens only rows stored "F" (to approve) or "T" (to unapprove), in the listed order;
// a null, empty or odd flag is neither, and some kinds are never walked.
TEST(DocumentFinderColumns, TheBatchTakesTheRowsOfExactlyTheStoredState)
{
    const auto& rkd = *finder::FindKind("RKD_ZB");
    // Flags are compared exactly, so "f" and "t" fail by their case. The last row is stored "F"
    // but has no number and is left out. Approving therefore takes A and I, and unapproving takes
    // B.
    const QList<finder::ListedDocument> listed = {
        {"A", "F"}, {"B", "T"}, {"C", QVariant()}, {"D", ""}, {"E", "N"}, {"F", "f"}, {"G", "t"}, {"H", "Y"}, {"I", "F"},
        {"", "F"},
    };
    EXPECT_EQ(finder::BatchDocuments(rkd, listed, true), (QStringList{"A", "I"}));
    EXPECT_EQ(finder::BatchDocuments(rkd, listed, false), QStringList{"B"});
    // The same list goes in, with rows that RKD_ZB would take in both directions, so an empty
    // answer here comes from the kind.
    for (const char* table : {"ZZD_ZB", "CZD_ZB", "BHD_ZB", "JBD_ZB"}) {
        SCOPED_TRACE(table);
        const auto* kind = finder::FindKind(table);
        ASSERT_TRUE(kind);
        EXPECT_TRUE(finder::SkippedByBatch(*kind));
        EXPECT_TRUE(finder::BatchDocuments(*kind, listed, true).isEmpty());
        EXPECT_TRUE(finder::BatchDocuments(*kind, listed, false).isEmpty());
    }
    // The counterpart: SkippedByBatch must not answer true for every kind.
    for (const char* table : {"RKD_ZB", "DFD_ZB", "CLD_ZB", "FKD_ZB"}) {
        SCOPED_TRACE(table);
        EXPECT_FALSE(finder::SkippedByBatch(*finder::FindKind(table)));
    }
}

TEST(DocumentFinderColumns, ATransferOverAllDepartmentsNeedsTheRightAndNoFranchise)
{
    const auto& dbd = *finder::FindKind("DBD_ZB");
    const auto& rkd = *finder::FindKind("RKD_ZB");
    // Left at its defaults, this request chooses neither a sending nor a receiving side.
    FinderRequest all;
    FinderRequest one;
    one.receiving = "01";
    const QString refusal = "请选择具体的调出部门或调入部门！";
    // The first flag is the franchise and the second the right. With no side chosen, (false,
    // false) and (true, true) are refused and (false, true) passes. With one side chosen, or for
    // another kind than the transfer, even (true, false) passes.
    EXPECT_EQ(finder::TransferRefusal(dbd, all, false, false), refusal);
    EXPECT_EQ(finder::TransferRefusal(dbd, all, true, true), refusal);
    EXPECT_EQ(finder::TransferRefusal(dbd, all, false, true), "");
    EXPECT_EQ(finder::TransferRefusal(dbd, one, true, false), "");
    EXPECT_EQ(finder::TransferRefusal(rkd, all, true, false), "");
}

// Each kind's page is read by date and number: every header has one index led by RQ that a set
// builds (its columns in the catalogue), on both kinds.
TEST(DocumentFinderColumns, EveryKindsHeaderHasADateIndex)
{
    const Catalogue& c = Catalogue::builtIn();
    // Both database kinds are examined through the index statements as text, with no connection.
    for (const db::Kind kind : {db::Kind::SQLite, db::Kind::PostgreSQL}) {
        const QStringList fixed = AccountSetBuilder::FixedIndexes(kind);
        for (const finder::FinderKind& k : finder::FinderKinds()) {
            SCOPED_TRACE(k.table.text().toStdString());
            // The anchors and the fixed column list accept "(RQ)" or "(RQ, ID)" and nothing else,
            // so an index with RQ in second place or with further columns does not count.
            const QStringList dated =
                fixed.filter(QRegularExpression(QString("^Create index \\w+ on %1\\(RQ(, ID)?\\)$").arg(k.table.text())));
            // An ASSERT, because first() below needs an entry in the list. On failure the message
            // shows the indexes that mention the table.
            ASSERT_EQ(dated.size(), 1) << fixed.filter(k.table.text()).join(" | ").toStdString();
            EXPECT_TRUE(AccountSetBuilder::FixedIndexBuilt(c, dated.first())) << dated.first().toStdString();
        }
    }
}

// The fixture's TEST_P tests need this line to run. The DocumentFinderColumns tests are plain
// TESTs and need none.
INSTANTIATE_BOTH_KINDS(DocumentFinderTest);
