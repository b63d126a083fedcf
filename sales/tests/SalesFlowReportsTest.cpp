// The slow movers, a medicine's buyers, the collections per method, the customer flow and the
// single-item reports over one set of May 2026, each figure against a plain sum read here.
#include "Collections.h"
#include "CustomerFlow.h"
#include "MedicineFlow.h"
#include "SingleItems.h"
#include "SlowMovers.h"
#include "XS105Form.h"
#include "XS106Form.h"
#include "XS109Form.h"
#include "XS110Form.h"
#include "XS112Form.h"
#include "XS114Form.h"

#include "base/IniFile.h"
#include "DataModuleTest.h"
#include "db/Db.h"
#include "report/PagedResult.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <algorithm>
#include <map>

namespace {

using namespace sales;

// Stores 01 (with 0101 below it) and 02, and 03 disabled; a member W1 (DWLX 3), a walk-in W2 and a
// customer code W9 that the partner list lacks. Y2 is marked "*", Y4 disabled, Y5's category is
// not listed. Methods 01 现金, 02 银行卡, 09 储值 (LX 9: no column of its own), 03 disabled.
class SalesFlowReportsTest : public testkit::DataModuleTest {
protected:
    // Lays down the one data set behind the tests below. The rows are picked so that a wrong
    // filter changes a figure: an unapproved sale, one just past the month, a return as large as
    // its sale, negative and zero stock, a disabled store holding goods. A row added or changed
    // here moves the expected texts of several tests at once.
    void prepare() override
    {
        // The base class prepares first; the statements after it work through its connection and
        // data module.
        DataModuleTest::prepare();
        // A fixed session date makes the windows' opening dates predictable: the customer flow
        // window must open on 2026-05-01 to 2026-05-20 whatever day the tests run.
        dm->SessionDate = QDate(2026, 5, 20);
        // 0101 hangs below 01 by FL '01' and CC 1, and its code also begins with 01, which the
        // plain sums below rely on when they select with like '01%'. 03 is disabled, yet it gets
        // stock further down, so reports that go by store and reports that go by department can be
        // told apart.
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('01', '总店', '*', 0, '自营', 'T', ''), "
                         "('0101', '一店', '01', 1, '自营', 'T', ''), ('02', '分店', '*', 0, '自营', 'T', ''), "
                         "('03', '旧店', '*', 0, '自营', 'F', '')");
        // Category 99 is left out on purpose: Y5 refers to it, and the store summary must then
        // drop Y5.
        db::exec(conn(), "insert into BM_YPLB (BM, MC, FL, CC, QY_FLAG) values ('01', '西药', '*', 0, 'T'), "
                         "('02', '中药', '*', 0, 'T')");
        // W1 alone has DWLX 3, the value the plain member sum selects by. G1 is the supplier of Y1
        // and Y7, so a supplier filter has one medicine that sold and one that did not.
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, LB, HYJB, DWLX, DZ, DH, SJ, QY_FLAG) values "
                         "('W1', '会员甲', 'HYJ', '', '', 3, '东路1号', '0571-1', '138', 'T'), "
                         "('W2', '散客', 'SK', '', '', 0, '西路2号', '0571-2', '139', 'T'), "
                         "('G1', '供货甲', 'GHJ', '', '', 1, '', '', '', 'T')");
        // Y1 is the only medicine with the class 处方药. Y4 is disabled but has stock: the slow
        // movers leave it out while the store summary lists it. Y7 is never sold, and Y8 and Y9
        // sell 4.5 and 5, just below and exactly at the threshold 5.
        db::exec(conn(), "insert into BM_YP (BM, MC, TM, JP, GG, LB, BJ, YXFL, GHSBM, QY_FLAG, PFJ, LSJ, HYJ, JJ) values "
                         "('Y1', '阿莫西林', '690001', 'AMXL', '0.25g', '01', '', '处方药', 'G1', 'T', 8, 10, 9, 6), "
                         "('Y2', '特药', '690002', 'TY', '', '02', '*', '', '', 'T', 0, 20, 0, 10), "
                         "('Y3', '板蓝根', '690003', 'BLG', '10g', '02', '', '', '', 'T', 0, 10, 0, 6), "
                         "('Y4', '停用药', '', 'TYY', '', '01', '', '', '', 'F', 0, 0, 0, 0), "
                         "('Y5', '无类药', '', 'WLY', '', '99', '', '', '', 'T', 0, 0, 0, 0), "
                         "('Y6', '负库存', '', 'FKC', '', '01', '', '', '', 'T', 0, 0, 0, 0), "
                         "('Y7', '未售药', '', 'WSY', '', '01', '', '', 'G1', 'T', 0, 0, 0, 0), "
                         "('Y8', '少售药', '', 'SSY', '', '01', '', '', '', 'T', 0, 0, 0, 0), "
                         "('Y9', '五盒药', '', 'WHY', '', '01', '', '', '', 'T', 0, 0, 0, 0)");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T'), ('02', '银行卡', 1, 'T'), "
                         "('09', '储值', 9, 'T'), ('03', '旧券', 0, 'F')");
        const QDateTime may3(QDate(2026, 5, 3), QTime(9, 0));
        const QDateTime may4(QDate(2026, 5, 4), QTime(15, 0));
        // S1's lines add up to 195 while its settlement is 113, so a report that read the header
        // amount in place of the settlement rows, or the reverse, would show a wrong figure.
        doc("XSD", "S1", may3, "0101", "W1", "E1", "T",
            {{"Y1", "P1", 10, 100, 60, 40}, {"Y8", "P8", 4.5, 45, 20, 25}, {"Y9", "P9", 5, 50, 30, 20}},
            {{"01", 100}, {"02", 13}});
        // S2 is later on the same day as S1, which fixes the newest-first order in the medicine
        // flow. Its 5 by method 09 is what brings the extra column into the collections.
        doc("XSD", "S2", QDateTime(QDate(2026, 5, 3), QTime(10, 30)), "01", "W2", "E2", "T",
            {{"Y1", "P2", 5, 50, 30, 20}, {"Y2", "P2", 1, 10, 5, 5}}, {{"01", 50}, {"09", 5}});
        doc("XSD", "S3", may4, "02", "W2", "E3", "T", {{"Y3", "P3", 2, 20, 12, 8}}, {{"01", 20}});
        // Not approved (SH 'F') and large, so counting it by mistake would add 1000 to a sum. Its
        // batch PX still turns up in the batch box of the medicine flow window.
        doc("XSD", "S4", may4, "0101", "W1", "E1", "F", {{"Y1", "PX", 100, 1000, 1, 1}}, {{"01", 1000}});
        // Midnight of 1 June is the first moment outside May. An upper bound that included it
        // would add 100 pieces and 1000 in money.
        doc("XSD", "S5", QDateTime(QDate(2026, 6, 1), QTime(0, 0)), "0101", "W1", "E1", "T", {{"Y1", "P1", 100, 1000, 1, 1}},
            {{"01", 1000}});
        // The last second of May must count although the filters name the plain date 31 May. The
        // buyer W9 is not in the partner list, so the sale counts in the flow and the quantities
        // but not among members or in the medicine flow.
        doc("XSD", "S6", QDateTime(QDate(2026, 5, 31), QTime(23, 59, 59)), "0101", "W9", "E1", "T",
            {{"Y1", "P1", 7, 70, 42, 28}}, {{"01", 70}});
        // T1 refunds 13 by method 02, the amount S1 took by it, so that cell of handler E1 nets to
        // nothing and must come out empty.
        doc("XTD", "T1", may4, "0101", "W1", "E1", "T", {{"Y1", "P1", 1, 10, 6, 4}}, {{"02", 13}});
        // T2 returns all of S3 but pays it back by another method: E3 has 20 under 01 and -20
        // under 02, with an empty row total, and the row must still be listed.
        doc("XTD", "T2", may4, "02", "W2", "E3", "T", {{"Y3", "P3", 2, 20, 12, 8}}, {{"02", 20}});
        // Top-ups and receipts have settlement rows but no lines, so they belong to the
        // collections and leave the sales quantities alone.
        settle("CZD", "C1", QDateTime(QDate(2026, 5, 5), QTime(8, 0)), "0101", "E1", {{"01", 30}});
        settle("SKD", "K1", QDateTime(QDate(2026, 5, 5), QTime(8, 0)), "01", "E2", {{"02", 40}});
        // KCSL and KYSL differ in two rows (5 and 4 for Y1, 3 and 2 for Y3 in 02), so a report
        // reading the wrong one fails. Y1 also has a row of -2: the slow movers skip it and show
        // 5, the store summary adds it and shows 3. Y9 has one piece in the disabled 03, which
        // makes 3 for the slow movers and 2 for the stores.
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE) values "
                         "('0101', 'K1', 'Y1', 'P1', 'R1', 5, 4, 50), ('0101', 'K1', 'Y1', 'P2', 'R2', -2, -2, -20), "
                         "('0101', 'K1', 'Y3', 'P3', 'R3', 3, 3, 30), ('02', 'K2', 'Y3', 'P3', 'R4', 3, 2, 30), "
                         "('02', 'K2', 'Y2', 'P2', 'R5', 4, 4, 40), ('0101', 'K1', 'Y4', 'P4', 'R6', 5, 5, 50), "
                         "('01', 'K1', 'Y5', 'P5', 'R7', 0, 0, 0), ('0101', 'K1', 'Y6', 'P6', 'R8', -1, -1, -10), "
                         "('02', 'K2', 'Y7', 'P7', 'R9', 6, 6, 60), ('0101', 'K1', 'Y8', 'P8', 'R10', 2, 2, 20), "
                         "('0101', 'K1', 'Y9', 'P9', 'R11', 2, 2, 20), ('03', 'K3', 'Y9', 'P9', 'R12', 1, 1, 10)");
    }
    struct Line {
        const char* medicine;
        const char* batch;
        double sl, je, cb, ml;
    };
    // Writes one sale or return: a header, its lines and its settlement, tied together by the id.
    // The kind is the prefix of the table names (XSD or XTD in these tests), and approved is 'T'
    // or 'F'.
    void doc(const QString& kind, const char* id, const QDateTime& rq, const char* dept, const char* customer,
             const char* handler, const char* approved, const QList<Line>& lines,
             const QList<std::pair<const char*, double>>& settlement)
    {
        // The header's amount, cost and profit are summed from the lines, so reports built on
        // headers and reports built on lines agree over the same documents. S1 gets 195, 110 and
        // 85.
        double je = 0, cb = 0, ml = 0;
        for (const Line& l : lines) {
            je += l.je;
            cb += l.cb;
            ml += l.ml;
        }
        db::exec(conn(), "insert into " + kind + "_ZB (ID, RQ, BMBM, BMMC, DWBM, DWMC, JBRBM, JBRMC, ZDR, SHR, SH, ZJE, ZCB, ZML) "
                         "values (:id, :rq, :bm, :bmmc, :dw, :dwmc, :jbr, :jbrmc, :zdr, :shr, :sh, :je, :cb, :ml)",
                 {{"id", id}, {"rq", rq}, {"bm", dept}, {"bmmc", QStringLiteral("部门") + dept}, {"dw", customer},
                  {"dwmc", QStringLiteral("客") + customer}, {"jbr", handler}, {"jbrmc", QStringLiteral("人") + handler},
                  {"zdr", QStringLiteral("制") + handler}, {"shr", QStringLiteral("审")}, {"sh", approved}, {"je", je},
                  {"cb", cb}, {"ml", ml}});
        // The counter starts at 1 and fills both NB and XH, so the lines of a document have
        // distinct numbers in the order given.
        int nb = 0;
        for (const Line& l : lines) {
            ++nb;
            // The price is the amount divided by the quantity, so a line needs a quantity other
            // than 0. The warehouse is K1 for every line, whatever the department.
            db::exec(conn(), "insert into " + kind + "_MX (ID, NB, XH, YPBM, SCPH, YXQZ, SL, DJ, JE, SE, HJ, XSCB, XSML, CKBM, ZP) "
                             "values (:id, :nb, :nb, :yp, :ph, :yx, :sl, :dj, :je, 0, :je, :cb, :ml, 'K1', 'F')",
                     {{"id", id}, {"nb", nb}, {"yp", l.medicine}, {"ph", l.batch},
                      {"yx", QDateTime(QDate(2028, 1, 31), QTime(0, 0))}, {"sl", l.sl}, {"dj", l.je / l.sl},
                      {"je", l.je}, {"cb", l.cb}, {"ml", l.ml}});
        }
        writeSettlement(kind, id, settlement);
    }
    // Writes a document that has only a header and a settlement, always approved and always for
    // W1. The header's amounts are not set, so nothing can be checked against them.
    void settle(const QString& kind, const char* id, const QDateTime& rq, const char* dept, const char* handler,
                const QList<std::pair<const char*, double>>& settlement)
    {
        db::exec(conn(), "insert into " + kind + "_ZB (ID, RQ, BMBM, BMMC, DWBM, DWMC, JBRBM, JBRMC, ZDR, SHR, SH) values "
                         "(:id, :rq, :bm, :bmmc, 'W1', '会员甲', :jbr, :jbrmc, :zdr, '审', 'T')",
                 {{"id", id}, {"rq", rq}, {"bm", dept}, {"bmmc", QStringLiteral("部门") + dept}, {"jbr", handler},
                  {"jbrmc", QStringLiteral("人") + handler}, {"zdr", QStringLiteral("制") + handler}});
        writeSettlement(kind, id, settlement);
    }
    void writeSettlement(const QString& kind, const char* id, const QList<std::pair<const char*, double>>& settlement)
    {
        int xh = 0;
        // The method's code goes into both BM and MC. The name 储值 expected for 09 therefore cannot
        // come from these rows and has to be looked up in the list of methods. An empty settlement
        // writes no row.
        for (const auto& [method, amount] : settlement)
            db::exec(conn(), "insert into " + kind + "_JS (ID, XH, BM, MC, JSJE) values (:id, :xh, :bm, :bm, :je)",
                     {{"id", id}, {"xh", ++xh}, {"bm", method}, {"je", amount}});
    }
    // Turns the operator into one with limited rights. The departments are a list of quoted codes
    // such as '01','0101'. Setting LoginName back to "admin" is enough to undo it: the tests do
    // not clear the rights, and the administrator's results must not be narrowed by what is left
    // in them.
    void limitTo(const QString& depts, const QString& others = QString())
    {
        dm->LoginName = "zs";
        dm->DeptRights = depts;
        dm->OtherRights = others;
    }
    // A null becomes an empty text while a zero prints as 0, so an empty cell in an expected row
    // also checks that the report left the cell blank. QString::number keeps six significant
    // digits: an unrounded 76.470588 would show as 76.4706 and fail against 76.47.
    static QString cell(const QVariant& v)
    {
        return v.isNull() ? QString() : v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString();
    }
    // The stores' summary of May by code.
    std::unique_ptr<ResultTable> maySummary(const QList<Store>& stores)
    {
        StoreSummaryFilters f;
        f.from = QDate(2026, 5, 1);
        f.to = QDate(2026, 5, 31);
        f.sortField = "BM";
        auto t = std::make_unique<ResultTable>(conn());
        t->AddColumns(StoreSummaryColumns(stores));
        ReadStoreSummary(*dm, stores, f, *t);
        return t;
    }
    // One text per row with the cells in the order of the fields asked for, the totals row
    // included. The tests can then compare content and row order in one step.
    static QStringList rows(const ResultTable& t, const QStringList& fields)
    {
        QStringList out;
        for (int r = 0; r < t.count(); ++r) {
            QStringList cells;
            for (const QString& f : fields)
                cells << cell(t.value(r, f));
            out << cells.join('|');
        }
        return out;
    }
    // Every page of a paged result into a table of its columns.
    QStringList paged(const PagedQuery& q, const QList<ResultColumn>& columns, const QStringList& fields)
    {
        ResultTable t(conn());
        t.AddColumns(columns);
        PagedResult r(conn(), q);
        r.Open();
        r.ForEachPage([&](const ResultPage& page) { AppendPage(t, page); });
        // The count the paged result reports must equal the number of rows its pages delivered, so
        // a row lost or repeated between pages shows up even before the contents are compared.
        EXPECT_EQ(r.count(), t.count());
        return rows(t, fields);
    }
    // The independent side of the checks: one value from a hand-written statement. A null, such as
    // a sum over no rows, reads as 0.
    double plain(const QString& sql, const QList<QPair<QString, QVariant>>& params = {})
    {
        return db::scalar(conn(), sql, params).toDouble();
    }
    // Both ends are plain dates; the report itself has to take the last day to its end, which S6
    // at 23:59:59 tests.
    static report::ReportScope may()
    {
        report::ReportScope s;
        s.from = QDate(2026, 5, 1);
        s.to = QDate(2026, 5, 31);
        return s;
    }
};

}  // namespace

// Money per method: sales plus, returns minus, top-ups and receipts plus; a method without a
// column (LX 9) gets its own at the end; rows by the row total, the empty ones first, the
// totals row with the largest sum last. Each row total equals the plain signed sum of its name.
TEST_P(SalesFlowReportsTest, CollectionsPerMethodNetRefundsAndKeepEveryMethod)
{
    const QList<CollectionMethod> methods = CollectionMethods(conn());
    // 03 is disabled and 09 has no column of its own, which leaves 01 and 02.
    ASSERT_EQ(methods.size(), 2);
    EXPECT_EQ(methods[0].name, QStringLiteral("现金"));
    // E1 has 100 + 70 + 30 = 200 under 01 and 13 - 13 under 02, which is empty. E2 has 50, 40 and
    // 5, together 95. E3's 20 and -20 cancel. Each handler here works in one department, so both
    // groupings expect the same figures under different names.
    const struct {
        CollectionGroup group;
        const char* column;
        QStringList expected;
    } cases[] = {
        {CollectionGroup::Handler, "JBRMC",
         {QStringLiteral("人E3||20|-20|"), QStringLiteral("人E2|95|50|40|5"), QStringLiteral("人E1|200|200||"),
          QStringLiteral("合计|295|270|20|5")}},
        {CollectionGroup::Department, "BMMC",
         {QStringLiteral("部门02||20|-20|"), QStringLiteral("部门01|95|50|40|5"), QStringLiteral("部门0101|200|200||"),
          QStringLiteral("合计|295|270|20|5")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        const CollectionsResult r = ReadCollections(*dm, may(), c.group, methods);
        // The methods that were used but have no column come back with the result. The columns can
        // be built only after reading, from the listed methods followed by these.
        ASSERT_EQ(r.extra.size(), 1);
        EXPECT_EQ(r.extra[0].code, QStringLiteral("09"));
        EXPECT_EQ(r.extra[0].name, QStringLiteral("储值"));
        ResultTable t(conn());
        t.AddColumns(CollectionColumns(methods + r.extra, c.group));
        WriteCollections(r, t);
        EXPECT_EQ(rows(t, {"MC", "HJ", "J01", "J02", "J09"}), c.expected);
        EXPECT_TRUE(t.isTotalsRow(t.count() - 1));
        for (int row = 0; row < t.count(); ++row) {
            if (t.isTotalsRow(row))
                continue;
            const QString name = t.value(row, "MC").toString();
            double sum = 0;
            // Four kinds of document feed the sum, and only the returns count negative. The
            // reading is repeated for each row's name, with the same half-open month as the
            // report: from 1 May, before 1 June.
            for (const auto& [kind, sign] : {std::pair{"XSD", 1}, std::pair{"XTD", -1}, std::pair{"CZD", 1}, std::pair{"SKD", 1}})
                sum += sign * plain(QString("select coalesce(sum(J.JSJE),0) from %1_ZB Z, %1_JS J where Z.ID=J.ID and "
                                            "Z.SH='T' and Z.RQ>=:a and Z.RQ<:b and Z.%2=:n")
                                        .arg(kind, c.column),
                                    {{"a", QDateTime(QDate(2026, 5, 1), QTime(0, 0))},
                                     {"b", QDateTime(QDate(2026, 6, 1), QTime(0, 0))}, {"n", name}});
            EXPECT_NEAR(t.value(row, "HJ").toDouble(), sum, 1e-9) << name.toStdString();
        }
    }
    // One department's documents and those below it; an operator sees the permitted ones only.
    report::ReportScope one = may();
    // 01 takes in 0101 as well. E3 works in 02 and drops out, and since E3's total was nil the sum
    // stays 295.
    one.department = "01";
    ResultTable t(conn());
    CollectionsResult r = ReadCollections(*dm, one, CollectionGroup::Handler, methods);
    t.AddColumns(CollectionColumns(methods + r.extra, CollectionGroup::Handler));
    WriteCollections(r, t);
    EXPECT_EQ(rows(t, {"MC", "HJ"}), (QStringList{QStringLiteral("人E2|95"), QStringLiteral("人E1|200"), QStringLiteral("合计|295")}));
    limitTo("'02'");
    r = ReadCollections(*dm, may(), CollectionGroup::Handler, methods);
    // The sale paid by 09 belongs to department 01, so a run limited to 02 must not bring its
    // extra column along.
    EXPECT_TRUE(r.extra.isEmpty());
    ResultTable limited(conn());
    limited.AddColumns(CollectionColumns(methods, CollectionGroup::Handler));
    WriteCollections(r, limited);
    EXPECT_EQ(rows(limited, {"MC", "HJ", "J01", "J02"}), (QStringList{QStringLiteral("人E3||20|-20"), QStringLiteral("合计||20|-20")}));
}

// The window: the grouping by handler remembered, any other reopening as by maker; a change of
// grouping empties the grid; the extra method's column comes with the run that needs it.
TEST_P(SalesFlowReportsTest, TheCollectionsWindowRemembersOnlyTheHandlerGrouping)
{
    {
        // The first window lives in its own block so that it is closed and destroyed before the
        // second one opens and reads the setting it left.
        TFormXS109 w(nullptr, *dm);
        EXPECT_TRUE(w.RB1->isChecked()) << "no setting: by handler";
        // Before any run the page header has its fixed words and no dates.
        EXPECT_EQ(w.frame->printOptions.PageHeader, QStringLiteral("日期范围:至"));
        w.DateTimePicker1->setDate(QDate(2026, 5, 1));
        w.DateTimePicker2->setDate(QDate(2026, 5, 31));
        w.tbHZ->click();
        // Three handlers and the totals row.
        EXPECT_EQ(w.table().count(), 4);
        EXPECT_NE(w.table().column("J09"), nullptr);
        EXPECT_EQ(w.table().column("MC")->title, QStringLiteral("经办人"));
        // The title changes at once with the grouping, so figures left standing would sit under
        // the wrong heading. That is why the grid has to be empty until the next run.
        w.RB3->click();
        EXPECT_EQ(w.table().count(), 0) << "a new grouping empties the grid";
        EXPECT_EQ(w.table().column("MC")->title, QStringLiteral("审核人"));
        w.tbHZ->click();
        // Every document of the set has the same checker, so the grouping folds into one row equal
        // to the total.
        EXPECT_EQ(rows(w.table(), {"MC", "HJ"}), (QStringList{QStringLiteral("审|295"), QStringLiteral("合计|295")}));
        w.close();
    }
    // The default passed here is true, so reading false shows that closing the window really wrote
    // the setting. The check at the end passes false for the same reason.
    EXPECT_FALSE(dm->IniDefault->ReadBool("XS109", "SumType", true));
    {
        TFormXS109 w(nullptr, *dm);
        // The first window was closed with the third choice selected, but the setting holds just a
        // yes or no for the handler, so the second choice is what comes back.
        EXPECT_TRUE(w.RB2->isChecked());
        w.RB1->click();
        w.close();
    }
    EXPECT_TRUE(dm->IniDefault->ReadBool("XS109", "SumType", false));
}

// Customer flow per day and per handler: headers' amounts and counts less the returns', members
// apart; a day with more returns than sales has a negative flow and no ratios; the totals row
// computes its ratios from its totals and leaves one empty where its condition fails.
TEST_P(SalesFlowReportsTest, CustomerFlowNetsReturnedVisitsAndMembers)
{
    const QStringList fields{"XM", "ZJE", "ZCB", "KL", "KDJ", "HYJE", "HYKL", "HYKDJ", "HYXFZB", "MLL", "MLE"};
    ResultTable days(conn());
    days.AddColumns(CustomerFlowColumns(FlowGroup::Day));
    ReadCustomerFlow(*dm, may(), FlowGroup::Day, days);
    // On 3 May 195 + 60 = 255, of which members 195, a share of 76.47, and the profit 110 gives
    // 43.14. On 4 May one sale stands against two returns: 20 - 10 - 20 = -10 with a flow of -1.
    // In the totals the member visits net to 1 - 1 = 0, so their number and average stay empty
    // while the share 185 / 315 = 58.73 is shown.
    EXPECT_EQ(rows(days, fields), (QStringList{"2026-05-03|255|145|2|127.5|195|1|195|76.47|43.14|110",
                                               "2026-05-04|-10|-6|-1||-10|-1||||-4",
                                               "2026-05-31|70|42|1|70|||||40|28",
                                               QStringLiteral("合计|315|181|2|157.5|185|||58.73|42.54|134")}));
    EXPECT_TRUE(days.isTotalsRow(3));
    // Each day's amount, flow and members' amount as plain sums of the headers.
    for (int r = 0; r < 3; ++r) {
        const QDate day = QDate::fromString(days.value(r, "XM").toString(), "yyyy-MM-dd");
        const QList<QPair<QString, QVariant>> p{{"a", QDateTime(day, QTime(0, 0))}, {"b", QDateTime(day.addDays(1), QTime(0, 0))}};
        double zje = 0, kl = 0, hyje = 0;
        for (const auto& [kind, sign] : {std::pair{"XSD", 1}, std::pair{"XTD", -1}}) {
            zje += sign * plain(QString("select coalesce(sum(ZJE),0) from %1_ZB where SH='T' and RQ>=:a and RQ<:b").arg(kind), p);
            kl += sign * plain(QString("select count(*) from %1_ZB where SH='T' and RQ>=:a and RQ<:b").arg(kind), p);
            // The join with the partner list drops W9's sale, as the report must: on 31 May the
            // amount is 70 and the members' amount nothing.
            hyje += sign * plain(QString("select coalesce(sum(Z.ZJE),0) from %1_ZB Z, BM_WLDW W where Z.DWBM=W.BM and "
                                         "W.DWLX=3 and Z.SH='T' and Z.RQ>=:a and Z.RQ<:b").arg(kind), p);
        }
        EXPECT_NEAR(days.value(r, "ZJE").toDouble(), zje, 1e-9);
        EXPECT_NEAR(days.value(r, "KL").toDouble(), kl, 1e-9);
        EXPECT_NEAR(days.value(r, "HYJE").toDouble(), hyje, 1e-9);
    }
    // By handler the totals row sorts among the names by its text.
    ResultTable people(conn());
    people.AddColumns(CustomerFlowColumns(FlowGroup::Handler));
    ReadCustomerFlow(*dm, may(), FlowGroup::Handler, people);
    // E1 has two sales and one return, 195 + 70 - 10 = 255 with a flow of 1, while the member
    // visits cancel. E3's sale and return are equal, so the row is kept with nothing but the name.
    QStringList expected{QStringLiteral("人E1|255|146|1|255|185|||72.55|42.75|109"), QStringLiteral("人E2|60|35|1|60|||||41.67|25"),
                         QStringLiteral("人E3||||||||||"), QStringLiteral("合计|315|181|2|157.5|185|||58.73|42.54|134")};
    // The expected rows are sorted by text here because the totals row has no fixed place in this
    // grouping.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(rows(people, fields), expected);
    // The window: first of the month to today, by date, the note, the cost columns under HideCost.
    dm->Settings.HideCost = true;
    TFormXS110 w(nullptr, *dm);
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 5, 1));
    EXPECT_EQ(w.DateTimePicker2->date(), QDate(2026, 5, 20));
    EXPECT_EQ(w.Memo1->toPlainText().split('\n').size(), 7);
    w.DateTimePicker2->setDate(QDate(2026, 5, 31));
    w.tbHZ->click();
    // Three days and the totals row; the end date had to be moved to the 31st to take in S6.
    EXPECT_EQ(w.table().count(), 4);
    EXPECT_EQ(w.frame->printOptions.PageHeader, QStringLiteral("开单日期:2026-05-01 00:00:00"));
    for (const char* hidden : {"ZCB", "MLL", "MLE"})
        EXPECT_TRUE(w.DBGridEh1->view()->isColumnHidden(w.DBGridEh1->columnOf(hidden))) << hidden;
    // The members' share tells nothing of the cost and has to stay visible.
    EXPECT_FALSE(w.DBGridEh1->view()->isColumnHidden(w.DBGridEh1->columnOf("HYXFZB")));
    report::VariableRequest v;
    // The printed heading of the first column is asked for by name and must follow the grouping
    // just chosen, even though nothing has been run for it yet.
    v.name = QStringLiteral("项目");
    w.RB2->click();
    EXPECT_EQ(w.table().count(), 0);
    EXPECT_EQ(w.frame->printVariables(v).value_or(QVariant()).toString(), QStringLiteral("经办人"));
}

// Slow movers: enabled, positive stock rows adding up above 0 in the departments, sold below the
// threshold there (returns not subtracted), by category and code.
TEST_P(SalesFlowReportsTest, SlowMoversUnderTheThresholdInTheDepartments)
{
    const QStringList fields{"BM", "XS_SL", "KC_SL", "KC_JE"};
    // Y1's quantity of 22 is 10 + 5 + 7, without the one returned. In 0101 alone Y3 has 3 in stock
    // and was sold only in 02, so it counts as unsold there. Under rights for 02, the marked Y2
    // shows only with SEE_ALL_YP, and its sale in 01 is then not counted. Y7 comes before Y2
    // because the category sorts first.
    const struct {
        const char* name;
        QString depts, others, department;
        double threshold;
        QStringList expected;
    } cases[] = {
        {"threshold 0: never sold", "", "", "%", 0, {"Y7||6|60"}},
        {"threshold 5: 4.5 listed, 5 not", "", "", "%", 5, {"Y7||6|60", "Y8|4.5|2|20", "Y2|1|4|40", "Y3|2|6|60"}},
        {"every one in stock", "", "", "%", 1000,
         {"Y1|22|5|50", "Y7||6|60", "Y8|4.5|2|20", "Y9|5|3|30", "Y2|1|4|40", "Y3|2|6|60"}},
        {"sold only elsewhere", "", "", "0101", 0, {"Y3||3|30"}},
        {"limited, no SEE_ALL_YP", "'02'", "", "%", 5, {"Y7||6|60", "Y3|2|3|30"}},
        {"limited with SEE_ALL_YP", "'02'", "'SEE_ALL_YP'", "%", 5, {"Y7||6|60", "Y2||4|40", "Y3|2|3|30"}},
    };
    // Each case sets its own operator, so the order of the cases does not matter.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.depts.isEmpty())
            dm->LoginName = "admin";
        else
            limitTo(c.depts, c.others);
        SlowMoverFilters f;
        f.from = QDate(2026, 5, 1);
        f.to = QDate(2026, 5, 31);
        f.department = c.department;
        f.threshold = c.threshold;
        const QStringList got = paged(SlowMoversQuery(*dm, f), SlowMoverColumns(2), fields);
        EXPECT_EQ(got, c.expected);
        // The plain sums know nothing of an operator's rights, so they are compared only in the
        // administrator's cases.
        if (!c.depts.isEmpty())
            continue;
        // Each quantity against the plain sums of the same departments.
        const QString prefix = c.department == "%" ? QString() : c.department;
        for (const QString& row : got) {
            const QStringList cells = row.split('|');
            const QList<QPair<QString, QVariant>> p{{"y", cells[0]}, {"d", prefix + "%"},
                                                    {"a", QDateTime(QDate(2026, 5, 1), QTime(0, 0))},
                                                    {"b", QDateTime(QDate(2026, 6, 1), QTime(0, 0))}};
            // Only rows with a positive stock are added: 5 for Y1, not 5 - 2 = 3.
            EXPECT_NEAR(cells[2].toDouble(),
                        plain("select sum(KCSL) from KC_KCDTB where YPBM=:y and KCSL>0 and BMBM like :d", p), 1e-9);
            // An unsold medicine has an empty cell, which converts to 0 and matches the coalesce.
            EXPECT_NEAR(cells[1].toDouble(),
                        plain("select coalesce(sum(M.SL),0) from XSD_ZB Z, XSD_MX M where Z.ID=M.ID and Z.SH='T' and "
                              "M.YPBM=:y and Z.BMBM like :d and Z.RQ>=:a and Z.RQ<:b", p), 1e-9);
        }
    }
    dm->LoginName = "admin";
    SlowMoverFilters f;
    f.from = QDate(2026, 5, 1);
    f.to = QDate(2026, 5, 31);
    // A threshold far above every quantity sold takes the sales out of play, so each of the
    // following runs shows the effect of one other filter.
    f.threshold = 1000;
    f.supplier = "G1";
    EXPECT_EQ(paged(SlowMoversQuery(*dm, f), SlowMoverColumns(2), {"BM"}), (QStringList{"Y1", "Y7"}));
    // The supplier is cleared before the category is set; left in, it would reduce the result to
    // none, as Y2 and Y3 have no supplier.
    f.supplier.clear();
    f.category = "02";
    EXPECT_EQ(paged(SlowMoversQuery(*dm, f), SlowMoverColumns(2), {"BM"}), (QStringList{"Y2", "Y3"}));
    f.category = "%";
    f.marketingClass = QStringLiteral("处方药");
    EXPECT_EQ(paged(SlowMoversQuery(*dm, f), SlowMoverColumns(2), {"BM"}), (QStringList{"Y1"}));
}

// The window: the threshold from the setting, a text that is no number run as "0", the setting
// written as typed at closing; the supplier found by its initials on leaving the box, or named as
// not found; nothing to print before a run; the stock value hidden under HideCost.
TEST_P(SalesFlowReportsTest, TheSlowMoversWindowKeepsItsThresholdAsTyped)
{
    dm->IniDefault->WriteString("Public", "Unsalable_Alert_Qunatity", "5");
    dm->Settings.HideCost = true;
    {
        TFormXS105 w(nullptr, *dm);
        EXPECT_EQ(w.Edit_XL->text(), QStringLiteral("5"));
        EXPECT_FALSE(w.ran());
        // The recorded messages are emptied first, so that what is found afterwards comes from the
        // two clicks.
        prompter.clear();
        w.tbPrint->click();
        w.tbDC->click();
        EXPECT_TRUE(prompter.texts().isEmpty()) << "nothing before a run";
        w.Edit_WLDW->setText("ghj");
        // Setting the text from code does not move the focus, so the handler for leaving the box
        // is called directly.
        w.Edit_WLDWExit();
        EXPECT_EQ(w.Edit_WLDW->text(), QStringLiteral("G1"));
        EXPECT_EQ(w.stWLDW->text(), QStringLiteral("供货甲"));
        w.DateTimePicker1->setDate(QDate(2026, 5, 1));
        w.DateTimePicker2->setDate(QDate(2026, 5, 31));
        w.tbHZ->click();
        EXPECT_TRUE(w.ran());
        // Of G1's two medicines Y1 sold 22, above the threshold 5, and only the unsold Y7 is left.
        EXPECT_EQ(rows(w.table(), {"BM"}), (QStringList{"Y7"}));
        EXPECT_TRUE(w.DBGridEh1->view()->isColumnHidden(w.DBGridEh1->columnOf("KC_JE")));
        w.Edit_WLDW->setText("nobody");
        prompter.clear();
        w.Edit_WLDWExit();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无符合条件的供货商！")});
        // A supplier that is not found also empties the box, so the next run is not filtered by
        // it.
        EXPECT_TRUE(w.Edit_WLDW->text().isEmpty());
        w.Edit_XL->setText("abc");
        w.tbHZ->click();
        // "abc" is replaced in the box by "0", and at 0 only a medicine without any sale is
        // listed, which is Y7 even with no supplier set.
        EXPECT_EQ(w.Edit_XL->text(), QStringLiteral("0"));
        EXPECT_EQ(rows(w.table(), {"BM"}), (QStringList{"Y7"}));
        // No run follows this text, so it is not replaced by "0" and goes into the setting as it
        // stands when the window closes.
        w.Edit_XL->setText("x1");
        w.close();
    }
    EXPECT_EQ(dm->IniDefault->ReadString("Public", "Unsalable_Alert_Qunatity", ""), QStringLiteral("x1"));
}

// A medicine's buyers, newest first, with the partner's address and telephones; a customer the
// partner list lacks is left out; one batch; the operator's departments only.
TEST_P(SalesFlowReportsTest, MedicineFlowListsEachBuyerOfABatch)
{
    const QStringList fields{"ID", "DWBM", "DZ", "DH", "SJ", "SCPH", "SL", "JE", "BMMC"};
    // S6 sold Y1 too but to W9, and S4 is not approved; neither appears. The batch 全部 must act
    // like an empty one and not be looked up as a batch of that name.
    const struct {
        const char* name;
        QString depts, batch;
        QStringList expected;
    } cases[] = {
        {"every batch", "", "", {QStringLiteral("S2|W2|西路2号|0571-2|139|P2|5|50|部门01"),
                                 QStringLiteral("S1|W1|东路1号|0571-1|138|P1|10|100|部门0101")}},
        {"one batch", "", "P1", {QStringLiteral("S1|W1|东路1号|0571-1|138|P1|10|100|部门0101")}},
        {"all batches by name", "", QStringLiteral("全部"), {QStringLiteral("S2|W2|西路2号|0571-2|139|P2|5|50|部门01"),
                                                            QStringLiteral("S1|W1|东路1号|0571-1|138|P1|10|100|部门0101")}},
        {"permitted departments", "'01'", "", {QStringLiteral("S2|W2|西路2号|0571-2|139|P2|5|50|部门01")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.depts.isEmpty())
            dm->LoginName = "admin";
        else
            limitTo(c.depts);
        ResultTable t(conn());
        t.AddColumns(MedicineFlowColumns());
        ReadMedicineFlow(*dm, QDate(2026, 5, 1), QDate(2026, 5, 31), "Y1", c.batch, t);
        EXPECT_EQ(rows(t, fields), c.expected);
    }
    dm->LoginName = "admin";
    ResultTable none(conn());
    none.AddColumns(MedicineFlowColumns());
    // Without a medicine the result is empty rather than the sales of all medicines.
    ReadMedicineFlow(*dm, QDate(2026, 5, 1), QDate(2026, 5, 31), QString(), QString(), none);
    EXPECT_EQ(none.count(), 0);

    // The window: a batch filters one run; the box then lists the sold batches, empty.
    TFormXS106 w(nullptr, *dm);
    // This window opens on the first day of the session's year, not of the month.
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 1, 1));
    EXPECT_EQ(w.currentMedicine(), QStringLiteral("Y1"));
    w.DateTimePicker2->setDate(QDate(2026, 5, 31));
    w.ComboBox2->setEditText("P1");
    // The run with P1 finds S1 only. Afterwards the box is refilled and its text emptied, so the
    // same button pressed again runs without a batch and finds both sales.
    w.tbHZ->click();
    EXPECT_EQ(rows(w.table(), {"ID"}), (QStringList{"S1"}));
    QStringList batches;
    for (int i = 0; i < w.ComboBox2->count(); ++i)
        batches << w.ComboBox2->itemText(i);
    EXPECT_EQ(batches, (QStringList{"P1", "P2", "PX"})) << "of any date and state";
    EXPECT_TRUE(w.ComboBox2->currentText().isEmpty());
    w.tbHZ->click();
    EXPECT_EQ(w.table().count(), 2);
}

// Sales per department and medicine (returns not netted) with the department's available stock
// now; the price at the set's places; the typed text narrows the rows; rights as everywhere.
TEST_P(SalesFlowReportsTest, SingleItemsPerDepartmentWithItsStock)
{
    const QStringList fields{"BMBM", "YPBM", "XSSL", "XSDJ", "XSJE", "XSCB", "XSML", "KCSL"};
    SingleItemFilters f;
    f.from = QDate(2026, 5, 1);
    f.to = QDate(2026, 5, 31);
    // For 0101, Y1 is 10 + 7 = 17 pieces for 170; the return is not taken off. Its last cell is
    // the available stock 4 - 2 = 2. Department 01 has no stock row for Y1 or Y2, so that cell is
    // empty although 0101 below it has some: each department counts by itself here.
    const QStringList all{"01|Y1|5|10|50|30|20|", "01|Y2|1|10|10|5|5|", "0101|Y1|17|10|170|102|68|2",
                          "0101|Y8|4.5|10|45|20|25|2", "0101|Y9|5|10|50|30|20|2", "02|Y3|2|10|20|12|8|2"};
    EXPECT_EQ(paged(SingleItemQuery(*dm, f, 2), SingleItemColumns(2), fields), all);
    // Each row's quantity and amount as the plain sums of its department's lines, stock as KYSL.
    for (const QString& row : all) {
        // Splitting keeps the empty last part, so a row without stock still has its eighth cell,
        // which reads as 0.
        const QStringList c = row.split('|');
        const QList<QPair<QString, QVariant>> p{{"d", c[0]}, {"y", c[1]}, {"a", QDateTime(QDate(2026, 5, 1), QTime(0, 0))},
                                                {"b", QDateTime(QDate(2026, 6, 1), QTime(0, 0))}};
        EXPECT_NEAR(c[2].toDouble(), plain("select sum(M.SL) from XSD_ZB Z, XSD_MX M where Z.ID=M.ID and Z.SH='T' and "
                                           "Z.BMBM=:d and M.YPBM=:y and Z.RQ>=:a and Z.RQ<:b", p), 1e-9);
        EXPECT_NEAR(c[7].toDouble(), plain("select coalesce(sum(KYSL),0) from KC_KCDTB where BMBM=:d and YPBM=:y", p), 1e-9);
    }
    // Each case changes a fresh copy of the May filters. "blg" in small letters has to find the
    // initials BLG, and 药 is looked for in the name only. With an empty filter item the text is
    // ignored and all six rows come back.
    const struct {
        const char* name;
        std::function<void(SingleItemFilters&)> set;
        QStringList expected;
    } cases[] = {
        {"department and below", [](SingleItemFilters& g) { g.department = "01"; },
         {"01|Y1|5|10|50|30|20|", "01|Y2|1|10|10|5|5|", "0101|Y1|17|10|170|102|68|2", "0101|Y8|4.5|10|45|20|25|2",
          "0101|Y9|5|10|50|30|20|2"}},
        {"handler", [](SingleItemFilters& g) { g.staff.handler = "E2"; }, {"01|Y1|5|10|50|30|20|", "01|Y2|1|10|10|5|5|"}},
        {"maker by name", [](SingleItemFilters& g) { g.staff.maker = QStringLiteral("制E3"); }, {"02|Y3|2|10|20|12|8|2"}},
        {"category", [](SingleItemFilters& g) { g.category = "02"; }, {"01|Y2|1|10|10|5|5|", "02|Y3|2|10|20|12|8|2"}},
        {"class", [](SingleItemFilters& g) { g.marketingClass = QStringLiteral("处方药"); },
         {"01|Y1|5|10|50|30|20|", "0101|Y1|17|10|170|102|68|2"}},
        {"text in any column", [](SingleItemFilters& g) { g.filterItem = QStringLiteral("全部"); g.filterText = "blg"; },
         {"02|Y3|2|10|20|12|8|2"}},
        {"text in the name", [](SingleItemFilters& g) { g.filterItem = QStringLiteral("名称"); g.filterText = QStringLiteral("药"); },
         {"01|Y2|1|10|10|5|5|", "0101|Y8|4.5|10|45|20|25|2", "0101|Y9|5|10|50|30|20|2"}},
        {"the empty item", [](SingleItemFilters& g) { g.filterItem = QString(); g.filterText = "blg"; }, all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SingleItemFilters g = f;
        c.set(g);
        EXPECT_EQ(paged(SingleItemQuery(*dm, g, 2), SingleItemColumns(2), fields), c.expected);
    }
    limitTo("'01','0101'");
    // 02 is not permitted, and Y2 is missing too, although 01 is: it is marked "*" and this
    // operator lacks SEE_ALL_YP.
    EXPECT_EQ(paged(SingleItemQuery(*dm, f, 2), SingleItemColumns(2), {"BMBM", "YPBM"}),
              (QStringList{"01|Y1", "0101|Y1", "0101|Y8", "0101|Y9"}));

    // The window narrows at each change of the text, only after a run.
    dm->LoginName = "admin";
    TFormXS112 w(nullptr, *dm);
    // Typing before the first run must not start one.
    w.Edit_FilterContent->setText("x");
    EXPECT_FALSE(w.ran());
    // Emptied again so that the first run is not already narrowed.
    w.Edit_FilterContent->clear();
    w.DateTimePicker1->setDate(QDate(2026, 5, 1));
    w.DateTimePicker2->setDate(QDate(2026, 5, 31));
    w.tbHZ->click();
    EXPECT_EQ(w.table().count(), 6);
    w.Edit_FilterContent->setText("amx");
    EXPECT_EQ(rows(w.table(), {"BMBM", "YPBM"}), (QStringList{"01|Y1", "0101|Y1"}));
    // The text is still "amx", which stands in no 规格 of these medicines. Had the change of item
    // filtered again, the grid would now be empty instead of keeping its two rows.
    w.ComboBox_FilterItems->setCurrentText(QStringLiteral("规格"));
    EXPECT_EQ(w.table().count(), 2) << "the item alone does not filter again";
    w.Edit_FilterContent->clear();
    EXPECT_EQ(w.table().count(), 6);
}

// The stores' cross table: a store counts itself and the departments below it; sales of the
// period not netted, stock owned now; a medicine of no listed category never shows; an operator
// sees the stores permitted, the administrator every enabled one.
TEST_P(SalesFlowReportsTest, StoreSummaryCountsTheDepartmentsBelowAStore)
{
    const QList<Store> stores = SummaryStores(*dm);
    // 0101 lies below a store and is none itself, and 03 is disabled.
    ASSERT_EQ(stores.size(), 2);
    EXPECT_EQ(stores[0].code, "01");
    const QStringList fields{"BM", "LBMC", "JHJ", "KCHJ", "XSHJ", "KC01", "XS01", "KC02", "XS02"};
    StoreSummaryFilters f;
    f.from = QDate(2026, 5, 1);
    f.to = QDate(2026, 5, 31);
    f.sortField = "BM";
    // Reads one table and returns its rows as text. With a single store the field list names the
    // columns of 02, so the one-store call works only for that store.
    const auto read = [&](const QList<Store>& s, const StoreSummaryFilters& g) {
        ResultTable t(conn());
        t.AddColumns(StoreSummaryColumns(s));
        ReadStoreSummary(*dm, s, g, t);
        return t.count() ? rows(t, s.size() > 1 ? fields : QStringList{"BM", "KCHJ", "XSHJ", "KC02", "XS02"})
                         : QStringList();
    };
    // Y1's stock is 5 - 2 = 3, negative rows included. Y2 is held by 02 and sold by 01, so its
    // cells lie under different stores. Y4 is listed though disabled, Y6 with its -1, and Y9
    // without the piece in 03. Y5 is missing because category 99 is not listed.
    const QStringList all{QStringLiteral("Y1|西药|6|3|22|3|22||"), QStringLiteral("Y2|中药|10|4|1||1|4|"),
                          QStringLiteral("Y3|中药|6|6|2|3||3|2"), QStringLiteral("Y4|西药||5||5|||"),
                          QStringLiteral("Y6|西药||-1||-1|||"), QStringLiteral("Y7|西药||6||||6|"),
                          QStringLiteral("Y8|西药||2|4.5|2|4.5||"), QStringLiteral("Y9|西药||2|5|2|5||")};
    EXPECT_EQ(read(stores, f), all);
    // Each store's sales against the plain sum of its departments' lines.
    for (const Store& s : stores)
        for (const char* y : {"Y1", "Y3"}) {
            ResultTable t(conn());
            t.AddColumns(StoreSummaryColumns(stores));
            ReadStoreSummary(*dm, stores, f, t);
            for (int r = 0; r < t.count(); ++r) {
                // The table is in medicine order, so the row is searched for by its code.
                if (t.value(r, "BM").toString() != QLatin1String(y))
                    continue;
                EXPECT_NEAR(t.value(r, "XS" + s.code).toDouble(),
                                plain("select coalesce(sum(M.SL),0) from XSD_ZB Z, XSD_MX M where Z.ID=M.ID and Z.SH='T' and "
                                      "M.YPBM=:y and Z.BMBM like :d and Z.RQ>=:a and Z.RQ<:b",
                                      {{"y", y}, {"d", s.code + "%"}, {"a", QDateTime(QDate(2026, 5, 1), QTime(0, 0))},
                                       {"b", QDateTime(QDate(2026, 6, 1), QTime(0, 0))}}),
                            1e-9);
            }
        }
    // Sorted by the sales of 01 downwards: 5, 4.5, 1, then Y4 and Y7 with none. These two are
    // equal and come by code upwards, even though the sort itself descends.
    StoreSummaryFilters g = f;
    g.name = QStringLiteral("药");
    g.sortField = "XS01";
    g.descending = true;
    EXPECT_EQ(read(stores, g), (QStringList{QStringLiteral("Y9|西药||2|5|2|5||"), QStringLiteral("Y8|西药||2|4.5|2|4.5||"),
                                            QStringLiteral("Y2|中药|10|4|1||1|4|"), QStringLiteral("Y4|西药||5||5|||"),
                                            QStringLiteral("Y7|西药||6||||6|")}));
    // A sort field is accepted only if it belongs to a column of the stores given; 03 is no store
    // here.
    EXPECT_FALSE(StoreSummarySorts(stores, "KC03"));
    EXPECT_TRUE(StoreSummarySorts(stores, "KC02"));
    // A store whose code begins with another's: a department below both counts in both.
    db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('010', '三店', '*', 0, '自营', 'T', ''), "
                     "('0105', '五店', '010', 1, '自营', 'T', '')");
    // Sold in 0105, whose code begins with 01 as well as 010. It needs no settlement, since the
    // summary reads quantities only.
    doc("XSD", "S7", QDateTime(QDate(2026, 5, 6), QTime(9, 0)), "0105", "W2", "E2", "T", {{"Y3", "P3", 1, 10, 6, 4}}, {});
    const QList<Store> nested = SummaryStores(*dm);
    ASSERT_EQ(nested.size(), 3);
    {
        ResultTable t(conn());
        t.AddColumns(StoreSummaryColumns(nested));
        ReadStoreSummary(*dm, nested, f, t);
        // The row totals add up the store columns, so what lies under two stores is counted twice:
        // Y1 shows 22 + 17 = 39, where 17 is the part sold in 0101. Y2 was sold in 01 itself,
        // which is not below 010, and stays at 1.
        EXPECT_EQ(rows(t, {"BM", "XSHJ", "XS01", "XS010", "XS02", "KC01", "KC010"}),
                  (QStringList{"Y1|39|22|17||3|3", "Y2|1|1||||", "Y3|4|1|1|2|3|3", "Y4|||||5|5", "Y6|||||-1|-1", "Y7||||||",
                               "Y8|9|4.5|4.5||2|2", "Y9|10|5|5||2|2"}))
            << "0101 and 0105 begin with both 01 and 010";
    }
    limitTo("'02'");
    const QList<Store> one = SummaryStores(*dm);
    ASSERT_EQ(one.size(), 1);
    // Y2 has stock in 02 but is marked "*", so this operator does not see it.
    EXPECT_EQ(read(one, f), (QStringList{"Y3|3|2|3|2", "Y7|6||6|"}));

    // The window: the first click on a title sorts ascending, the second descending, each a run.
    dm->LoginName = "admin";
    TFormXS114 w(nullptr, *dm);
    w.DateTimePicker1->setDate(QDate(2026, 5, 1));
    w.DateTimePicker2->setDate(QDate(2026, 5, 31));
    // The title click starts the run by itself; the run button is not used here.
    w.DBGridEh1TitleClick("XSHJ");
    EXPECT_FALSE(w.sortDescending());
    // Y1 has the largest sales of all, so it is last upwards and first downwards.
    EXPECT_EQ(w.table().value(w.table().count() - 1, "BM").toString(), QStringLiteral("Y1"));
    w.DBGridEh1TitleClick("XSHJ");
    EXPECT_TRUE(w.sortDescending());
    EXPECT_EQ(w.table().value(0, "BM").toString(), QStringLiteral("Y1"));
    // The title joins the store's name and the kind of figure with a bar.
    EXPECT_EQ(w.table().column("KC02")->title, QStringLiteral("分店|库存"));
}

// The administrator's list holds every medicine of a listed category with a stock row or a sale of
// the period in any department, a store's or not, with no store cells for what lies outside them.
TEST_P(SalesFlowReportsTest, StoreSummaryListsWhatLiesOutsideEveryStore)
{
    // Rows without any store cell are expected for the administrator, so the test stops at once if
    // the login is another.
    ASSERT_TRUE(dm->IsAdmin());
    // Each new medicine tries one rule: Y10 has stock in 03, Y11 a sale there, Y12 both but an
    // unlisted category, Y13 a sale there in April and no stock.
    db::exec(conn(), "insert into BM_YP (BM, MC, TM, JP, GG, LB, BJ, YXFL, GHSBM, QY_FLAG, PFJ, LSJ, HYJ, JJ) values "
                     "('Y10', '外库药', '', 'WKY', '', '01', '', '', '', 'T', 0, 0, 0, 0), "
                     "('Y11', '外售药', '', 'WSY2', '', '01', '', '', '', 'T', 0, 0, 0, 0), "
                     "('Y12', '外售无类', '', 'WSWL', '', '99', '', '', '', 'T', 0, 0, 0, 0), "
                     "('Y13', '四月外售', '', 'SYWS', '', '01', '', '', '', 'T', 0, 0, 0, 0)");
    db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE) values "
                     "('03', 'K3', 'Y10', 'P10', 'R20', 7, 7, 70), ('03', 'K3', 'Y12', 'P12', 'R21', 1, 1, 10)");
    // Y1 is sold in 03 as well. The 3 pieces must not enter its row, which stays at 22.
    doc("XSD", "S8", QDateTime(QDate(2026, 5, 7), QTime(9, 0)), "03", "W2", "E2", "T",
        {{"Y11", "P11", 2, 20, 12, 8}, {"Y12", "P12", 1, 10, 6, 4}, {"Y1", "P1", 3, 30, 18, 12}}, {});
    doc("XSD", "S9", QDateTime(QDate(2026, 4, 7), QTime(9, 0)), "03", "W2", "E2", "T", {{"Y13", "P13", 2, 20, 12, 8}}, {});
    const QList<Store> stores = SummaryStores(*dm);
    ASSERT_EQ(stores.size(), 2);
    StoreSummaryFilters f;
    f.from = QDate(2026, 5, 1);
    f.to = QDate(2026, 5, 31);
    f.sortField = "BM";
    const std::unique_ptr<ResultTable> summary = maySummary(stores);
    const ResultTable& t = *summary;
    // Codes sort as text, so Y10 and Y11 stand between Y1 and Y2. Their cells are empty and not 0,
    // because no store has anything of them.
    EXPECT_EQ(rows(t, {"BM", "KCHJ", "XSHJ", "KC01", "XS01", "KC02", "XS02"}),
              (QStringList{"Y1|3|22|3|22||", "Y10||||||", "Y11||||||", "Y2|4|1||1|4|", "Y3|6|2|3||3|2", "Y4|5||5|||",
                           "Y6|-1||-1|||", "Y7|6||||6|", "Y8|2|4.5|2|4.5||", "Y9|2|5|2|5||"}))
        << "Y10 has stock and Y11 sales only in a department of no store; Y12 has no listed category; "
           "Y13 sold outside the period";
    // Against the order the stock came in, each medicine still gets its own cells.
    {
        StoreSummaryFilters g = f;
        g.descending = true;
        ResultTable d(conn());
        d.AddColumns(StoreSummaryColumns(stores));
        ReadStoreSummary(*dm, stores, g, d);
        // The whole expectation is the ascending table turned round. A cell given to the wrong
        // medicine when the order changes would break the match.
        QStringList reversed = rows(t, {"BM", "KCHJ", "XSHJ", "KC01", "XS01", "KC02", "XS02"});
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(rows(d, {"BM", "KCHJ", "XSHJ", "KC01", "XS01", "KC02", "XS02"}), reversed);
    }
    // The same narrowed by a medicine filter.
    f.name = QStringLiteral("外");
    ResultTable n(conn());
    n.AddColumns(StoreSummaryColumns(stores));
    ReadStoreSummary(*dm, stores, f, n);
    // Four names contain 外, but Y12 still fails on its category and Y13 on the period.
    EXPECT_EQ(rows(n, {"BM", "KCHJ", "XSHJ"}), (QStringList{"Y10||", "Y11||"}));
}

// A chain's stock is read in medicine ranges side by side (on PostgreSQL, from a few thousand
// medicines on): every medicine, those at the ranges' edges too, still gets each store's whole
// stock, once, in code order.
TEST_P(SalesFlowReportsTest, StoreSummaryOfManyMedicinesGetsEachStocksWholeSum)
{
    QStringList medicines, stock;
    for (int i = 0; i < 5000; ++i) {
        // Padding to four digits makes the text order of the codes the same as the order of the
        // numbers.
        const QString code = QStringLiteral("M%1").arg(i, 4, 10, QChar('0'));
        medicines << QStringLiteral("('%1', '药%1', '', '', '', '01', '', '', '', 'T', 0, 0, 0, 0)").arg(code);
        // Quantities that change from one medicine to the next reveal a sum that slipped to a
        // neighbour. M0009 has 9 % 7 + 1 = 3 in 0101, 1 in 01 and 9 % 5 + 1 = 5 in 02, so its
        // cells must show 4 and 5.
        stock << QStringLiteral("('0101', 'K1', '%1', 'P1', 'R1', %2, %2, 0)").arg(code).arg(i % 7 + 1);
        // A third of the medicines have several stock rows over both stores, so losing part of a
        // medicine's rows gives a wrong sum and not just a missing line.
        if (i % 3 == 0)
            stock << QStringLiteral("('02', 'K2', '%1', 'P1', 'R1', %2, %2, 0), ('01', 'K1', '%1', 'P2', 'R2', 1, 1, 0)")
                         .arg(code)
                         .arg(i % 5 + 1);
    }
    db::exec(conn(), "insert into BM_YP (BM, MC, TM, JP, GG, LB, BJ, YXFL, GHSBM, QY_FLAG, PFJ, LSJ, HYJ, JJ) values " +
                         medicines.join(u','));
    db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE) values " + stock.join(u','));
    const QList<Store> stores = SummaryStores(*dm);
    ASSERT_EQ(stores.size(), 2);
    const std::unique_ptr<ResultTable> summary = maySummary(stores);
    const ResultTable& t = *summary;
    // What each listed medicine's stock cells must hold, summed plainly.
    QHash<QString, QStringList> expected;
    // A case without an else leaves a null where a store has no row, which matches the empty cell
    // of the report.
    db::Query q(conn(), "select K.YPBM, sum(case when K.BMBM like '01%' then K.KCSL end), "
                        "sum(case when K.BMBM like '02%' then K.KCSL end) from KC_KCDTB K, BM_YP Y, BM_YPLB L "
                        "where K.YPBM=Y.BM and Y.LB=L.BM and Y.BM like 'M%' group by K.YPBM");
    q.exec();
    // Null and zero both become empty, on both sides of the comparison, so this test checks the
    // sums and not how an empty cell is stored.
    const auto shown = [](const QVariant& v) { return v.isNull() || v.toDouble() == 0 ? QString() : QString::number(v.toDouble()); };
    while (q.next())
        expected.insert(q.value(0).toString(), {shown(q.value(1)), shown(q.value(2))});
    // Checked before the comparison because a code missing from the hash would give an empty list
    // without any error.
    ASSERT_EQ(expected.size(), 5000);
    int many = 0;
    QString last;
    for (int r = 0; r < t.count(); ++r) {
        const QString code = t.value(r, "BM").toString();
        // Strictly rising codes prove the order and at the same time that no medicine is listed
        // twice.
        EXPECT_LT(last, code) << "in code order, each once";
        last = code;
        // The fixture's own medicines take part in the check of the order but have no entry in the
        // expected sums.
        if (!code.startsWith(u'M'))
            continue;
        ++many;
        const QStringList cells{shown(t.value(r, "KC01")), shown(t.value(r, "KC02"))};
        EXPECT_EQ(cells, expected.value(code)) << code.toStdString();
    }
    EXPECT_EQ(many, 5000);
    // The eight are Y1 to Y9 without Y5, whose category is not listed.
    EXPECT_EQ(t.count(), 5008) << "the eight medicines of the fixture beside them";
}

// A parameterised test body runs only through an instantiation, so the tests above depend on this
// line to be run at all.
INSTANTIATE_BOTH_KINDS(SalesFlowReportsTest);
