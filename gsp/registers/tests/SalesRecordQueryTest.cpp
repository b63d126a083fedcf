// The sales side's records over one fixture of approved and unapproved documents, on both kinds:
// which lines each member lists and in what order (period edges, department prefix, hidden
// medicines, the exact special class), the outbound review's review date and its transfers, and
// the prescription record's sales and filters.
#include "GSP_CFYXSJLForm.h"
#include "SalesRecords.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <gtest/gtest.h>

namespace {

using namespace gsp;

// Checks which document lines the sales-side records select, and in what order, by running their
// real queries on a small set of documents. The fixture writes the same four documents for sales,
// returns and stock-out requests, differing in date, department and approval. listed() reads a
// record for a one-day period and turns its rows into "document/medicine" texts, which are
// compared as whole lists. The prescription fixture builds on the same data, adds prescriptions
// with their own sales, and compares prescription numbers instead.
const QDate june1(2026, 6, 1);

// Tests may add documents of their own through document() and sql() after the common ones. The
// line counter nb_ is shared by everything that inserts lines, the derived fixture included.
class SalesRecordQueryTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // Code 0101 begins with 01 and 02 does not, which is what the department filters are tried
        // on.
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T'), "
            "('0101', '分部', '01', 1, '自营', 'T'), ('02', '诊所', '*', 0, '科室', 'T')");
        // d1 plain, x1 hidden, m1 of the compound class, m2 of a class that only begins with it,
        // g1 a cold medicine, g2 of a class that only holds the word.
        const struct {
            const char* code;
            const char* special;
            const char* hidden;
        } medicines[] = {
            {"d1", "", ""},
            {"x1", "含麻黄碱类复方制剂", "*"},
            {"m1", "含麻黄碱类复方制剂", ""},
            {"m2", "含麻黄碱类复方制剂类", ""},
            {"g1", "感冒药", ""},
            {"g2", "抗感冒药", ""},
        };
        // The medicine's maker and unit (药厂Y, 盒) differ on purpose from those document() writes on
        // the lines (药厂M, 支). A value in a result thus tells whether it was read from the medicine
        // or from the line.
        for (const auto& m : medicines)
            db::exec(conn(),
                     "insert into BM_YP (BM, MC, TSFL, BJ, YSSX, SCCJ, JLDW, TYMC, PZWH, ZCSB, SSXK, QY_FLAG) "
                     "values (:bm, :mc, :ts, :bj, '一般药品', '药厂Y', '盒', :ty, 'H100', '商标', '持有人', 'T')",
                     {{"bm", m.code}, {"mc", QStringLiteral("药") + m.code}, {"ts", QString::fromUtf8(m.special)},
                      {"bj", QString::fromLatin1(m.hidden)}, {"ty", QStringLiteral("通用") + m.code}});
        for (const char* kind : {"XSD", "XTD", "BHD"}) {
            // A1: approved at the period's last moment. A0: the next midnight. S1: saved, not
            // approved. K1: approved earlier that day in the sub-department.
            document(kind, "A1", "2026-06-01 23:59:59", "01", "T", {"d1", "x1", "m1", "m2", "g1", "g2"});
            document(kind, "A0", "2026-06-02 00:00:00", "01", "T", {"m1", "g1"});
            document(kind, "S1", "2026-06-01 10:00:00", "01", "F", {"m1", "g1"});
            document(kind, "K1", "2026-06-01 08:00:00", "0101", "T", {"d1", "m1"});
        }
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    // Writes one header into the kind's _ZB table and one line per medicine into its _MX table, in
    // the order given. Requests of the kind BHD get no partner, reviewer or batch here, so those
    // columns are set by separate updates for the other two kinds.
    void document(const QString& kind, const QString& id, const QString& date, const QString& dept, const QString& sh,
                  const QStringList& medicines)
    {
        const QString header = kind + "_ZB";
        db::exec(conn(), "insert into " + header + " (ID, RQ, BMBM, BMMC, SH, JBRMC, ZDR) values (:id, :rq, :bm, :mc, :sh, '张三', '李四')",
                 {{"id", id}, {"rq", date}, {"bm", dept}, {"mc", QStringLiteral("部门") + dept}, {"sh", sh}});
        if (kind != "BHD")
            db::exec(conn(), "update " + header + " set DWMC='顾客甲', SHR='王五' where ID=:id", {{"id", id}});
        int xh = 0;
        for (const QString& m : medicines) {
            ++xh;
            // XH starts again at 1 in each document, while NB runs on across documents and kinds.
            // The amount agrees with quantity and price: 2 times 3.5 is 7.
            db::exec(conn(), "insert into " + kind + "_MX (ID, XH, NB, YPBM, YPMC, YPGG, JXMC, SCCJ, JLDW, SL, DJ, JE) "
                             "values (:id, :xh, :nb, :yp, :mc, '10g', '片剂', '药厂M', '支', 2, 3.5, 7)",
                     {{"id", id}, {"xh", xh}, {"nb", nb_++}, {"yp", m}, {"mc", QStringLiteral("药") + m}});
        }
        // The batch names the document, so that a row tells where it comes from.
        if (kind != "BHD")
            db::exec(conn(), "update " + kind + "_MX set SCPH=:id where ID=:id", {{"id", id}});
    }
    // Both ends are the same day, and the whole of it counts: a document of 23:59:59 is inside,
    // one of the next midnight is outside.
    RegisterListScope june() const
    {
        RegisterListScope scope;
        scope.from = june1;
        scope.to = june1;
        return scope;
    }
    // The rows of a member as "document/medicine", in order.
    QStringList listed(const RecordDescription& r, const RegisterListScope& scope)
    {
        RowSet rows(conn());
        ReadRecordRows(*dm, r, scope, rows);
        // Where the batch column exists it holds the document's number. The stock-out register has
        // no such column and is read by its ID instead; a missing column has a negative index.
        const QString document = rows.columnIndex("SCPH") >= 0 ? QStringLiteral("SCPH") : QStringLiteral("ID");
        QStringList out;
        for (int i = 0; i < rows.count(); ++i)
            out << rows.value(i, document).toString() + "/" + rows.value(i, "YPBM").toString();
        return out;
    }
    QStringList listed(const QString& code, const QString& department = "%")
    {
        const RecordDescription* r = FindRecord(code);
        // An unknown code is reported as a failure and gives an empty list. The fatal assertions
        // cannot be used here, because they need a function that returns nothing.
        EXPECT_NE(r, nullptr) << code.toStdString();
        if (!r)
            return {};
        RegisterListScope scope = june();
        // The pattern "%" takes in every department.
        scope.department = department;
        return listed(*r, scope);
    }
    int nb_ = 1;
};

// The lists are compared whole, so a missing line, an extra one and a wrong order all fail.
TEST_P(SalesRecordQueryTest, EachMemberListsTheApprovedLinesOfThePeriodInItsOrder)
{
    const struct {
        const char* code;
        // A department is taken as a prefix: 01 also finds document K1 of 0101, while 0101 finds
        // K1 alone.
        const char* department;
        // The order tells the records apart. K1 was approved at 08:00 and A1 at 23:59:59, so by
        // date K1 comes first; grouped by department, A1 of 01 comes before K1 of 0101.
        QStringList expected;
    } cases[] = {
        // Sales and returns: by date, document and line; never the hidden medicine, never the
        // unapproved or the next day's document.
        {"YPXSJL", "%", {"K1/d1", "K1/m1", "A1/d1", "A1/m1", "A1/m2", "A1/g1", "A1/g2"}},
        {"XSTHJL", "%", {"K1/d1", "K1/m1", "A1/d1", "A1/m1", "A1/m2", "A1/g1", "A1/g2"}},
        {"YPXSJL", "0101", {"K1/d1", "K1/m1"}},
        // The stock-out register groups by department and lists the hidden medicine too.
        {"QHDJJL", "%", {"A1/d1", "A1/x1", "A1/m1", "A1/m2", "A1/g1", "A1/g2", "K1/d1", "K1/m1"}},
        {"QHDJJL", "01", {"A1/d1", "A1/x1", "A1/m1", "A1/m2", "A1/g1", "A1/g2", "K1/d1", "K1/m1"}},
        {"QHDJJL", "0101", {"K1/d1", "K1/m1"}},
        // The special classes exactly, grouped by department.
        {"HMHJLFFZJXSDJB", "%", {"A1/m1", "K1/m1"}},
        {"HMHJLFFZJXSDJB", "0101", {"K1/m1"}},
        {"GMYXSDJB", "%", {"A1/g1"}},
        {"GMYXSDJB", "0101", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listed(c.code, c.department), c.expected) << c.code << " in " << c.department;

    // An unapproved request counts once it is approved, and no more when unapproved again.
    sql("update BHD_ZB set SH='T' where ID='S1'");
    // S1 is of 10:00, earlier than A1 in the same department, so its two lines lead the list once
    // it is approved.
    EXPECT_EQ(listed("QHDJJL", "01").mid(0, 2), (QStringList{"S1/m1", "S1/g1"}));
    sql("update BHD_ZB set SH='F' where ID in ('S1', 'K1')");
    // K1 was the only approved request of 0101, so nothing is left there.
    EXPECT_EQ(listed("QHDJJL", "0101"), QStringList());
}

// Looks at the first row of a record, one field per case. The updates at the start have no
// condition and reach all documents, so it does not matter to those fields which document comes
// first.
TEST_P(SalesRecordQueryTest, TheFieldsComeFromTheLineTheMedicineOrTheBuyerAsEachRecordHasThem)
{
    sql("update XSD_ZB set SFZH='420100199001011234', LXDZ='武汉', LXDH='138', purpose='自用', temperature='36.5'");
    sql("update XTD_MX set THYY='包装破损', YSJL='合格', YSRQ='2026-06-02 00:00:00'");
    sql("update BHD_MX set BZ='急需'");
    const struct {
        const char* code;
        const char* field;
        // Held as a variant because the cases mix texts, an amount and a date-time.
        QVariant expected;
    } cases[] = {
        {"YPXSJL", "SCCJ", QStringLiteral("药厂Y")},
        {"YPXSJL", "JLDW", QStringLiteral("盒")},
        {"YPXSJL", "SB", QStringLiteral("商标")},
        {"YPXSJL", "PZWH", QStringLiteral("H100")},
        {"YPXSJL", "DWMC", QStringLiteral("顾客甲")},
        {"YPXSJL", "JE", 7.0},
        {"XSTHJL", "THYY", QStringLiteral("包装破损")},
        {"XSTHJL", "YSJL", QStringLiteral("合格")},
        {"XSTHJL", "YSRQ", QDateTime(QDate(2026, 6, 2), QTime(0, 0))},
        {"XSTHJL", "JBRMC", QStringLiteral("张三")},
        {"QHDJJL", "SCCJ", QStringLiteral("药厂M")},
        {"QHDJJL", "JLDW", QStringLiteral("支")},
        {"QHDJJL", "BMMC", QStringLiteral("部门01")},
        {"QHDJJL", "BZ", QStringLiteral("急需")},
        {"HMHJLFFZJXSDJB", "SCCJ", QStringLiteral("药厂M")},
        {"HMHJLFFZJXSDJB", "SFZH", QStringLiteral("420100199001011234")},
        {"HMHJLFFZJXSDJB", "ZDR", QStringLiteral("李四")},
        {"GMYXSDJB", "purpose", QStringLiteral("自用")},
        {"GMYXSDJB", "temperature", QStringLiteral("36.5")},
        {"GMYXSDJB", "LXDZ", QStringLiteral("武汉")},
    };
    for (const auto& c : cases) {
        RowSet rows(conn());
        ReadRecordRows(*dm, *FindRecord(c.code), june(), rows);
        // Stops before row 0 is read from an empty result.
        ASSERT_GT(rows.count(), 0) << c.code;
        EXPECT_EQ(rows.value(0, c.field), c.expected) << c.code << " " << c.field;
    }
    // The compound register has no purpose or temperature.
    RowSet rows(conn());
    // Adds the record's columns without running a query, which is enough to see which fields it
    // has.
    AddRecordColumns(*FindRecord("HMHJLFFZJXSDJB"), rows);
    EXPECT_LT(rows.columnIndex("purpose"), 0);
    EXPECT_LT(rows.columnIndex("temperature"), 0);
}

// The review date on the line decides, not the date of the document. Sales come first, then
// transfers, which go through a record of their own.
TEST_P(SalesRecordQueryTest, TheOutboundReviewListsReviewedLinesByTheirReviewDate)
{
    // R1 dated before the period, one line reviewed in it and one never reviewed; A1's lines were
    // reviewed the day after.
    document("XSD", "R1", "2026-05-30 09:00:00", "01", "T", {"d1", "g1"});
    sql("update XSD_MX set FHRQ='2026-06-01 23:59:59', BZQK='完好', ZLZK='合格' where ID='R1' and XH=1");
    // The opposite case: A1 is dated within the period, but its lines were reviewed at the
    // midnight that ends it.
    sql("update XSD_MX set FHRQ='2026-06-02 00:00:00' where ID='A1'");
    const RecordDescription& sales = OutboundReviewRecord(false);
    EXPECT_EQ(listed(sales, june()), QStringList{"R1/d1"});
    RowSet rows(conn());
    ReadRecordRows(*dm, sales, june(), rows);
    ASSERT_EQ(rows.count(), 1);
    EXPECT_EQ(rows.value(0, "DWMC").toString(), QStringLiteral("顾客甲"));
    EXPECT_EQ(rows.value(0, "BZQK").toString(), QStringLiteral("完好"));
    EXPECT_EQ(rows.value(0, "SHR").toString(), QStringLiteral("王五"));

    // Transfers: the receiving department as the partner, the sending department filtered, the
    // states recorded on the line and the usual ones only where it records none.
    const auto transfer = [&](const char* id, const char* from, const char* sh) {
        // Department 09 is not among the fixture's departments; the partner's name expected below
        // is the one written on the document itself.
        db::exec(conn(), "insert into DBD_ZB (ID, RQ, DCBMBM, DRBMBM, DRBMMC, SH, JBRMC, SHR) "
                         "values (:id, '2026-05-31 10:00:00', :from, '09', '分店九', :sh, '张三', '王五')",
                 {{"id", id}, {"from", from}, {"sh", sh}});
        // Three reviewed lines: one with a recorded state, one of the hidden medicine, and one
        // whose state is empty. The documents are dated the day before the period, so again only
        // the review date brings them in.
        for (const auto& [xh, yp, bzqk] : {std::tuple{1, "d1", "破损"}, {2, "x1", ""}, {3, "g1", ""}})
            db::exec(conn(), "insert into DBD_MX (ID, XH, NB, YPBM, YPMC, SCPH, SL, FHRQ, BZQK) "
                             "values (:id, :xh, :nb, :yp, :yp, :id, 1, '2026-06-01 12:00:00', :bz)",
                     {{"id", id}, {"xh", xh}, {"nb", nb_++}, {"yp", yp}, {"bz", QString::fromUtf8(bzqk)}});
    };
    // T1 is the one to be found under department 01. T2 is sent by another department and T3 is
    // not approved.
    transfer("T1", "01", "T");
    transfer("T2", "02", "T");
    transfer("T3", "01", "F");
    sql("update DBD_MX set ZLZK='不合格' where ID='T1' and XH=3");
    const RecordDescription& transfers = OutboundReviewRecord(true);
    RegisterListScope scope = june();
    scope.department = "01";
    EXPECT_EQ(listed(transfers, scope), (QStringList{"T1/d1", "T1/g1"}));
    EXPECT_EQ(listed(transfers, june()), (QStringList{"T1/d1", "T1/g1", "T2/d1", "T2/g1"}));
    // The same row set served the sales query above, so it is closed before it is read into again.
    rows.Close();
    ReadRecordRows(*dm, transfers, scope, rows);
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows.value(0, "DWMC").toString(), QStringLiteral("分店九"));
    EXPECT_EQ(rows.value(0, "BZQK").toString(), QStringLiteral("破损"));
    EXPECT_EQ(rows.value(0, "ZLZK").toString(), QStringLiteral("合格"));
    EXPECT_EQ(rows.value(1, "BZQK").toString(), QStringLiteral("无异常"));
    EXPECT_EQ(rows.value(1, "ZLZK").toString(), QStringLiteral("不合格"));
    // The fixed texts are bound values like every other.
    const RegisterStatement s = RecordStatement(*dm, transfers, scope);
    EXPECT_FALSE(s.sql.contains(QStringLiteral("无异常"))) << s.sql.toStdString();
    EXPECT_FALSE(s.sql.contains(QStringLiteral("'01'"))) << s.sql.toStdString();
}

// A condition names an item, and the item's row in GG_CXXM names the column. The test checks that
// this path is followed, not a search for the column's name in the condition's own texts.
TEST_P(SalesRecordQueryTest, APartnerConditionIsFoundByItsItemsColumnNotByItsText)
{
    // The item's column is stored with a table alias, Z.DWBM, and has to be recognised when DWBM
    // is asked for.
    db::exec(conn(), "insert into GG_CXXM (BB, XH, XM, LX, ZD) values ('GSP_YP', 90, '往来单位', 'choice1', 'Z.DWBM')");
    const QueryCondition partner{QStringLiteral("往来单位"), QStringLiteral("属于"), QStringLiteral("K01"), QStringLiteral("K01")};
    // Here the column's name is only the value searched for, which must not count.
    const QueryCondition namedLikeIt{QStringLiteral("药品名称"), QStringLiteral("包含"), QStringLiteral("DWBM"),
                                     QStringLiteral("DWBM")};
    // Here it is the item's name, but the fixture adds no such item, so there is no column to
    // compare.
    const QueryCondition unknown{QStringLiteral("DWBM"), QStringLiteral("包含"), QStringLiteral("x"), QStringLiteral("x")};
    // The matching condition stands second, so the search has to go past the first one.
    EXPECT_TRUE(HeldConditionOn(conn(), "GSP_YP", {namedLikeIt, partner}, "DWBM"));
    EXPECT_FALSE(HeldConditionOn(conn(), "GSP_YP", {namedLikeIt}, "DWBM"));
    EXPECT_FALSE(HeldConditionOn(conn(), "GSP_YP", {unknown}, "DWBM"));
    EXPECT_FALSE(HeldConditionOn(conn(), "GSP_YP", {}, "DWBM"));
}

// ---- The prescription-drug record ---------------------------------------------------------------

class PrescriptionRecordTest : public SalesRecordQueryTest {
protected:
    // The base fixture supplies the medicines, the departments and the line numbering used here.
    // Its own sales name no prescription, so they must not show up in the results below.
    void prepare() override
    {
        SalesRecordQueryTest::prepare();
        // The pharmacist and the dispenser are the same on all prescriptions, so a filter on them
        // finds either all three or none.
        const auto prescription = [&](const char* id, const char* name, const char* address, const char* phone,
                                      const char* doctor, const char* rxno) {
            db::exec(conn(), "insert into CFD_ZB (ID, RQ, XM, DZ, DH, CFYS, SFYS, TPRY, hi_rxno, CFLY) "
                             "values (:id, '2026-06-01 07:00:00', :xm, :dz, :dh, :ys, '李药师', '赵调配', :rx, '门诊')",
                     {{"id", id}, {"xm", QString::fromUtf8(name)}, {"dz", QString::fromUtf8(address)}, {"dh", phone},
                      {"ys", QString::fromUtf8(doctor)}, {"rx", rxno}});
        };
        prescription("P1", "张三丰", "武汉市洪山区", "13800001111", "王医生", "MZ001");
        // P2 and P3 share their doctor, so an exact doctor filter has two prescriptions to find.
        prescription("P2", "李四", "黄石市", "13900002222", "钱医生", "MZ002");
        prescription("P3", "王五", "宜昌市", "13700003333", "钱医生", "MZ003");
        // X1 of three lines and X2 name prescriptions; X3 none, X4 one that does not exist; X5 is
        // not approved; X6 sold in the sub-department.
        const auto sale = [&](const char* id, const char* date, const char* dept, const char* sh, const char* rx,
                              double amount, const QStringList& medicines) {
            // The sale points to its prescription through ID_CFD. The amount YJS is stored on the
            // header, not on the lines.
            db::exec(conn(), "insert into XSD_ZB (ID, RQ, BMBM, SH, ID_CFD, YJS, NR, SHR) "
                             "values (:id, :rq, :bm, :sh, :rx, :yjs, '处方', '王五')",
                     {{"id", id}, {"rq", date}, {"bm", dept}, {"sh", sh}, {"rx", rx}, {"yjs", amount}});
            int xh = 0;
            for (const QString& m : medicines)
                db::exec(conn(), "insert into XSD_MX (ID, XH, NB, YPBM, YPMC, SL) values (:id, :xh, :nb, :yp, :yp, 1)",
                         {{"id", id}, {"xh", ++xh}, {"nb", nb_++}, {"yp", m}});
        };
        // The medicine d1 stands on two of the three lines, and still P1 may be listed only once.
        sale("X1", "2026-06-01 09:00:00", "01", "T", "P1", 30, {"d1", "d1", "m1"});
        sale("X2", "2026-06-01 11:00:00", "01", "T", "P2", 12.5, {"g1"});
        sale("X3", "2026-06-01 12:00:00", "01", "T", "", 5, {"g1"});
        sale("X4", "2026-06-01 13:00:00", "01", "T", "PX", 5, {"g1"});
        // P1 again, this time unapproved: if approval were ignored, P1 would be listed twice.
        sale("X5", "2026-06-01 14:00:00", "01", "F", "P1", 5, {"g1"});
        sale("X6", "2026-06-01 15:00:00", "0101", "T", "P3", 1, {"m1"});
    }
    // Puts the filters into the scope's extra condition, so they work together with the period and
    // the department. The ID read back is the number of the prescription, not of the sale.
    QStringList prescriptions(const PrescriptionFilters& f, const QString& department = "%")
    {
        RegisterListScope scope = june();
        scope.department = department;
        scope.extra = PrescriptionFilter(conn().dialect(), f);
        RowSet rows(conn());
        ReadRecordRows(*dm, PrescriptionRecord(), scope, rows);
        QStringList out;
        for (int i = 0; i < rows.count(); ++i)
            out << rows.value(i, "ID").toString();
        return out;
    }
};

// Of the six sales added, X1, X2 and X6 remain, in the order of their times. The department is
// again a prefix: 01 includes X6 of 0101, and 0101 finds X6 alone.
TEST_P(PrescriptionRecordTest, OneRowPerApprovedSaleOfAnExistingPrescriptionNumberedByThePrescription)
{
    EXPECT_EQ(prescriptions({}), (QStringList{"P1", "P2", "P3"}));
    EXPECT_EQ(prescriptions({}, "01"), (QStringList{"P1", "P2", "P3"}));
    EXPECT_EQ(prescriptions({}, "0101"), QStringList{"P3"});
    RowSet rows(conn());
    ReadRecordRows(*dm, PrescriptionRecord(), june(), rows);
    ASSERT_EQ(rows.count(), 3);
    EXPECT_EQ(rows.value(0, "XM").toString(), QStringLiteral("张三丰"));
    // The sale's amount of 30 appears once and is not multiplied by its three lines.
    EXPECT_EQ(rows.value(0, "YJS").toDouble(), 30.0);
    EXPECT_EQ(rows.value(0, "NR").toString(), QStringLiteral("处方"));
    EXPECT_EQ(rows.value(0, "hi_rxno").toString(), "MZ001");
    EXPECT_EQ(rows.value(0, "SHR").toString(), QStringLiteral("王五"));
}

// Contains-filters are tried with a part of the value and exact ones with both the whole value and
// a part, so that a filter of the wrong kind gives a different list.
TEST_P(PrescriptionRecordTest, EachFilterNarrowsAsItsKindSaysAndAnEmptyOneAddsNothing)
{
    // Starts from empty filters and lets the case set the fields it is about, so the others stay
    // unset.
    const auto with = [](auto set) {
        PrescriptionFilters f;
        set(f);
        return f;
    };
    const struct {
        const char* name;
        PrescriptionFilters filters;
        QStringList expected;
    } cases[] = {
        {"name contains", with([](auto& f) { f.name = QStringLiteral("三"); }), {"P1"}},
        {"name contains, more than it", with([](auto& f) { f.name = QStringLiteral("张三丰丰"); }), {}},
        {"number exact", with([](auto& f) { f.number = "P2"; }), {"P2"}},
        {"number exact, a part", with([](auto& f) { f.number = "P"; }), {}},
        {"the sale has a line of the medicine", with([](auto& f) { f.drug = "m1"; }), {"P1", "P3"}},
        {"a medicine no sale has", with([](auto& f) { f.drug = "zzz"; }), {}},
        {"doctor exact", with([](auto& f) { f.doctor = QStringLiteral("钱医生"); }), {"P2", "P3"}},
        {"doctor exact, a part", with([](auto& f) { f.doctor = QStringLiteral("钱"); }), {}},
        {"pharmacist", with([](auto& f) { f.pharmacist = QStringLiteral("李药师"); }), {"P1", "P2", "P3"}},
        {"dispenser, another", with([](auto& f) { f.dispenser = QStringLiteral("孙调配"); }), {}},
        {"address contains", with([](auto& f) { f.address = QStringLiteral("洪山"); }), {"P1"}},
        {"telephone contains", with([](auto& f) { f.telephone = "0000"; }), {"P1", "P2", "P3"}},
        {"telephone contains, one", with([](auto& f) { f.telephone = "2222"; }), {"P2"}},
        {"outpatient number exact", with([](auto& f) { f.outpatient = "MZ003"; }), {"P3"}},
        {"outpatient number, a part", with([](auto& f) { f.outpatient = "MZ00"; }), {}},
        {"two together", with([](auto& f) {
             // The doctor alone would give P2 and P3. Only the sale of P2 has a line of g1, so
             // both conditions must hold together.
             f.doctor = QStringLiteral("钱医生");
             f.drug = "g1";
         }),
         {"P2"}},
        {"a quote is a character", with([](auto& f) { f.name = "' or '1'='1"; }), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(prescriptions(c.filters), c.expected) << c.name;
    // Each value starts with a quote. If a value were written into the statement, the quote and
    // its letter would show up in the text, so their absence shows that the values are bound.
    PrescriptionFilters all;
    all.doctor = "'x";
    all.name = "'y";
    all.drug = "'z";
    const SqlFilter f = PrescriptionFilter(conn().dialect(), all);
    EXPECT_FALSE(f.sql.contains(u'\'' + QStringLiteral("x"))) << f.sql.toStdString();
    EXPECT_FALSE(f.sql.contains(QStringLiteral("'z"))) << f.sql.toStdString();
    // With no filter set there must be no condition at all, not one that matches everything.
    EXPECT_TRUE(PrescriptionFilter(conn().dialect(), {}).isEmpty());
}

// Unlike in the records, the department is compared exactly: 01 does not offer the employee of
// 0101.
TEST_P(PrescriptionRecordTest, TheStaffListsOfferThePostsEmployeesOfTheDepartmentExactly)
{
    // The first employee holds two posts in one comma-separated text and must be found by the
    // second of them. Employee e0 is inserted last but expected first, since the list follows the
    // employee codes and not the order of insertion.
    sql("insert into BM_YG (BM, MC, GW, BMBM, QY_FLAG) values ('e1', '王医生', '营业员,处方开据岗', '01', 'T'), "
        "('e2', '钱医生', '处方开据岗', '0101', 'T'), ('e3', '李药师', '处方审核岗', '01', 'T'), "
        "('e4', '赵调配', '处方调配岗', '02', 'T'), ('e0', '孙医生', '处方开据岗', '01', 'T')");
    const struct {
        const char* post;
        const char* department;
        QStringList expected;
    } cases[] = {
        {"处方开据岗", "%", {"孙医生", "王医生", "钱医生"}},
        {"处方开据岗", "01", {"孙医生", "王医生"}},
        {"处方开据岗", "0101", {"钱医生"}},
        {"处方审核岗", "01", {"李药师"}},
        {"处方调配岗", "01", {}},
        {"处方调配岗", "%", {"赵调配"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrescriptionStaff(conn(), QString::fromUtf8(c.post), c.department), c.expected)
            << c.post << " in " << c.department;
}

INSTANTIATE_BOTH_KINDS(SalesRecordQueryTest);
// The derived fixture inherits the data but not the tests of its base, so it needs an
// instantiation of its own.
INSTANTIATE_BOTH_KINDS(PrescriptionRecordTest);

}  // namespace
