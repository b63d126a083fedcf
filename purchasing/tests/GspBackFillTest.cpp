/*
 * Runs the GSP back-fill as the hook of a real stock-in posting and checks the orders, receipts
 * and acceptances it writes, keeps or removes. The fixture stores one stock-in, R1, and the tests
 * approve or unapprove it through post(), then read the tables back as flat text. The generated
 * documents share the number R1 with their stock-in and point to it in ID_RKD. Tests steer the
 * hook through the fixture's options and failAfter, and read its messages from kept.
 */
#include "GspBackFill.h"
#include "StockInPosting.h"
#include "PurchaseKinds.h"

#include "DataModuleTest.h"
#include "db/Db.h"

using namespace purchasing;
using namespace documents;

namespace {

// A stored stock-in R1 of three lines (batch, moving average, not stocked) from supplier G1 into
// PD1, dated 2025-06-10 10:00; the back-fill runs as the posting's hook with the options set.
class GspBackFillTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // The operator's name differs from the stock-in's ZDR, 李四, so the expected texts can tell
        // ZDR from SHR in the generated documents.
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2025, 6, 10);
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('PD1', '采购部', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, YUFYE, YINFYE, YINSYE, WLYE) values "
                         "('G1', '甲供货商', 1, 'T', 0, 0, 0, 0)");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, YXQX, CB_FLAG) values ('Y1', '阿莫西林', 'T', 24, 'A'), "
                         "('Y2', '阿司匹林', 'T', 0, 'M'), ('Y3', '棉签', 'T', 0, 'N')");
        // The totals must agree with the lines inserted below: ZSL 12+12+12 = 36, ZSS 2+12+12 =
        // 26, ZJE 100+10+10 = 120, ZSE 13+1.3+1.7 = 16 and ZHJ 120+16 = 136. The tests expect
        // these same figures on every generated header.
        db::exec(conn(), "insert into RKD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JBRMC, JSFSBM, ZDR, SH, XJS, EJS, "
                         "WJS, ZSL, ZJS, ZSS, ZJE, ZSE, ZHJ, ID_DHD) values ('R1', '2025-06-10 10:00:00', 'G1', "
                         "'甲供货商', 'PD1', '采购部', 'E0', '张三', '01', '李四', 'F', 0, 0, 136, 36, 1, 26, 120, 16, "
                         "136, '')");
        // Each row gives YPBM, CB, SCPH, JE and HJ. SE is derived as HJ minus JE, for example 11.3
        // - 10 = 1.3; QString::number rounds to six significant digits and so drops the
        // floating-point residue.
        const char* lines[][5] = {{"Y1", "A", "B1", "100", "113"}, {"Y2", "M", "", "10", "11.3"}, {"Y3", "N", "", "10", "11.7"}};
        // JE is deliberately not SL times DJ: the first line has 12 at 1 but JE 100. A back-fill
        // that recalculated amounts instead of copying them would fail the comparison. Only the
        // first line splits its 12 by MJSL 10, into JS 1 and SS 2; the others hold JS 0 and SS 12.
        for (int i = 0; i < 3; ++i)
            db::exec(conn(), "insert into RKD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, SL, JS, SS, MJSL, DJ, "
                             "DJ_HS, JE, RT, SE, HJ, ZK, YJ, YJ_HS, PFJ, LSJ, HYJ, YXQX, SCRQ, YXQZ, PZWH, JLDW) values "
                             "('R1', :nb, :xh, :yp, :yp, :cb, 'K1', '常温库', :ph, 12, :js, :ss, 10, 1, 1.13, :je, 13, "
                             ":se, :hj, 100, 1, 1.13, 2, 3, 2.5, 24, '2025-01-01 00:00:00', '2027-01-01 00:00:00', "
                             "'国药准字H1', '盒')",
                     {{"nb", i + 1}, {"xh", 10 + i}, {"yp", lines[i][0]}, {"cb", lines[i][1]}, {"ph", lines[i][2]},
                      {"js", i == 0 ? 1 : 0}, {"ss", i == 0 ? 2 : 12}, {"je", lines[i][3]},
                      {"se", QString::number(QString(lines[i][4]).toDouble() - QString(lines[i][3]).toDouble())},
                      {"hj", lines[i][4]}});
        options.order = options.receipt = options.acceptance = true;
        options.orderDaysEarlier = 3;
    }

    // Approves (true) or unapproves the stored stock-in through the posting, the back-fill its hook.
    DocResult post(bool approve)
    {
        StockInRules rules = MakeStockInRules(dm->Settings);
        // The lambda captures the fixture, so options and failAfter are read when the posting
        // calls the hook. A test can therefore change them between an approval and the following
        // unapproval.
        rules.backFill = [this](db::Connection& c, const QString& id, bool a) {
            kept = BackFillGspChain(c, id, a, options).kept;
            // Thrown only after BackFillGspChain has returned, so its rows are already written on
            // the posting's connection and have to be undone together with the approval.
            if (failAfter)
                throw db::DbError("磁盘已满");
        };
        DocKind k = StockInKind();
        UseStockInRules(k, rules);
        // Each call builds and loads a new document, so an unapproval starts from what the
        // previous approval stored and not from an object left in memory.
        GoodsDocument d(MakeDocumentContext(*dm, nullptr), k);
        // An EXPECT and not an ASSERT, because googletest's fatal assertions cannot be used in a
        // function that returns a value.
        EXPECT_EQ(d.Load("R1"), GoodsDocument::LoadResult::Loaded);
        return approve ? d.Approve(nullptr) : d.Unapprove(nullptr);
    }
    int count(const QString& sql) { return db::scalar(conn(), sql).toInt(); }
    // One text of a generated document: the header's own columns and each line's.
    QString header(const char* table, const char* columns)
    {
        // The rows come in no fixed order and are joined into one comma-separated list. On a line
        // table, callers may take the first row's fields only where all lines hold the same
        // values.
        db::Query q(conn(), QString("select %1 from %2 where ID='R1'").arg(columns, table));
        q.exec();
        QStringList out;
        while (q.next())
            for (int i = 0; i < q.columnCount(); ++i) {
                const QVariant v = q.value(i);
                // A column counts as a date by its value type or by its name, so a date delivered
                // as text is formatted like a QDateTime. Any new date column whose name neither
                // ends in RQ nor is YXQZ depends on the type alone.
                out << (v.typeId() == QMetaType::QDateTime || q.columnName(i).endsWith("RQ", Qt::CaseInsensitive) ||
                                q.columnName(i).compare("YXQZ", Qt::CaseInsensitive) == 0
                            ? db::toDateTime(v).toString("yyyy-MM-dd hh:mm")
                            : v.toString());
            }
        return out.join(',');
    }
    // Fields are joined by a slash and rows by a space. Anything that is not text goes through a
    // double, so 12.00 and 12 both read "12" whatever numeric type the driver returns.
    QString numbers(const char* table, const char* columns)
    {
        // Only the line tables are sorted by NB, which gives the multi-row comparisons a stable
        // order; a header table yields a single row for R1.
        const bool lines = QString(table).endsWith("_MX");
        db::Query q(conn(), QString("select %1 from %2 where ID='R1'%3").arg(columns, table, lines ? " order by NB" : ""));
        q.exec();
        QStringList out;
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < q.columnCount(); ++i)
                row << (q.value(i).typeId() == QMetaType::QString ? q.value(i).toString()
                                                                   : QString::number(q.value(i).toDouble()));
            out << row.join('/');
        }
        return out.join(' ');
    }

    GspBackFillOptions options;
    // Replaced on every run of the hook, so it holds the messages of the latest posting only.
    QStringList kept;
    bool failAfter = false;
};

}  // namespace

// Three lines give three documents of three lines, approved, with the stock-in's totals, dates,
// marker and remark, the checks recorded as passed; unapproval removes them, approval again
// writes each once.
TEST_P(GspBackFillTest, ApprovalWritesTheChainAndUnapprovalRemovesIt)
{
    ASSERT_TRUE(post(true).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    // RQ is the stock-in's date less orderDaysEarlier, 10 June - 3 days = 7 June, while JHRQ keeps
    // the stock-in's own date.
    EXPECT_EQ(header("DHD_ZB", "SH, RQ, JHRQ, DWBM, DWMC, BMBM, BMMC, JBRBM, JBRMC, ZDR, SHR, ID_RKD, BZ"),
              "T,2025-06-07 10:00,2025-06-10 10:00,G1,甲供货商,PD1,采购部,E0,张三,李四,张三,R1,根据采购入库单自动生成");
    EXPECT_EQ(header("SHD_ZB", "SH, RQ, SHTX_JL, YSGJ_JL, DHYP_JL, SHR, ID_RKD, BZ"),
              "T,2025-06-10 10:00,相符,合格,合格,张三,R1,根据采购入库单自动生成");
    EXPECT_EQ(header("YSD_ZB", "SH, RQ, ZDR, SHR, ID_RKD, BZ"), "T,2025-06-10 10:00,李四,张三,R1,根据采购入库单自动生成（未实际验收）");
    for (const char* table : {"DHD_ZB", "SHD_ZB", "YSD_ZB"})
        EXPECT_EQ(numbers(table, "ZSL, ZJS, ZSS, ZJE, ZSE, ZHJ"), "36/1/26/120/16/136") << table;
    EXPECT_EQ(numbers("DHD_MX", "NB, XH, YPBM, CB, SL, JS, SS, DJ, DJ_HS, JE, RT, SE, HJ, PFJ, LSJ, HYJ, YXQX, PZWH, JLDW"),
              "1/10/Y1/A/12/1/2/1/1.13/100/13/13/113/2/3/2.5/24/国药准字H1/盒 "
              "2/11/Y2/M/12/0/12/1/1.13/10/13/1.3/11.3/2/3/2.5/24/国药准字H1/盒 "
              "3/12/Y3/N/12/0/12/1/1.13/10/13/1.7/11.7/2/3/2.5/24/国药准字H1/盒");
    // Asked in SQL because numbers() would turn a null number into 0 and hide the difference.
    EXPECT_EQ(count("select count(*) from DHD_MX where ID='R1' and YDSL is null and WDSL is null"), 3)
        << "arrived and outstanding quantities stay unset";
    EXPECT_EQ(numbers("SHD_MX", "NB, SCPH"), "1/B1 2/ 3/");
    // All three lines carry the same two dates, so the first two fields stand for each of them.
    EXPECT_EQ(header("SHD_MX", "SCRQ, YXQZ").section(',', 0, 1), "2025-01-01 00:00,2027-01-01 00:00");
    // HGSL, CY_SL and CY_HG each take the line's full quantity, 12.
    EXPECT_EQ(numbers("YSD_MX", "NB, HGSL, CY_SL, CY_HG, CY_BZ, CY_WG, CY_SMS, JYBGS, YSJL"),
              "1/12/12/12/合格/合格/有/有/合格 2/12/12/12/合格/合格/有/有/合格 3/12/12/12/合格/合格/有/有/合格");
    EXPECT_EQ(header("YSD_MX", "DHRQ").section(',', 0, 0), "2025-06-10 10:00");
    EXPECT_EQ(db::scalar(conn(), "select ID_DHD from RKD_ZB where ID='R1'").toString(), "") << "the stock-in's order reference stays";

    prompter.clear();
    ASSERT_TRUE(post(false).ok) << prompter.texts().join('|').toStdString();
    for (const char* table : {"DHD_ZB", "DHD_MX", "SHD_ZB", "SHD_MX", "YSD_ZB", "YSD_MX"})
        EXPECT_EQ(count(QString("select count(*) from %1").arg(table)), 0) << table;

    // A second full cycle shows that rows left by an earlier approval neither block nor double the
    // new ones.
    ASSERT_TRUE(post(true).ok);
    ASSERT_TRUE(post(false).ok);
    ASSERT_TRUE(post(true).ok);
    for (const char* table : {"DHD_ZB", "SHD_ZB", "YSD_ZB"})
        EXPECT_EQ(count(QString("select count(*) from %1").arg(table)), 1) << table;
    for (const char* table : {"DHD_MX", "SHD_MX", "YSD_MX"})
        EXPECT_EQ(count(QString("select count(*) from %1").arg(table)), 3) << table;
}

// A document entered by hand under the stock-in's number is neither overwritten nor removed, and
// the approval names it; the other kinds are written as usual.
TEST_P(GspBackFillTest, AHandMadeDocumentOfTheNumberSurvives)
{
    // Supplier G7 and medicine Y9 occur nowhere in R1, so any overwriting would show. The row also
    // has no ID_RKD, unlike a generated order.
    db::exec(conn(), "insert into DHD_ZB (ID, SH, DWBM, BZ) values ('R1', 'F', 'G7', '手工')");
    db::exec(conn(), "insert into DHD_MX (ID, NB, XH, YPBM, SL) values ('R1', 1, 1, 'Y9', 5)");
    ASSERT_TRUE(post(true).ok);
    EXPECT_EQ(kept, QStringList{"采购订货单R1已存在，未自动生成"});
    EXPECT_EQ(header("DHD_ZB", "SH, DWBM, BZ"), "F,G7,手工");
    EXPECT_EQ(numbers("DHD_MX", "YPBM, SL"), "Y9/5");
    EXPECT_EQ(count("select count(*) from SHD_ZB where ID_RKD='R1'"), 1);

    // The hand-made order has the very number being unapproved, so removal by number alone would
    // delete it here.
    ASSERT_TRUE(post(false).ok);
    EXPECT_TRUE(kept.isEmpty()) << "unapproval reports nothing";
    EXPECT_EQ(header("DHD_ZB", "SH, DWBM, BZ"), "F,G7,手工");
    EXPECT_EQ(numbers("DHD_MX", "YPBM, SL"), "Y9/5");
    EXPECT_EQ(count("select count(*) from SHD_ZB"), 0);

    // Lines of the number without any header belong to no document: the back-fill replaces them.
    db::exec(conn(), "insert into SHD_MX (ID, NB, XH, YPBM, SL) values ('R1', 9, 9, 'Y9', 5)");
    ASSERT_TRUE(post(true).ok);
    EXPECT_EQ(count("select count(*) from SHD_MX where ID='R1' and YPBM='Y9'"), 0);
    // The stray line has NB 9, clear of the generated 1 to 3. If it survived, the count would be 4
    // against the stock-in's 3.
    EXPECT_EQ(count("select count(*) from SHD_MX where ID='R1'"), count("select count(*) from RKD_MX where ID='R1'"));
}

// Each kind only under its option; an invalid day count leaves the order out (an older generated
// order stays, nothing written), the rest goes on.
TEST_P(GspBackFillTest, OptionsChooseTheKinds)
{
    options.order = false;
    options.acceptance = false;
    ASSERT_TRUE(post(true).ok);
    // One digit per kind, order, receipt and acceptance: 0*100 + 1*10 + 0 = 10 means exactly one
    // receipt and nothing else.
    EXPECT_EQ(count("select count(*) from DHD_ZB") * 100 + count("select count(*) from SHD_ZB") * 10 +
                  count("select count(*) from YSD_ZB"),
              10);
    ASSERT_TRUE(post(false).ok);

    options = {true, false, true, 3};
    ASSERT_TRUE(post(true).ok);
    ASSERT_TRUE(post(false).ok) << "the invalid day count below is met at the next unapproval";
    ASSERT_TRUE(post(true).ok);
    // The order was written while the count was still 3. Clearing it now makes the unapproval meet
    // an order it generated itself but may no longer handle, and the posting must still succeed.
    options.orderDaysEarlier.reset();
    ASSERT_TRUE(post(false).ok);
    EXPECT_EQ(count("select count(*) from DHD_ZB where ID_RKD='R1'"), 1) << "the order step is skipped whole";
    EXPECT_EQ(count("select count(*) from YSD_ZB"), 0);
}

// A posting that fails after the back-fill wrote leaves none of it, and none of the approval.
TEST_P(GspBackFillTest, AFailedApprovalLeavesNoBackFilledRow)
{
    failAfter = true;
    EXPECT_FALSE(post(true).ok);
    EXPECT_EQ(prompter.texts().join('|'), "审核通过失败！原因：磁盘已满");
    for (const char* table : {"DHD_ZB", "DHD_MX", "SHD_ZB", "SHD_MX", "YSD_ZB", "YSD_MX"})
        EXPECT_EQ(count(QString("select count(*) from %1").arg(table)), 0) << table;
    // The stock-in's own flag is checked too, since the approval and the back-filled rows must
    // stand or fall together.
    EXPECT_EQ(db::scalar(conn(), "select SH from RKD_ZB where ID='R1'").toString(), "F");
}

// TEST_P bodies run only through an instantiation, so this line is what makes the tests above
// execute.
INSTANTIATE_BOTH_KINDS(GspBackFillTest);
