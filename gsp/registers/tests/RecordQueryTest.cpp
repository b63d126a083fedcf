// The record views' rows: each member over one fixture of approved, unapproved, late and hidden
// lines, on both kinds; the department box, the period edges, the class table and the fields read
// from the line or from the medicine.
#include "RecordView.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/Rights.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

using namespace gsp;

// The whole period is this one day, used as both from and to. A document at 23:59:59 must
// therefore still be listed and one at the following midnight must not.
const QDate june1(2026, 6, 1);

// Each test starts from the documents that prepare() writes. listed() then runs a member's query
// over them and turns the rows into short labels such as "K1/d1", so a whole result compares as
// one list.
class RecordQueryTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        // The base class prepares first, because the inserts below already need its connection.
        DataModuleTest::prepare();
        // FL holds the code of the department above: 020101 sits under 0201, which sits under 02.
        // K1 is filed under 020101, so choosing 0201 finds it only if children are included.
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T'), "
            "('02', '诊所', '*', 0, '自营', 'T'), ('0201', '内科', '02', 1, '科室', 'T'), "
            "('020101', '内科一室', '0201', 2, '科室', 'T')");
        // One medicine of each class; x1 is hidden. The medicine's maker and unit differ from the
        // lines', so each field shows where it comes from.
        const struct {
            const char* code;
            // Stored exactly as written. The blank after "保健品" and e1's empty class are deliberate
            // cases that the expected lists depend on.
            const char* cls;
            const char* hidden;
        } medicines[] = {
            {"d1", "一般药品", ""},  {"d2", "进口药品", ""}, {"n1", "非药品", ""}, {"h1", "中药材", ""},
            {"p1", "中药饮片", ""},  {"b1", "保健品 ", ""},  {"c1", "冷链", ""},   {"e1", "", ""},
            {"x1", "一般药品", "*"}, {"q1", "医疗器械", ""},
        };
        // Names end in the medicine's code ("药d2"), which lets a name condition on "d2" pick out a
        // single medicine.
        for (const auto& m : medicines)
            db::exec(conn(),
                     "insert into BM_YP (BM, MC, YSSX, BJ, SCCJ, JLDW, TYMC, PZWH, ZCSB, SSXK, CCTJ, ZCZH, CPBZ, QY_FLAG) "
                     "values (:bm, :mc, :cls, :bj, '药厂Y', '盒', :ty, 'H100', '商标', '持有人', '阴凉', 'Z9', 'YY/T1', 'T')",
                     {{"bm", m.code}, {"mc", QStringLiteral("药") + m.code}, {"cls", QString::fromUtf8(m.cls)},
                      {"bj", QString::fromLatin1(m.hidden)}, {"ty", QStringLiteral("通用") + m.code}});
        // All four kinds get the same four documents, so members reading different tables can
        // share one expected list.
        for (const char* kind : {"DHD", "THD", "SHD", "YSD"}) {
            // A1: approved at the period's last moment, a line of every medicine. A0: the next
            // midnight. S1: saved, not approved. K1: approved, in the clinic's sub-section.
            document(kind, "A1", "2026-06-01 23:59:59", "01", "T", {"d1", "d2", "n1", "h1", "p1", "b1", "c1", "e1", "x1", "q1"});
            // Should this document slip into the period, documentOf() would label its hour 0 as
            // "A1". The list would then hold a second "A1/d1" and still fail the comparison.
            document(kind, "A0", "2026-06-02 00:00:00", "01", "T", {"d1"});
            document(kind, "S1", "2026-06-01 10:00:00", "01", "F", {"d1"});
            document(kind, "K1", "2026-06-01 08:00:00", "020101", "T", {"d1"});
        }
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    // Writes the header, then the numbered lines, then the columns only some kinds have. Those
    // last updates select by ID and so reach every line just inserted; they have to stay after the
    // loop.
    void document(const QString& kind, const QString& id, const QString& date, const QString& dept, const QString& sh,
                  const QStringList& medicines)
    {
        const QString header = kind + "_ZB";
        const QString lines = kind + "_MX";
        db::exec(conn(), "insert into " + header + " (ID, RQ, BMBM, SH, DWMC, JBRMC, SHR) values (:id, :rq, :bm, :sh, '供货商甲', '张三', '李四')",
                 {{"id", id}, {"rq", date}, {"bm", dept}, {"sh", sh}});
        // DHSJ has another time of day than any header's RQ, so a record showing one in place of
        // the other fails the field test.
        if (kind == "SHD")
            db::exec(conn(), "update SHD_ZB set QYSJ=:q, DHSJ=:d, FHDD='武汉', YSDW='顺风', YSGJ='冷藏车' where ID=:id",
                     {{"q", "2026-05-31 09:15:30"}, {"d", "2026-06-01 14:20:05"}, {"id", id}});
        // Restarts for each document. Rows are sorted by XH within a document, so the order of the
        // medicines argument is the order expected in the lists.
        int xh = 0;
        for (const QString& m : medicines) {
            ++xh;
            // The amount agrees with quantity and price: 2 x 3.5 = 7. Maker and unit are
            // deliberately not those of the medicine table.
            db::exec(conn(), "insert into " + lines + " (ID, XH, NB, YPBM, YPMC, YPGG, JXMC, SCCJ, JLDW, SL, DJ, JE) "
                             "values (:id, :xh, :nb, :yp, :mc, '10g', '片剂', '药厂M', '支', 2, 3.5, 7)",
                     {{"id", id}, {"xh", xh}, {"nb", nb_++}, {"yp", m}, {"mc", QStringLiteral("药") + m}});
        }
        if (kind == "THD")
            db::exec(conn(), "update THD_MX set SCPH='B7', YXQZ=:d where ID=:id", {{"d", "2028-01-31 00:00:00"}, {"id", id}});
        if (kind == "SHD")
            db::exec(conn(), "update SHD_MX set SCPH='B7', QYWD=2.5, DHWD=6 where ID=:id", {{"id", id}});
        // A0 gets the opposite dates: its DHRQ lies in the period while its RQ does not. A query
        // filtering on DHRQ would list A0 and lose the others.
        if (kind == "YSD")
            // Arrived before the period: the acceptance's own date decides.
            db::exec(conn(), "update YSD_MX set SCPH='B7', HGSL=2, YSJL='合格', DHRQ=:d where ID=:id",
                     {{"d", id == "A0" ? "2026-06-01 00:00:00" : "2026-05-20 00:00:00"}, {"id", id}});
    }
    // The rows of a member as "document/medicine", in order.
    QStringList listed(const QString& code, const QString& department = "%", const QList<QueryCondition>& conditions = {})
    {
        // An unknown code records a failure and yields an empty list, so the test fails even where
        // an empty list is expected.
        const RecordDescription* r = FindRecord(code);
        EXPECT_NE(r, nullptr) << code.toStdString();
        if (!r)
            return {};
        RegisterListScope scope;
        scope.from = june1;
        scope.to = june1;
        scope.department = department;
        scope.conditions = conditions;
        RowSet rows(conn());
        ReadRecordRows(*dm, *r, scope, rows);
        QStringList out;
        for (int i = 0; i < rows.count(); ++i)
            out << documentOf(rows, i) + "/" + rows.value(i, "YPBM").toString();
        return out;
    }
    // Rows carry no document number: the fixture tells them apart by the line's name and date.
    static QString documentOf(const RowSet& rows, int i)
    {
        // Read by position because the date column is named differently from record to record,
        // DHRQ in one and YSRQ in another. This needs the document date to stay the first column,
        // and the fixture's hours to stay distinct: 8 is K1, 10 is S1, the rest A1.
        const int time = rows.value(i, 0).toDateTime().time().hour();
        return time == 8 ? "K1" : time == 10 ? "S1" : "A1";
    }
    // Runs on across all documents and kinds, unlike XH, so no two lines share an NB.
    int nb_ = 1;
};

TEST_P(RecordQueryTest, EachMemberListsTheApprovedLinesOfItsClassesInThePeriodInDocumentOrder)
{
    // K1 leads because 08:00 sorts before 23:59:59. x1, A0 and S1 are absent: hidden, out of the
    // period and unapproved.
    const QStringList every{"K1/d1", "A1/d1", "A1/d2", "A1/n1", "A1/h1", "A1/p1", "A1/b1", "A1/c1", "A1/e1", "A1/q1"};
    // n1 is the trap here: its class "非药品" also contains the text "药品", so a plain substring match
    // would let it in.
    const QStringList drugs{"K1/d1", "A1/d1", "A1/d2"};
    const struct {
        const char* code;
        QStringList expected;
    } cases[] = {
        // Drugs hold "药品" in their class, the non-drugs are no drugs.
        {"YPCGJL", drugs},
        {"ZYCCGJL", {"A1/h1"}},
        {"ZYYPCGJL", {"A1/p1"}},
        // Returns and receipts of every class, the empty one too; never the hidden medicine.
        {"GJYPTCJL", every},
        {"LLYPDHJL", every},
        {"GJYPYSJL", drugs},
        {"GJBJPYSJL", {"A1/b1"}},  // "保健品 " with its trailing blank
        {"GJZYCYSJL", {"A1/h1"}},
        {"GJZYYPYSJL", {"A1/p1"}},
        {"GJQXYSJL", {"A1/q1"}},
        {"LLYSZLYSJL", {"A1/c1"}},
    };
    // A member added to PurchaseRecords() without a row in the table stops the test here instead
    // of going unchecked.
    ASSERT_EQ(PurchaseRecords().size(), std::size(cases));
    for (const auto& c : cases)
        EXPECT_EQ(listed(c.code), c.expected) << c.code;

    // An operator who may see hidden medicines elsewhere still finds none here.
    dm->LoginName = "clerk";
    dm->OtherRights = "'SEE_ALL_YP'";
    ASSERT_FALSE(CheckOtherRight(*dm, nullptr, QStringLiteral("SEE_ALL_YP")));
    // Under "%" the list depends on the operator's departments, which this test does not set. With
    // "0" the documents of both 01 and 020101 are still expected.
    for (const auto& c : cases)
        EXPECT_EQ(listed(c.code, "0"), c.expected) << c.code << " with the right to see hidden medicines";
}

TEST_P(RecordQueryTest, TheNextSummaryShowsADocumentApprovedOrUnapprovedSince)
{
    for (const RecordDescription* r : PurchaseRecords()) {
        const QString code = r->code;
        SCOPED_TRACE(code.toStdString());
        const QString header = r->header.text();
        const QString lines = r->lines.text();
        // The saved document holds a medicine of the member's class.
        const QString medicine = listed(code).value(0).section('/', 1);
        // The medicine is the part after the slash of the first row, "h1" from "A1/h1". An empty
        // list would give an empty string and make the checks below meaningless.
        ASSERT_FALSE(medicine.isEmpty());
        db::exec(conn(), "update " + lines + " set YPBM=:yp where ID='S1'", {{"yp", medicine}});
        // Checked while S1 already holds a fitting medicine, so its later appearance can only come
        // from the change of SH.
        EXPECT_FALSE(listed(code).contains("S1/" + medicine));
        db::exec(conn(), "update " + header + " set SH='T' where ID='S1'");
        EXPECT_TRUE(listed(code).contains("S1/" + medicine)) << listed(code).join(',').toStdString();
        db::exec(conn(), "update " + header + " set SH='F' where ID in ('S1', 'K1')");
        EXPECT_FALSE(listed(code).join(',').contains("S1"));
        EXPECT_FALSE(listed(code).join(',').contains("K1"));
        // Several members read the same tables. K1 must be approved and S1 unapproved again before
        // the next pass, which starts by listing them.
        db::exec(conn(), "update " + header + " set SH='T' where ID='K1'");
    }
}

TEST_P(RecordQueryTest, TheDepartmentBoxListsADepartmentWithItsChildrenOrTheOperatorsOwn)
{
    const struct {
        const char* name;
        const char* department;
        const char* login;
        const char* rights;
        QStringList expected;
    } cases[] = {
        {"the clinic section brings its child", "0201", "admin", "", {"K1/d1"}},
        {"the child alone", "020101", "admin", "", {"K1/d1"}},
        {"the shop leaves the clinic out", "01", "admin", "", {"A1/d1", "A1/d2"}},
        {"全部 for an operator of the shop", "%", "clerk", "'01'", {"A1/d1", "A1/d2"}},
        {"全部 for an operator without departments", "%", "clerk", "", {}},
    };
    for (const auto& c : cases) {
        // Both values stay on dm between cases, so each case sets both, even when the rights are
        // empty.
        dm->LoginName = c.login;
        dm->DeptRights = c.rights;
        EXPECT_EQ(listed("GJYPYSJL", c.department), c.expected) << c.name;
    }
}

TEST_P(RecordQueryTest, TheFieldsComeFromTheLineOrTheMedicineAsEachRecordHasThem)
{
    const struct {
        const char* code;
        const char* field;
        QVariant expected;
    } cases[] = {
        {"YPCGJL", "SCCJ", QStringLiteral("药厂M")},
        {"YPCGJL", "JLDW", QStringLiteral("支")},
        {"YPCGJL", "ZCSB", QStringLiteral("商标")},
        {"YPCGJL", "JE", 7.0},
        {"GJYPTCJL", "SCCJ", QStringLiteral("药厂Y")},
        {"GJYPTCJL", "JLDW", QStringLiteral("盒")},
        {"GJYPTCJL", "SB", QStringLiteral("商标")},
        {"GJYPTCJL", "SHR", QStringLiteral("李四")},
        {"GJYPTCJL", "YXQZ", QDateTime(QDate(2028, 1, 31), QTime(0, 0))},
        {"LLYPDHJL", "DHRQ", QDateTime(june1, QTime(8, 0))},
        {"LLYPDHJL", "QYSJ", QDateTime(QDate(2026, 5, 31), QTime(9, 15, 30))},
        {"LLYPDHJL", "DHSJ", QDateTime(june1, QTime(14, 20, 5))},
        {"LLYPDHJL", "QYWD", 2.5},
        {"LLYPDHJL", "DHWD", 6.0},
        {"LLYPDHJL", "DHSL", 2.0},
        {"LLYPDHJL", "SCCJ", QStringLiteral("药厂Y")},
        {"GJYPYSJL", "YSRQ", QDateTime(june1, QTime(8, 0))},
        {"GJYPYSJL", "DHRQ", QDateTime(QDate(2026, 5, 20), QTime(0, 0))},
        {"GJYPYSJL", "SCCJ", QStringLiteral("药厂M")},
        {"GJYPYSJL", "CCTJ", QStringLiteral("阴凉")},
        {"GJYPYSJL", "YSJL", QStringLiteral("合格")},
        {"GJYPYSJL", "DJ", 3.5},
        {"GJQXYSJL", "MJPH", QStringLiteral("B7")},
        {"GJQXYSJL", "SCPH", QStringLiteral("B7")},
        {"GJQXYSJL", "SCCJ", QStringLiteral("药厂Y")},
        {"GJQXYSJL", "ZCZH", QStringLiteral("Z9")},
        {"GJQXYSJL", "CPBZ", QStringLiteral("YY/T1")},
        {"GJQXYSJL", "YSR", QStringLiteral("张三")},
    };
    for (const auto& c : cases) {
        RegisterListScope scope;
        scope.from = june1;
        scope.to = june1;
        RowSet rows(conn());
        ReadRecordRows(*dm, *FindRecord(c.code), scope, rows);
        // Row 0 is K1 for the members that list d1, which explains the expected 08:00. For the
        // device record it is A1/q1.
        ASSERT_GT(rows.count(), 0) << c.code;
        EXPECT_EQ(rows.value(0, c.field), c.expected) << c.code << " " << c.field;
    }
    // Fields a record lacks are not in its rows: no price in the device record, no sampling
    // outside the drug acceptance record, no amount in any acceptance record.
    for (const auto& [code, field] : {std::pair{"GJQXYSJL", "DJ"}, {"GJBJPYSJL", "CY_WG"}, {"GJYPYSJL", "JE"},
                                      {"LLYPDHJL", "DJ"}}) {
        // Only the columns are set up, no query runs; a negative index means the field is absent.
        RowSet rows(conn());
        AddRecordColumns(*FindRecord(code), rows);
        EXPECT_LT(rows.columnIndex(field), 0) << code << " " << field;
    }
}

TEST_P(RecordQueryTest, HeldConditionsNameTheirAliasedColumnsInEveryMemberAndAllValuesAreBound)
{
    const QueryCondition supplier{QStringLiteral("供货商"), QStringLiteral("包含"), QStringLiteral("甲"), QStringLiteral("甲")};
    const QueryCondition name{QStringLiteral("药品名称"), QStringLiteral("包含"), QStringLiteral("d2"), QStringLiteral("d2")};
    for (const RecordDescription* r : PurchaseRecords()) {
        // Every document has the supplier "供货商甲", so this condition must leave the list unchanged.
        EXPECT_EQ(listed(r->code, "%", {supplier}), listed(r->code)) << r->code.toStdString();
        const QStringList named = listed(r->code, "%", {name});
        // Members whose classes leave out d2 rightly return nothing. The single check after the
        // loop makes sure the condition does find a row somewhere.
        EXPECT_TRUE(named.isEmpty() || named == QStringList{"A1/d2"}) << r->code.toStdString();
    }
    EXPECT_EQ(listed("GJYPTCJL", "%", {name}), QStringList{"A1/d2"});

    RegisterListScope scope;
    scope.from = june1;
    scope.to = june1;
    // As a bound value this is just a department code that matches nothing. Pasted into the
    // statement, its quotes would end the literal and make the condition true for every row.
    scope.department = QStringLiteral("01' or '1'='1");
    scope.conditions = {{QStringLiteral("药品名称"), QStringLiteral("包含"), QStringLiteral("x' or 1=1 --"),
                         QStringLiteral("x' or 1=1 --")}};
    for (const RecordDescription* r : PurchaseRecords()) {
        const RegisterStatement s = RecordStatement(*dm, *r, scope);
        // The texts cover the typed conditions, the period and the record's own constants, such as
        // the approval flag and class names. None may appear in the SQL.
        for (const char* text : {"1=1", "2026", "药", "'T'", "'*'", "中药", "保健"})
            EXPECT_FALSE(s.sql.contains(QString::fromUtf8(text))) << text << " in " << s.sql.toStdString();
        EXPECT_TRUE(s.sql.endsWith(" order by Z.RQ,Z.ID,M.XH")) << s.sql.toStdString();
        EXPECT_TRUE(listed(r->code, scope.department, scope.conditions).isEmpty()) << r->code.toStdString();
    }
}

// GoogleTest runs a TEST_P only through an instantiation, so the tests above depend on this line.
INSTANTIATE_BOTH_KINDS(RecordQueryTest);

}  // namespace
