/*
 * Checks the document helpers against fixed inputs: prices, promotions, warehouses, trace codes,
 * SQL fragments, view-only windows, signing, resources and unzipping. The database cases share a
 * fixture that builds its tables for each test. Rows go in through conn(), the helper reads them
 * through the data module dm on the same database, and the test compares the return value, the
 * line map it may have changed and the prompts recorded by the prompter. The other cases use an
 * unconnected data module, plain Qt widgets or a temporary folder. Most tests are tables of cases
 * run in a loop, with the case printed on failure so that the row can be found.
 */
#include "catalogue/AccountSetBuilder.h"
#include "session/DMForm.h"
#include "docs/DocumentHelpers.h"
#include "Modal.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using testkit::ScriptedPrompter;

namespace {

// These texts are compared character for character with the recorded prompt, so a new wording has
// to be entered here as well. They differ in the state they name: approval, receipt or acceptance.
const QString kApproval = QStringLiteral("当前单据的审核状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！");
const QString kReceipt = QStringLiteral("当前单据的调入收货状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！");
const QString kAcceptance = QStringLiteral("当前单据的调入验收状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！");

// The catalogue's master-data tables and minimal document and stock tables with the columns the
// helpers read, on a fresh database of each kind, and a data module connected to it.
std::string show(const QVariantMap& record)
{
    // QVariantMap iterates in key order, so a header prints the same however its entries were
    // written: SH=F and ID=X1 give "ID=X1 SH=F".
    QStringList parts;
    for (auto it = record.cbegin(); it != record.cend(); ++it)
        parts << it.key() + "=" + it.value().toString();
    return parts.join(' ').toStdString();
}

// Database fixture. Catalogue tables come from the built-in definitions and the document and stock
// tables are written by hand, so a helper that starts to read a further document column needs that
// column added in prepare().
class DocHelpDb : public testkit::BothKinds {
protected:
    // Creates the tables first and connects dm last, so the data module finds the schema in place.
    // A failed catalogue build returns from here before dm is made.
    void prepare() override
    {
        AccountSetBuilder b(conn(), Catalogue::builtIn(), [](const QString&) { return false; });
        // Taken from the catalogue rather than typed here, so keys and column lengths are the real
        // ones. BookedTraceCodesFitTheTable depends on that for JG_JGDTB.
        ASSERT_TRUE(b.CreateTables({"BM_YP", "YP_PRICE", "YP_HWBH", "YP_YPDM", "BM_CK", "BM_BM", "BM_HYJB",
                                    "BM_YXFL", "JG_JGDTB"}));
        // PostgreSQL gets real timestamp and decimal types, the other kind TEXT and REAL. Dates
        // kept as TEXT compare as strings, which works because each is written as yyyy-MM-dd
        // hh:mm:ss, where text order is time order.
        const bool pg = database().kind() == db::Kind::PostgreSQL;
        const QString dt = pg ? "timestamp(0)" : "TEXT";
        const QString num = pg ? "numeric(12,2)" : "REAL";
        // QString::arg replaces each occurrence of the marker, so one argument gives all six price
        // columns their type.
        const QString prices = QString("YJ %1, YJ_HS %1, DJ %1, DJ_HS %1, ZK %1, RT %1").arg(num);
        // RKD and XSD share one layout, so the loop yields RKD_ZB, RKD_MX, XSD_ZB and XSD_MX.
        for (const char* kind : {"RKD", "XSD"}) {
            conn().execute(QString("CREATE TABLE %1_ZB (ID varchar(30) PRIMARY KEY, DWBM varchar(15), RQ %2, "
                                   "SH varchar(1), PZH varchar(30))")
                               .arg(kind, dt));
            conn().execute(QString("CREATE TABLE %1_MX (ID varchar(30), NB int, YPBM varchar(20), SL %2, %3)")
                               .arg(kind, num, prices));
        }
        // QR and YS exist in DBD_ZB but not in SHD_ZB or XSD_ZB. The cases for those two kinds
        // would therefore fail if BillStateChanged asked for the columns there.
        conn().execute("CREATE TABLE SHD_ZB (ID varchar(30) PRIMARY KEY, SH varchar(1), PZH varchar(30))");
        conn().execute("CREATE TABLE DBD_ZB (ID varchar(30) PRIMARY KEY, SH varchar(1), PZH varchar(30), "
                       "QR varchar(1), YS varchar(1))");
        conn().execute(QString("CREATE TABLE CXD_ZB (ID varchar(30) PRIMARY KEY, RQ %1, BMBM varchar(10), "
                               "SYBM varchar(4000), SSSJ1 %1, SSSJ2 %1, SH varchar(1))")
                           .arg(dt));
        conn().execute(QString("CREATE TABLE CXD_MX (ID varchar(30), NB int, YPBM varchar(20), LSJ %1, HYJ %1)").arg(num));
        conn().execute(QString("CREATE TABLE KC_KCDTB (BMBM varchar(10), CKBM varchar(10), YPBM varchar(20), "
                               "SCPH varchar(30), KYSL %1, HWBH varchar(15))")
                           .arg(num));
        // The path comes from dir, so that member has to exist before this line runs.
        dm = std::make_unique<TFormDM>(dir.path());
        dm->MainConnection.open(database().params());
        // Booked trace codes are expected to carry this name in CZY.
        dm->OperatorName = QStringLiteral("张三");
    }
    void TearDown() override
    {
        // dm goes first, so its connection is closed before the base class tears down. The reset
        // does nothing if prepare() stopped before making dm.
        dm.reset();
        BothKinds::TearDown();
    }
    void sql(const QString& statement, const SqlParams& params = {}) { db::exec(conn(), statement, params); }
    static QString daysAgo(int days)
    {
        // Counted back from the present because GetRecentSaleQty measures from the current date;
        // fixed dates would drop out of its range as time passes.
        return QDateTime::currentDateTime().addDays(-days).toString("yyyy-MM-dd hh:mm:ss");
    }

    // Declared before dm, so it is destroyed after it.
    QTemporaryDir dir;
    std::unique_ptr<TFormDM> dm;
    // Records the prompts a helper raises instead of waiting for a user. Tests clear it before
    // each case so that count() refers to that case alone.
    ScriptedPrompter prompter;
};

}  // namespace

// The header map stands for what an open window remembers and the row for what is stored now.
// Approval is compared first, then receipt, then acceptance, and the first difference gives the
// one message shown.
TEST_P(DocHelpDb, BillStateChangedReportsTheFirstDifference)
{
    // X2 differs from its header in PZH alone. X3 holds NULL where the header has an empty string,
    // and the two must count as equal.
    sql("INSERT INTO XSD_ZB (ID, SH, PZH) VALUES ('X1', 'T', ''), ('X2', 'F', 'PZ01'), ('X3', 'F', NULL)");
    sql("INSERT INTO SHD_ZB (ID, SH, PZH) VALUES ('S1', 'F', 'PZ9')");
    sql("INSERT INTO DBD_ZB (ID, SH, PZH, QR, YS) VALUES ('D1', 'T', '', 'T', 'F')");
    struct Case {
        const char* kind;
        QVariantMap header;
        bool changed;
        QString message;
    };
    // In the DBD case with SH=F, QR=F and YS=T all three states differ from D1, yet the approval
    // text is expected. S1 stores PZ9 against an empty header and still counts as unchanged, so
    // for SHD the PZH value is not compared. A missing row or a header without an ID also counts
    // as unchanged, and the lower-case header shows that field names match in either case.
    const Case cases[] = {
        {"XSD", {{"ID", "X1"}, {"SH", "F"}, {"PZH", ""}}, true, kApproval},
        {"XSD", {{"ID", "X2"}, {"SH", "F"}, {"PZH", ""}}, true, kApproval},
        {"XSD", {{"ID", "X3"}, {"SH", "F"}, {"PZH", ""}}, false, {}},
        {"XSD", {{"id", "X1"}, {"sh", "T"}, {"pzh", ""}}, false, {}},
        {"XSD", {{"ID", "gone"}, {"SH", "F"}, {"PZH", ""}}, false, {}},
        {"XSD", {{"SH", "F"}}, false, {}},
        {"SHD", {{"ID", "S1"}, {"SH", "F"}, {"PZH", ""}}, false, {}},
        {"SHD", {{"ID", "S1"}, {"SH", "T"}, {"PZH", "PZ9"}}, true, kApproval},
        {"DBD", {{"ID", "D1"}, {"SH", "T"}, {"PZH", ""}, {"QR", "F"}, {"YS", "F"}}, true, kReceipt},
        {"DBD", {{"ID", "D1"}, {"SH", "T"}, {"PZH", ""}, {"QR", "T"}, {"YS", "T"}}, true, kAcceptance},
        {"DBD", {{"ID", "D1"}, {"SH", "F"}, {"PZH", ""}, {"QR", "F"}, {"YS", "T"}}, true, kApproval},
        {"DBD", {{"ID", "D1"}, {"SH", "T"}, {"PZH", ""}, {"QR", "T"}, {"YS", "F"}}, false, {}},
    };
    // Passed as the owner of the prompt, which the hadOwner check below confirms.
    QWidget owner;
    for (const Case& c : cases) {
        prompter.clear();
        EXPECT_EQ(BillStateChanged(*dm, &owner, c.header, c.kind), c.changed) << c.kind << " " << show(c.header);
        if (c.message.isEmpty()) {
            EXPECT_EQ(prompter.count(), 0) << c.kind << " " << show(c.header);
        } else {
            // Fatal, because last() needs a recorded prompt.
            ASSERT_EQ(prompter.count(), 1) << c.kind << " " << show(c.header);
            EXPECT_EQ(prompter.last().text, c.message);
            EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
            EXPECT_EQ(prompter.last().flags, 0x30u);
            EXPECT_TRUE(prompter.last().hadOwner);
        }
    }
    prompter.clear();
    // The kind selects the table, so text that is not a document kind has to raise DbError. The
    // count checked below shows that no prompt was raised on the way.
    EXPECT_THROW(BillStateChanged(*dm, &owner, {{"ID", "X1"}}, "XSD_ZB WHERE 1=1 --"), db::DbError);
    EXPECT_THROW(BillStateChanged(*dm, &owner, {{"ID", "X1"}}, "BM_YG"), db::DbError);
    EXPECT_EQ(prompter.count(), 0);
}

// The rows the window collects are what JG_JGDTB takes: its key accepts them and the UID fits.
TEST_P(DocHelpDb, BookedTraceCodesFitTheTable)
{
    // One line has an empty UID and the other has no UID entry; both must be given one. The line
    // number 12345678 makes a long UID: eight digits plus nine for the time are 17.
    QList<QVariantMap> lines{{{"NB", 3}, {"YPBM", "Y1"}, {"SCPH", "B1"}, {"RKPH", "R1"}, {"UID", ""}},
                             {{"NB", 12345678}, {"YPBM", "Y2"}, {"SCPH", "B2"}}};
    QList<QVariantMap> codes;
    ASSERT_TRUE(AddTraceCodeRow(*dm, lines[0], codes, "XSD", "2405060001", "01", QString(20, u'8'), "2"));
    ASSERT_TRUE(AddTraceCodeRow(*dm, lines[0], codes, "XSD", "2405060001", "01", QString(20, u'9'), "2"));
    // The same code as the first call but on another line, which the table's key must accept.
    ASSERT_TRUE(AddTraceCodeRow(*dm, lines[1], codes, "XSD", "2405060001", "01", QString(20, u'8'), "2"));
    for (const QVariantMap& row : codes) {
        // Columns and placeholders are built in one pass over the row, so they stay in the same
        // order. A key in the row that is no column of JG_JGDTB makes the insert fail, which is
        // part of the check.
        QStringList columns, holders;
        SqlParams params;
        for (auto it = row.cbegin(); it != row.cend(); ++it) {
            columns << it.key();
            holders << ":" + it.key();
            params << qMakePair(it.key(), it.value());
        }
        sql("INSERT INTO JG_JGDTB (" + columns.join(',') + ") VALUES (" + holders.join(',') + ")", params);
    }
    db::Query q(conn(), "SELECT UID, NB, ZT, SH, CZY, Upload, YPBM, RKPH, SJ FROM JG_JGDTB ORDER BY NB");
    q.exec();
    QStringList uids;
    int nb = 0;
    while (q.next()) {
        // The counter rises inside the check, so the stored numbers have to be 1, 2, 3 without a
        // gap.
        EXPECT_EQ(q.value(1).toInt(), ++nb);
        EXPECT_EQ(q.value(2).toInt(), 2);
        EXPECT_EQ(q.value(3).toString(), "F");
        EXPECT_EQ(q.value(4).toString(), QStringLiteral("张三"));
        EXPECT_EQ(q.value(5).toInt(), 0);
        EXPECT_TRUE(db::toDateTime(q.value(8)).isValid());
        uids << q.value(0).toString();
    }
    ASSERT_EQ(uids.size(), 3);
    // Codes booked on the same line share its UID. That UID was also written back into the line
    // map, as the last check of this test shows.
    EXPECT_EQ(uids[0], uids[1]);
    EXPECT_EQ(uids[2].size(), 17) << "an eight-digit line number still fits the 20 characters";
    EXPECT_EQ(uids[0], lines[0]["UID"].toString());
}

TEST_P(DocHelpDb, LastPurchaseAndSalePrices)
{
    // For S1 the unapproved R2 is newer than the approved R1. R3 is newer still but belongs to S2,
    // so its prices of 1 would reveal a missing partner filter.
    sql("INSERT INTO RKD_ZB (ID, DWBM, RQ, SH) VALUES ('R1', 'S1', '2024-05-01 09:00:00', 'T'), "
        "('R2', 'S1', '2024-05-03 09:00:00', 'F'), ('R3', 'S2', '2024-05-09 09:00:00', 'T')");
    sql("INSERT INTO RKD_MX (ID, NB, YPBM, YJ, YJ_HS, DJ, DJ_HS, ZK, RT) VALUES "
        "('R1', 1, 'Y1', 10, 11.3, 9, 10.17, 90, 13), ('R2', 1, 'Y1', 12, 13.56, 10.8, 12.2, 90, 13), "
        "('R3', 1, 'Y1', 1, 1, 1, 1, 100, 0)");
    const QVariantMap header{{"DWBM", "S1"}};

    // Names the column whose value is returned. The other price columns are copied into the line
    // whichever one is chosen, so DJ_HS returns 12.2 while YJ becomes 12.
    dm->Settings.JJ_GZFS = "DJ_HS";
    // The lower-case key must be found and overwritten, 5 becoming 12, without a second entry YJ
    // appearing beside it.
    QVariantMap line{{"YPBM", "Y1"}, {"yj", 5.0}};
    EXPECT_DOUBLE_EQ(LoadLastPurchasePrice(*dm, header, line), 12.2) << "the newest stock-in, approved or not";
    EXPECT_DOUBLE_EQ(line["yj"].toDouble(), 12) << "written into the line's own field";
    EXPECT_FALSE(line.contains("YJ"));
    EXPECT_DOUBLE_EQ(line["YJ_HS"].toDouble(), 13.56);
    EXPECT_DOUBLE_EQ(line["DJ"].toDouble(), 10.8);
    EXPECT_DOUBLE_EQ(line["ZK"].toDouble(), 90);
    EXPECT_DOUBLE_EQ(line["RT"].toDouble(), 13);

    dm->Settings.JJ_GZFS = "";
    EXPECT_DOUBLE_EQ(LoadLastPurchasePrice(*dm, header, line), 10.8) << "no basis reads as DJ";

    // Y2 was not bought from S1, so the result is 0 and the line keeps its own DJ of 3 instead of
    // being cleared.
    QVariantMap none{{"YPBM", "Y2"}, {"DJ", 3.0}};
    EXPECT_DOUBLE_EQ(LoadLastPurchasePrice(*dm, header, none), 0);
    EXPECT_EQ(none, (QVariantMap{{"YPBM", "Y2"}, {"DJ", 3.0}}));

    // The setting is used as a column name, so anything but a price column has to raise DbError,
    // even for a medicine with no purchases.
    dm->Settings.JJ_GZFS = "DJ FROM BM_YG --";
    EXPECT_THROW(LoadLastPurchasePrice(*dm, header, none), db::DbError);

    // Both notes are approved and belong to C1. X1 has the later date, so its prices are the
    // expected ones.
    sql("INSERT INTO XSD_ZB (ID, DWBM, RQ, SH) VALUES ('X1', 'C1', '2024-05-02 09:00:00', 'T'), "
        "('X2', 'C1', '2024-04-02 09:00:00', 'T')");
    sql("INSERT INTO XSD_MX (ID, NB, YPBM, SL, YJ, YJ_HS, DJ, DJ_HS, ZK, RT) VALUES "
        "('X1', 1, 'Y1', 1, 20, 22.6, 19, 21.47, 95, 13), ('X2', 1, 'Y1', 1, 18, 20.34, 18, 20.34, 100, 13)");
    // Written in lower case to show that the setting is matched in either case; it picks YJ_HS of
    // X1, 22.6.
    dm->Settings.SJ_GZFS = "yj_hs";
    QVariantMap sale{{"YPBM", "Y1"}};
    EXPECT_DOUBLE_EQ(LoadLastSalePrice(*dm, {{"DWBM", "C1"}}, sale), 22.6);
    EXPECT_DOUBLE_EQ(sale["DJ_HS"].toDouble(), 21.47);
    // S1 has stock-in notes but no sales, so 0 shows that sale prices are not taken from the
    // purchase tables.
    EXPECT_DOUBLE_EQ(LoadLastSalePrice(*dm, {{"DWBM", "S1"}}, sale), 0);
}

TEST_P(DocHelpDb, DrugDepartmentAndMemberPrices)
{
    sql("INSERT INTO BM_YP (BM, JJ, PFJ, LSJ, HYJ) VALUES ('Y1', 9, 15, 20, 18), ('Y2', 0, 0, 30, 0)");
    // Department 01 has its own LSJ of 19 against the general 20. Its PFJ is NULL, which must read
    // as no department price rather than as 0.
    sql("INSERT INTO YP_PRICE (BMBM, YPBM, LSJ, PFJ) VALUES ('01', 'Y1', 19, NULL)");
    EXPECT_DOUBLE_EQ(GetDrugFieldValue(*dm, "JJ", "Y1"), 9);
    EXPECT_DOUBLE_EQ(GetDrugFieldValue(*dm, "lsj", "Y1"), 20);
    EXPECT_DOUBLE_EQ(GetDrugFieldValue(*dm, "LSJ", "nothing"), 0);
    // MC and MM are refused along with the malformed texts, so being a single word is not enough
    // to pass.
    for (const char* bad : {"MC", "MM", "LSJ, MC", "LSJ FROM BM_YG --", ""})
        EXPECT_THROW(GetDrugFieldValue(*dm, bad, "Y1"), db::DbError) << bad;

    struct Case {
        const char* dept;
        const char* drug;
        const char* field;
        double fallback;
        double expected;
    };
    // The department's own price comes first, then a fallback above zero, then the medicine's
    // general price. For 01 and Y1 the LSJ is 19 even with a fallback of 12.5; for 02 it is 12.5,
    // or 20 when the fallback is 0. The NULL PFJ of 01 gives 14 or 15 in the same way. A fallback
    // of -1 is not returned: the unknown Y9 gives 0.
    const Case cases[] = {
        {"01", "Y1", "LSJ", 0, 19},     {"01", "Y1", "LSJ", 12.5, 19},  {"02", "Y1", "LSJ", 0, 20},
        {"02", "Y1", "LSJ", 12.5, 12.5}, {"01", "Y1", "PFJ", 0, 15},    {"01", "Y1", "PFJ", 14, 14},
        {"02", "Y9", "LSJ", 0, 0},       {"02", "Y9", "LSJ", -1, 0},    {"01", "Y1", "hyj", 0, 18},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GetDeptPrice(*dm, c.dept, c.drug, c.field, c.fallback), c.expected)
            << c.dept << " " << c.drug << " " << c.field << " " << c.fallback;
    // GetDrugFieldValue accepts JJ above, so the two helpers allow different sets of columns.
    EXPECT_THROW(GetDeptPrice(*dm, "01", "Y1", "JJ", 0), db::DbError) << "no department price column";
    EXPECT_THROW(GetDeptPrice(*dm, "01", "Y1", "LSJ FROM BM_YG --", 0), db::DbError);

    sql("INSERT INTO BM_HYJB (BM, MC, full_discount) VALUES ('01', 'gold', 95)");
    EXPECT_DOUBLE_EQ(GetMemberFullDiscount(*dm, "01"), 95);
    // An unknown level gives 0 instead of an error.
    EXPECT_DOUBLE_EQ(GetMemberFullDiscount(*dm, "02"), 0);
}

TEST_P(DocHelpDb, PromotionPriceOfTheNewestApprovedPromotion)
{
    // C2 applies to each department through its % and C4 reaches 03 and 05 through its SYBM list.
    // C3 has the latest document date, so it would win if approval were ignored.
    sql("INSERT INTO CXD_ZB (ID, RQ, BMBM, SYBM, SSSJ1, SSSJ2, SH) VALUES "
        "('C1', '2024-04-01 00:00:00', '01', '', '2024-05-01 00:00:00', '2024-05-31 00:00:00', 'T'), "
        "('C2', '2024-04-10 00:00:00', '%', '', '2024-05-10 00:00:00', '2024-05-31 00:00:00', 'T'), "
        "('C3', '2024-04-20 00:00:00', '01', '', '2024-05-01 00:00:00', '2024-05-31 00:00:00', 'F'), "
        "('C4', '2024-04-05 00:00:00', '09', '03,05', '2024-05-01 00:00:00', '2024-06-15 00:00:00', 'T'), "
        "('C5', '2024-04-02 00:00:00', '0201', NULL, '2024-05-01 00:00:00', '2024-05-31 00:00:00', 'T')");
    // C2 has no HYJ. The newest promotion is chosen before its column is read, so on 20 May HYJ
    // gives 0 and not the 7.5 of the older C1.
    sql("INSERT INTO CXD_MX (ID, NB, YPBM, LSJ, HYJ) VALUES ('C1', 1, 'Y1', 8, 7.5), ('C2', 1, 'Y1', 7, NULL), "
        "('C3', 1, 'Y1', 1, 1), ('C4', 1, 'Y1', 6, 6), ('C5', 1, 'Y2', 25, 24)");
    struct Case {
        const char* dept;
        const char* drug;
        const char* field;
        QDate date;
        double expected;
    };
    // On 9 May C2 has not started, so C1 gives 8 for department 01. On 31 May both run and C2,
    // dated 10 April against 1 April, gives 7; the last day counts although its end time is stored
    // as midnight. For 05 on 20 May C2 beats C4, dated 5 April, and on 10 June C4 alone still runs
    // and gives 6.
    const Case cases[] = {
        {"01", "Y1", "LSJ", {2024, 5, 31}, 7},  // last day; the later document date wins
        {"01", "Y1", "LSJ", {2024, 5, 1}, 8},   // first day; the newer one is not approved
        {"01", "Y1", "LSJ", {2024, 5, 9}, 8},
        {"01", "Y1", "LSJ", {2024, 4, 30}, 0},
        {"01", "Y1", "LSJ", {2024, 6, 1}, 0},
        {"05", "Y1", "LSJ", {2024, 6, 10}, 6},  // listed among the departments
        {"05", "Y1", "LSJ", {2024, 5, 20}, 7},
        {"07", "Y1", "LSJ", {2024, 6, 10}, 0},
        {"02", "Y2", "LSJ", {2024, 5, 15}, 25},  // the promotion's department begins with the code
        {"01", "Y1", "HYJ", {2024, 5, 9}, 7.5},
        {"01", "Y1", "HYJ", {2024, 5, 20}, 0},  // the newest line has no value in that column
        {"01", "Y2", "LSJ", {2024, 5, 9}, 0},
        {"0_", "Y2", "LSJ", {2024, 5, 15}, 0},  // "_" in a code is no wildcard (0201 does not begin with it)
        {"0_", "Y1", "LSJ", {2024, 6, 10}, 0},  // nor among the listed departments (03,05)
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GetPromotionPrice(*dm, c.dept, c.drug, c.field, c.date), c.expected)
            << c.dept << " " << c.drug << " " << c.field << " " << c.date.toString().toStdString();
    // ID exists in the table but is no price column, so it has to be refused.
    EXPECT_THROW(GetPromotionPrice(*dm, "01", "Y1", "ID", {2024, 5, 9}), db::DbError);
}

// Sums the quantity of one medicine on a partner's approved notes within a number of days, which
// arrives as text.
TEST_P(DocHelpDb, RecentSaleQuantityCountsApprovedNotesOfThePartner)
{
    // X4 is not approved and X5 belongs to another partner. With X3 they lie outside the 30-day
    // sum, each for a different reason.
    sql("INSERT INTO XSD_ZB (ID, DWBM, RQ, SH) VALUES ('X1', 'C1', :d5, 'T'), ('X2', 'C1', :d29, 'T'), "
        "('X3', 'C1', :d31, 'T'), ('X4', 'C1', :d1, 'F'), ('X5', 'C2', :d2, 'T')",
        {{"d5", daysAgo(5)}, {"d29", daysAgo(29)}, {"d31", daysAgo(31)}, {"d1", daysAgo(1)}, {"d2", daysAgo(2)}});
    // The quantities are chosen so that a wrong total tells which row slipped in: for 30 days 2 +
    // 3 = 5, and 40 days add the 10 of X3 for 15.
    sql("INSERT INTO XSD_MX (ID, NB, YPBM, SL) VALUES ('X1', 1, 'Y1', 2), ('X1', 2, 'Y2', 7), ('X2', 1, 'Y1', 3), "
        "('X3', 1, 'Y1', 10), ('X4', 1, 'Y1', 100), ('X5', 1, 'Y1', 50)");
    // An empty text gives the same result as 30, and blanks around the number are accepted. With 6
    // days X1 counts, while with 5 it no longer does, having been booked five days before the
    // call.
    const std::pair<const char*, double> cases[] = {
        {"", 5}, {"30", 5}, {" 40 ", 15}, {"6", 2}, {"5", 0}, {"0", 0},
    };
    for (const auto& [days, expected] : cases)
        EXPECT_DOUBLE_EQ(GetRecentSaleQty(*dm, "C1", "Y1", days), expected) << days;
    EXPECT_DOUBLE_EQ(GetRecentSaleQty(*dm, "C3", "Y1", ""), 0);
    // Text that is no whole number raises DbError instead of being read as 0 days, which would
    // look like a partner without sales.
    for (const char* bad : {"abc", "30 or 1=1", "7.5"})
        EXPECT_THROW(GetRecentSaleQty(*dm, "C1", "Y1", bad), db::DbError) << bad;
}

TEST_P(DocHelpDb, StockDepartmentsAndDefaultWarehouses)
{
    // A 门店 keeps its own stock and resolves to itself, while a 科室 resolves to the department in
    // its FL.
    sql("INSERT INTO BM_BM (BM, MC, LX, FL) VALUES ('01', 'shop', :shop, ''), ('0101', 'clinic', :clinic, '01')",
        {{"shop", QStringLiteral("门店")}, {"clinic", QStringLiteral("科室")}});
    // An unknown code is emptied, not left as it was.
    const std::pair<const char*, const char*> lookups[] = {{"0101", "01"}, {"01", "01"}, {"99", ""}, {"", ""}};
    for (const auto& [code, expected] : lookups) {
        QString dept = code;
        ResolveStockDepartment(*dm, dept);
        EXPECT_EQ(dept, expected) << code;
    }
    // When a department record is passed, its fields decide and the code in dept is not looked up:
    // x exists nowhere, yet the result is 02.
    QString dept = "x";
    const QVariantMap section{{"bm", "0202"}, {"fl", "02"}, {"lx", QStringLiteral("科室")}};
    ResolveStockDepartment(*dm, dept, &section);
    EXPECT_EQ(dept, "02");
    // FL is filled here too but the result is the shop's own code 03, so LX decides and not the
    // presence of FL.
    const QVariantMap shop{{"BM", "03"}, {"FL", "02"}, {"LX", QStringLiteral("门店")}};
    ResolveStockDepartment(*dm, dept, &shop);
    EXPECT_EQ(dept, "03");

    sql("INSERT INTO BM_CK (BM, MC, BMBM, CCTJ, QY_FLAG) VALUES ('W1', 'one', 'D1', :normal, 'T'), "
        "('W2', 'two', 'D1', :cool, 'T'), ('W3', 'three', 'D2', :normal, 'T'), ('W4', 'four', 'D2', :normal, 'F'), "
        "('W5', 'five', 'D4', '', 'F')",
        {{"normal", QStringLiteral("常温")}, {"cool", QStringLiteral("阴凉")}});
    struct Case {
        const char* dept;
        QString condition;
        QString code;
        QString name;
    };
    // A warehouse is returned when exactly one enabled one fits. D3 has none, so its code is D3
    // followed by 01 with the default name, but that stand-by is not offered when a storage
    // condition is asked for. D2 has two warehouses of which one is enabled, so W3 is clear.
    const Case cases[] = {
        {"D1", "", "", ""},  // two enabled: the user chooses
        {"D1", QStringLiteral("常温"), "W1", "one"},
        {"D2", "", "W3", "three"},
        {"D2", QStringLiteral("阴凉"), "", ""},
        {"D3", "", "D301", QStringLiteral("默认仓库")},
        {"D3", QStringLiteral("常温"), "", ""},
        {"D4", "", "D401", QStringLiteral("默认仓库")},  // a disabled warehouse does not count
    };
    for (const Case& c : cases) {
        // Filled beforehand so that the empty results prove that both outputs are overwritten and
        // not just left alone.
        QString code = "old", name = "old";
        GetDefaultWarehouse(*dm, code, name, c.dept, c.condition);
        EXPECT_EQ(code, c.code) << c.dept << " " << c.condition.toStdString();
        EXPECT_EQ(name, c.name) << c.dept << " " << c.condition.toStdString();
    }
}

TEST_P(DocHelpDb, ShelfLocationsAndLineWarehouses)
{
    // The medicine's general location, used when nothing closer is found. Y3 has neither location
    // nor storage condition.
    sql("INSERT INTO BM_YP (BM, HWBH, CCTJ) VALUES ('Y1', 'A-01', :normal), ('Y2', 'A-02', :cool), ('Y3', NULL, NULL)",
        {{"normal", QStringLiteral("常温")}, {"cool", QStringLiteral("阴凉")}});
    // B0 lies at K-0 with a quantity of zero and B2 has stock but an empty location. Neither may
    // supply a location.
    sql("INSERT INTO KC_KCDTB (BMBM, CKBM, YPBM, SCPH, KYSL, HWBH) VALUES ('D2', 'W3', 'Y1', 'B1', 5, 'K-1'), "
        "('D2', 'W3', 'Y1', 'B0', 0, 'K-0'), ('D2', 'W3', 'Y2', 'B2', 4, '')");
    sql("INSERT INTO YP_HWBH (BMBM, CKBM, YPBM, HWBH) VALUES ('D2', 'W3', 'Y1', 'H-1')");
    struct Case {
        const char* warehouse;
        const char* drug;
        const char* batch;
        int mode;
        const char* expected;
    };
    // Mode 1 takes the location of the batch in stock, then the one set in YP_HWBH, then the
    // current one. Mode 2 leaves out the stock, so Y1 with B1 gives H-1 instead of K-1. Mode 3
    // ends with the medicine's general location instead of the current one: Y2 gives A-02 where
    // mode 1 gives cur, and the unknown Y9 gives an empty text. Without a warehouse the first two
    // steps find nothing.
    const Case cases[] = {
        {"W3", "Y1", "B1", 1, "K-1"},  {"W3", "Y1", "B1", 3, "K-1"}, {"W3", "Y1", "B1", 2, "H-1"},
        {"W3", "Y1", "B0", 1, "H-1"},  {"W3", "Y1", "", 1, "H-1"},   {"W3", "Y2", "B2", 1, "cur"},
        {"W3", "Y2", "B2", 2, "cur"},  {"W3", "Y2", "B2", 3, "A-02"}, {"", "Y1", "B1", 1, "cur"},
        {"", "Y1", "B1", 3, "A-01"},   {"W3", "Y9", "", 3, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetStockLocation(*dm, "D2", c.warehouse, c.drug, c.batch, "cur", c.mode), c.expected)
            << c.warehouse << " " << c.drug << " " << c.batch << " " << c.mode;

    sql("INSERT INTO BM_CK (BM, MC, BMBM, CCTJ, QY_FLAG) VALUES ('W1', 'one', 'D1', :normal, 'T'), "
        "('W2', 'two', 'D1', :cool, 'T')",
        {{"normal", QStringLiteral("常温")}, {"cool", QStringLiteral("阴凉")}});
    // The second line has no medicine and must come back unchanged. The fourth carries an old
    // location, to show that it is replaced even when nothing is found.
    const QList<QVariantMap> lines{{{"NB", 1}, {"YPBM", "Y1"}, {"SCPH", "B1"}},
                                   {{"NB", 2}, {"YPBM", ""}, {"CKBM", "keep"}},
                                   {{"NB", 3}, {"YPBM", "Y2"}},
                                   {{"NB", 4}, {"YPBM", "Y3"}, {"HWBH", "old"}}};
    // The list is const, so reading a missing key gives an empty value and does not add the key to
    // the line.
    auto at = [](const QList<QVariantMap>& l, int i) {
        return QStringList{l[i]["CKBM"].toString(), l[i]["CKMC"].toString(), l[i]["HWBH"].toString()};
    };

    // Each medicine's own warehouse by its storage condition, its general location kept.
    QList<QVariantMap> own = lines;
    // No warehouse is given, so each is chosen by the medicine's storage condition: Y1 goes to W1
    // and Y2 to W2. Y3 has no condition, so both warehouses of D1 fit and none is taken.
    FillLinesWarehouse(*dm, own, "D1", "", "");
    EXPECT_EQ(at(own, 0), (QStringList{"W1", "one", "A-01"}));
    EXPECT_EQ(own[1], lines[1]) << "a line without medicine is left alone";
    EXPECT_EQ(at(own, 2), (QStringList{"W2", "two", "A-02"}));
    EXPECT_EQ(at(own, 3), (QStringList{"", "", ""})) << "two warehouses fit: all three emptied";

    // The given warehouse; the location where the batch lies, else the medicine's.
    QList<QVariantMap> given = lines;
    // W3 has no row in BM_CK in this test, so the code and name in the lines come from the
    // arguments.
    FillLinesWarehouse(*dm, given, "D2", "W3", "three");
    EXPECT_EQ(at(given, 0), (QStringList{"W3", "three", "K-1"}));
    EXPECT_EQ(at(given, 2), (QStringList{"W3", "three", "A-02"}));
    // No table holds a location for Y3, so the old one is emptied too.
    EXPECT_EQ(at(given, 3), (QStringList{"W3", "three", ""}));
}

TEST_P(DocHelpDb, SqlFragmentsAndStatementsThatCatchTheirErrors)
{
    // The expression has to run on both database kinds. The two minutes allow for a slow run or
    // slightly different clocks, but not for a time given in another zone.
    const QVariant now = db::scalar(dm->MainConnection, "SELECT " + SqlNowFunction(*dm));
    EXPECT_LT(qAbs(db::toDateTime(now).secsTo(QDateTime::currentDateTime())), 120) << now.toString().toStdString();

    // One row on each side of both limits, a second apart, so a range that ends at midnight of the
    // last day would lose c.
    sql("INSERT INTO XSD_ZB (ID, RQ) VALUES ('a', '2024-04-30 23:59:59'), ('b', '2024-05-01 00:00:00'), "
        "('c', '2024-05-31 23:59:59'), ('d', '2024-06-01 00:00:00')");
    // The fragment holds placeholders and bindTo supplies their values, so it has to be called
    // before exec().
    const SqlFilter range = SqlDateRange({2024, 5, 1}, {2024, 5, 31});
    db::Query q(dm->MainConnection, "SELECT ID FROM XSD_ZB WHERE RQ BETWEEN " + range.sql + " ORDER BY ID");
    range.bindTo(q);
    q.exec();
    QStringList ids;
    while (q.next())
        ids << q.value(0).toString();
    EXPECT_EQ(ids, (QStringList{"b", "c"}));

    // Preset to show that success does not touch the text. A caller therefore has to look at the
    // return value or clear the text first.
    QString error = "kept";
    EXPECT_TRUE(ExecSqlDirect(*dm, "UPDATE XSD_ZB SET SH=:sh WHERE ID=:id", error, {{"sh", "T"}, {"id", "a"}}));
    EXPECT_EQ(error, "kept") << "left alone on success";
    EXPECT_EQ(db::scalar(conn(), "SELECT SH FROM XSD_ZB WHERE ID='a'").toString(), "T");
    error.clear();
    // Both helpers turn a database exception into false plus a message, so these calls must not
    // throw.
    EXPECT_FALSE(ExecSqlDirect(*dm, "UPDATE NO_SUCH_TABLE SET SH='T'", error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    // ID is the primary key and the row a is already there. This variant takes a connection
    // instead of the data module.
    EXPECT_FALSE(ExecSqlCatch(conn(), "INSERT INTO XSD_ZB (ID) VALUES ('a')", error)) << "duplicate key";
    EXPECT_FALSE(error.isEmpty());
}

TEST_P(DocHelpDb, CodeLookupsAndClassLists)
{
    // Y2 has an empty PZWH, so a lookup with an empty number would find it. The text "a,b,,d"
    // below checks that this does not happen.
    sql("INSERT INTO BM_YP (BM, PZWH) VALUES ('Y1', :pz), ('Y2', '')", {{"pz", QStringLiteral("国药准字H1")}});
    sql("INSERT INTO YP_YPDM (YPTM, YPBM) VALUES ('690123', 'Y1')");
    EXPECT_EQ(GetDrugCodeByBarcode(*dm, "690123"), "Y1");
    EXPECT_EQ(GetDrugCodeByBarcode(*dm, "690124"), "");
    EXPECT_EQ(GetDrugCodeByBarcode(*dm, ""), "");

    // The third of at least four items is the approval number. Commas, full-width commas and
    // hyphens separate the items, and blanks and quotes around them are dropped. With three items
    // the result is empty even though the third one matches.
    const std::pair<QString, QString> texts[] = {
        {QStringLiteral("a,b,国药准字H1,d"), "Y1"},
        {QStringLiteral("a-b-国药准字H1-d"), "Y1"},
        {QStringLiteral("a，b，\"国药准字H1\"，d"), "Y1"},
        {QStringLiteral(" a, b,  \"国药准字H1\" ,d,e"), "Y1"},
        {QStringLiteral("a,b,国药准字H1"), ""},
        {QStringLiteral("a,b,国药准字H2,d"), ""},
        {QStringLiteral("a,b,,d"), ""},  // an empty approval number matches nothing
    };
    for (const auto& [text, expected] : texts)
        EXPECT_EQ(GetDrugCodeByCodeText(*dm, text), expected) << text.toStdString();

    // The first value has blanks to trim. The second is a list of two items, the latter quoted
    // because it contains a comma.
    sql("INSERT INTO BM_BM (BM, DWBH) VALUES ('01', ' cloud-01 '), ('02', 'c2,\"w,2\"'), ('03', NULL)");
    // The index counts from 0 and selects an item of the list. An index outside the list, such as
    // 5 or -1, gives the first item, so the single code of 01 is returned for 1 as well as for 0.
    const std::tuple<const char*, int, const char*> external[] = {
        {"01", 1, "cloud-01"}, {"01", 0, "cloud-01"}, {"02", 1, "w,2"}, {"02", 0, "c2"},
        {"02", 5, "c2"},       {"02", -1, "c2"},      {"03", 0, ""},    {"99", 1, ""},
    };
    for (const auto& [deptCode, index, expected] : external)
        EXPECT_EQ(GetDeptExternalCode(*dm, deptCode, index), expected) << deptCode << " " << index;

    // Inserted out of order and with 03 disabled: the lists must follow BM and leave 03 out.
    sql("INSERT INTO BM_YXFL (BM, MC, QY_FLAG) VALUES ('02', :b, 'T'), ('01', :a, 'T'), ('03', :c, 'F')",
        {{"a", QStringLiteral("甲")}, {"b", QStringLiteral("乙")}, {"c", QStringLiteral("丙")}});
    QComboBox combo;
    // An entry from an earlier fill, which must be gone after the next one.
    combo.addItem("stale");
    auto items = [&combo] {
        QStringList l;
        for (int i = 0; i < combo.count(); ++i)
            l << combo.itemText(i);
        return l;
    };
    // The caption selects the class table, here BM_YXFL. The edit list opens with 待定 and the
    // filter list with 全部, and both leave the first entry selected.
    FillClassComboForEdit(*dm, &combo, QStringLiteral("药品营销分类"));
    EXPECT_EQ(items(), (QStringList{QStringLiteral("待定"), QStringLiteral("甲"), QStringLiteral("乙")}));
    EXPECT_EQ(combo.currentIndex(), 0);
    FillClassComboForFilter(*dm, &combo, QStringLiteral("药品营销分类"));
    EXPECT_EQ(items(), (QStringList{QStringLiteral("全部"), QStringLiteral("甲"), QStringLiteral("乙")}));
    EXPECT_THROW(FillClassComboForEdit(*dm, &combo, "BM_YG"), db::DbError);
    // The list was already reset when the unknown caption raised its error, so a caller that
    // catches it is left with the first entry alone.
    EXPECT_EQ(items(), (QStringList{QStringLiteral("待定")}));

    // This helper adds no opening entry and shows what the query returns, so the disabled 丙
    // appears. The query has to be executed beforehand.
    db::Query names(dm->MainConnection, "SELECT MC FROM BM_YXFL ORDER BY BM");
    names.exec();
    FillComboWithNames(names, &combo);
    EXPECT_EQ(items(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
    // The overload for records finds the name under mc as well as MC, and replaces the earlier
    // entries.
    FillComboWithNames(QList<QVariantMap>{{{"mc", "x"}}, {{"MC", "y"}}}, &combo);
    EXPECT_EQ(items(), (QStringList{"x", "y"}));
}

// Runs the TEST_P cases above on each database kind.
INSTANTIATE_BOTH_KINDS(DocHelpDb);

// ---- Without a database ----

namespace {

// Its data module is not connected, so a helper that tries to read raises DbError. A test that
// passes here also shows that the helper got by without the database.
class DocHelp : public ::testing::Test {
protected:
    DocHelp() { dm.OperatorName = QStringLiteral("李四"); }
    QTemporaryDir dir;
    // Initialised from dir, which therefore has to stay declared before it.
    TFormDM dm{dir.path()};
};

}  // namespace

TEST_F(DocHelp, TraceLineUidIsTheLineNumberAndTheTime)
{
    // The line number is followed by hours, minutes, seconds and milliseconds at fixed widths: 3,
    // 09, 05, 07, 042. The last nine digits are thus the time, however long the line number is.
    EXPECT_EQ(TraceLineUID(3, QTime(9, 5, 7, 42)), "3090507042");
    EXPECT_EQ(TraceLineUID(12, QTime(23, 59, 59, 999)), "12235959999");
    EXPECT_EQ(TraceLineUID(1, QTime(0, 0, 0, 5)), "1000000005");
}

TEST_F(DocHelp, TraceCodesBookedAndRemovedByLine)
{
    // One line still needs a UID. The other has one already and uses lower-case keys, which must
    // be found without an upper-case twin being added.
    QVariantMap line3{{"NB", 3}, {"YPBM", "Y1"}, {"SCPH", "B1"}, {"RKPH", "R1"}, {"UID", ""}};
    QVariantMap line4{{"nb", 4}, {"ypbm", "Y2"}, {"uid", "4123"}};
    QList<QVariantMap> codes;
    EXPECT_FALSE(AddTraceCodeRow(dm, line3, codes, "RKD", "R1", "01", "", "1"));
    EXPECT_TRUE(codes.isEmpty());
    EXPECT_EQ(line3["UID"].toString(), "") << "an empty code leaves the line alone";

    // Taken before booking, as the reference for the time contained in the new UID.
    const QTime before = QTime::currentTime();
    ASSERT_TRUE(AddTraceCodeRow(dm, line3, codes, "RKD", "R1", "01", "C-1", "1"));
    ASSERT_TRUE(AddTraceCodeRow(dm, line3, codes, "RKD", "R1", "01", "C-2", "1"));
    ASSERT_TRUE(AddTraceCodeRow(dm, line4, codes, "RKD", "R1", "01", "C-3", "2"));
    const QString uid = line3["UID"].toString();
    ASSERT_EQ(uid.size(), 10);
    EXPECT_TRUE(uid.startsWith('3'));
    const QTime booked = QTime::fromString(uid.mid(1), "hhmmsszzz");
    EXPECT_TRUE(booked.isValid());
    EXPECT_LE(qAbs(before.msecsTo(booked)), 5000);
    EXPECT_EQ(line4["uid"].toString(), "4123") << "a line's UID never changes";
    EXPECT_FALSE(line4.contains("UID"));

    ASSERT_EQ(codes.size(), 3);
    EXPECT_EQ(codes[0]["UID"].toString(), uid);
    EXPECT_EQ(codes[1]["UID"].toString(), uid);
    EXPECT_EQ(codes[0]["NB"].toInt(), 1);
    EXPECT_EQ(codes[1]["NB"].toInt(), 2);
    const QVariantMap& c = codes[1];
    EXPECT_EQ(c["DJLX"].toString(), "RKD");
    EXPECT_EQ(c["DJID"].toString(), "R1");
    EXPECT_EQ(c["CODE"].toString(), "C-2");
    EXPECT_EQ(c["BMBM"].toString(), "01");
    EXPECT_EQ(c["YPBM"].toString(), "Y1");
    EXPECT_EQ(c["SCPH"].toString(), "B1");
    EXPECT_EQ(c["RKPH"].toString(), "R1");
    EXPECT_EQ(c["ZT"].toInt(), 1);
    EXPECT_EQ(c["SH"].toString(), "F");
    EXPECT_EQ(c["CZY"].toString(), QStringLiteral("李四"));
    EXPECT_EQ(c["Upload"].toInt(), 0);
    EXPECT_EQ(codes[2]["UID"].toString(), "4123");
    EXPECT_EQ(codes[2]["YPBM"].toString(), "Y2");
    EXPECT_EQ(codes[2]["ZT"].toInt(), 2);

    // Its UID is empty. Matching on that would be meaningless, so nothing may be removed.
    EXPECT_TRUE(DeleteLineTraceCodes(QVariantMap{{"NB", 5}, {"UID", ""}}, codes).isEmpty());
    EXPECT_EQ(codes.size(), 3) << "a line without UID removes nothing";
    // The matching rows are taken out of codes and returned in their old order, so the caller
    // still has them.
    const QList<QVariantMap> removed = DeleteLineTraceCodes(line3, codes);
    ASSERT_EQ(removed.size(), 2);
    EXPECT_EQ(removed[0]["CODE"].toString(), "C-1");
    ASSERT_EQ(codes.size(), 1);
    EXPECT_EQ(codes[0]["CODE"].toString(), "C-3");

    // A code booked after a removal does not take the number of a row still there.
    ASSERT_TRUE(AddTraceCodeRow(dm, line4, codes, "RKD", "R1", "01", "C-4", "2"));
    // C-3 is the one row left and holds number 3, so the next is the highest plus one, 4, and not
    // the row count plus one, 2.
    EXPECT_EQ(codes[1]["NB"].toInt(), 4);
}

TEST_F(DocHelp, CodeTextWithThreeItemsReadsNothing)
{
    // The data module is not connected: a read would fail.
    EXPECT_EQ(GetDrugCodeByCodeText(dm, "a,b,c"), "");
    EXPECT_EQ(GetDrugCodeByCodeText(dm, ""), "");
    // The fourth item makes the helper look the number up, and the read fails. This confirms that
    // the two texts above returned before any read.
    EXPECT_THROW(GetDrugCodeByCodeText(dm, "a,b,c,d"), db::DbError);
}

TEST(DocHelpLists, SplittingPriceFieldsAndPaymentKinds)
{
    // Blanks before an item and after a closing quote are dropped, but those after an unquoted
    // item stay, as in "b ". A doubled quote inside quotes stands for one. A comma at the end adds
    // an empty item, while an empty text gives no items at all.
    const std::pair<QString, QStringList> splits[] = {
        {"", {}},
        {"a", {"a"}},
        {"a,b", {"a", "b"}},
        {"  a,  b ", {"a", "b "}},
        {"a,,b", {"a", "", "b"}},
        {"\"x,y\",z", {"x,y", "z"}},
        {"\"say \"\"hi\"\"\" ,z", {"say \"hi\"", "z"}},
        {"a,", {"a", ""}},
    };
    for (const auto& [text, items] : splits)
        EXPECT_EQ(SplitDelimitedItems(text), items) << text.toStdString();

    EXPECT_EQ(GetPriceNameList(false), QStringLiteral("批发价,零售价,会员价,售价一,售价二,售价三,售价四,售价五"));
    EXPECT_EQ(GetPriceNameList(true), QStringLiteral("成本价,批发价,零售价,会员价,售价一,售价二,售价三,售价四,售价五"));
    // A known caption ignores the fallback, so 批发价 with P1 still gives PFJ. An unknown one takes
    // the fallback, or LSJ when that is empty.
    const std::tuple<QString, QString, QString> fields[] = {
        {QStringLiteral("会员价"), "", "HYJ"},  {QStringLiteral("成本价"), "", "CBJJ"},
        {QStringLiteral("批发价"), "P1", "PFJ"}, {QStringLiteral("售价五"), "", "P5"},
        {QStringLiteral("特价"), "", "LSJ"},    {QStringLiteral("特价"), "PFJ", "PFJ"},
        {"", "", "LSJ"},
    };
    for (const auto& [caption, fallback, expected] : fields)
        EXPECT_EQ(PriceNameToField(caption, fallback), expected) << caption.toStdString();

    EXPECT_EQ(GetInvoiceTypes(), QStringLiteral("收据,普通发票,增值税发票"));
    EXPECT_EQ(GetPayKindCodes(), "0,1,2,3,4,5,6,8,9");
    // The code has to be a whole number once blanks are trimmed, so " 9 " is found and "1.0" is
    // not. There is no kind 7, in line with the code list above.
    const std::pair<QString, QString> kinds[] = {
        {"0", QStringLiteral("现金")},  {"1", QStringLiteral("存款")},       {"2", QStringLiteral("储值卡")},
        {"3", QStringLiteral("医保卡")}, {"4", QStringLiteral("代金券")},     {"5", QStringLiteral("支付宝支付")},
        {"6", QStringLiteral("微信支付")}, {"8", QStringLiteral("积分兑现金")}, {" 9 ", QStringLiteral("多帐户")},
        {"7", ""}, {"10", ""}, {"-1", ""}, {"x", ""}, {"", ""}, {"1.0", ""},
    };
    for (const auto& [code, name] : kinds)
        EXPECT_EQ(PayKindName(code), name) << code.toStdString();
}

TEST(DocHelpSql, WhereClauseFromACondition)
{
    // A leading "and" is cut in either case, but the blank after it stays, hence the two blanks
    // before a=1. It has to be a whole word: "and(" is cut and "android" is kept. Blanks and
    // control characters at the ends are trimmed, and if nothing remains there is no clause.
    const std::pair<QString, QString> cases[] = {
        {"", ""},
        {"   ", ""},
        {"\t\r\n ", ""},
        {"  and a=1", " where  a=1"},
        {"AND a=1 and b=2", " where  a=1 and b=2"},
        {"a=1", " where a=1"},
        {" and", ""},
        {"and(a=1 or b=2)", " where (a=1 or b=2)"},
        {"android=1", " where android=1"},
        {QString("x=1 ") + QChar(1), " where x=1"},
    };
    for (const auto& [condition, expected] : cases)
        EXPECT_EQ(MakeWhereClause(condition), expected) << condition.toStdString();
}

// Builds a window with tagged panels and checks what SetFormViewOnly hides, disables or leaves
// alone. The dynamic property Tag on panels and controls steers the result.
TEST_F(DocHelp, ViewOnlyWindow)
{
    QWidget main;
    main.setGeometry(100, 100, 800, 600);
    main.show();
    // Points to a local widget, while dm lives in the fixture and outlasts it, so the pointer is
    // cleared at the end.
    dm.MainForm = &main;

    // Starts as a child widget inside main and must come out as a window of its own. main owns it
    // and deletes it.
    auto* form = new QWidget(&main);
    form->resize(300, 200);
    auto* model = new QStandardItemModel(2, 2, form);
    auto* grid = new QTableView(form);
    grid->setModel(model);
    auto* extraGrid = new QTableView(form);
    extraGrid->setProperty("Tag", 1);
    // The frame belongs to the form, so the helper can find it among the form's children.
    auto panel = [form](int tag) {
        auto* f = new QFrame(form);
        f->setProperty("Tag", tag);
        return f;
    };
    // Returns the widget with its own type, so it can be created and tagged in one expression.
    auto tagged = [](auto* w, int tag) {
        w->setProperty("Tag", tag);
        return w;
    };
    // A panel tagged 111 is hidden as a whole. Its button is not disabled as well.
    QFrame* bar = panel(111);
    auto* barButton = new QPushButton(bar);
    // In a panel tagged 222 the input fields are disabled but stay readable, the tool button is
    // disabled and hidden, and the push button keeps working.
    QFrame* head = panel(222);
    auto* headEdit = new QLineEdit(head);
    auto* headCombo = new QComboBox(head);
    headCombo->setEditable(true);
    auto* headCheck = new QCheckBox(head);
    auto* headPicker = new QToolButton(head);
    auto* headButton = new QPushButton(head);
    auto* headDate = new QDateEdit(head);
    auto* headSpin = new QSpinBox(new QWidget(head));  // nested inside the panel
    // In a panel tagged 333 the editor is disabled and the check box hidden. Push buttons and tool
    // buttons stay when they have no Tag and are hidden when it is set, here to 1 or 2.
    QFrame* foot = panel(333);
    auto* footEdit = new QPlainTextEdit(foot);
    auto* footCheck = new QCheckBox(foot);
    auto* footButton0 = new QPushButton(foot);
    auto* footButton1 = tagged(new QPushButton(foot), 1);
    auto* footPicker0 = new QToolButton(foot);
    auto* footPicker1 = tagged(new QToolButton(foot), 2);
    // A panel with another tag is left as it is, which limits the effect to the tags above.
    QFrame* other = panel(5);
    auto* otherEdit = new QLineEdit(other);
    auto* otherPicker = new QToolButton(other);
    // Shown before the call because Qt hides a widget when its window flags change, so the helper
    // has to show it again.
    form->show();

    SetFormViewOnly(dm, form);

    EXPECT_TRUE(form->isWindow());
    EXPECT_FALSE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(form->isVisible()) << "a shown window stays shown";
    // Centred over the main window; the margin allows for frames and rounding.
    EXPECT_LE((form->geometry().center() - main.geometry().center()).manhattanLength(), 60);

    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    // isHidden() reports the widget's own state, so it tells a hidden control from one that merely
    // sits in a hidden parent.
    EXPECT_FALSE(grid->isHidden());
    EXPECT_TRUE(extraGrid->isHidden());
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(barButton->isEnabled());

    for (QWidget* w : std::initializer_list<QWidget*>{headEdit, headCombo, headCheck, headDate, headSpin}) {
        EXPECT_FALSE(w->isEnabled()) << w->metaObject()->className();
        EXPECT_FALSE(w->isHidden()) << w->metaObject()->className();
    }
    EXPECT_FALSE(headPicker->isEnabled());
    EXPECT_TRUE(headPicker->isHidden());
    EXPECT_TRUE(headButton->isEnabled());
    EXPECT_FALSE(headButton->isHidden());

    EXPECT_FALSE(footEdit->isEnabled());
    EXPECT_TRUE(footCheck->isHidden());
    EXPECT_FALSE(footButton0->isHidden());
    EXPECT_TRUE(footButton0->isEnabled());
    EXPECT_TRUE(footButton1->isHidden());
    EXPECT_FALSE(footPicker0->isHidden());
    EXPECT_TRUE(footPicker1->isHidden());

    EXPECT_TRUE(otherEdit->isEnabled());
    EXPECT_FALSE(otherPicker->isHidden());
    dm.MainForm = nullptr;
}

TEST(DocHelpForms, EditEnabledAndPriorNextButtons)
{
    QLineEdit edit;
    SetEditEnabled(&edit, false);
    EXPECT_TRUE(edit.isReadOnly());
    // A read-only editor takes the button colour as its background, and enabling it restores the
    // normal one.
    EXPECT_EQ(edit.palette().color(QPalette::Base), QApplication::palette().color(QPalette::Button));
    SetEditEnabled(&edit, true);
    EXPECT_FALSE(edit.isReadOnly());
    EXPECT_EQ(edit.palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));

    struct Case {
        std::optional<RowCursor> rows;
        const char* direction;
        int row;
        bool priorEnabled, nextEnabled;
    };
    // Buttons follow the row after the move: from row 1 of 3, N gives row 2, the last, so next is
    // disabled. At either end the row stays put. An unknown direction moves nothing but still sets
    // the buttons. With no rows the result is -1 and both are disabled.
    const Case cases[] = {
        {RowCursor{0, 3}, "N", 1, true, true},   {RowCursor{1, 3}, "N", 2, true, false},
        {RowCursor{2, 3}, "N", 2, true, false},  {RowCursor{1, 3}, "P", 0, false, true},
        {RowCursor{0, 3}, "P", 0, false, true},  {RowCursor{1, 3}, "x", 1, true, true},
        {RowCursor{0, 1}, "N", 0, false, false}, {RowCursor{0, 0}, "N", -1, false, false},
    };
    for (const Case& c : cases) {
        QWidget window;
        QPushButton prior(&window), next(&window);
        EXPECT_EQ(MovePriorNext(&prior, &next, c.rows, c.direction), c.row) << c.rows->row << c.direction;
        EXPECT_EQ(prior.isEnabled(), c.priorEnabled) << c.rows->row << c.direction;
        EXPECT_EQ(next.isEnabled(), c.nextEnabled) << c.rows->row << c.direction;
        EXPECT_FALSE(prior.isHidden());
    }
    QWidget window;
    QPushButton prior(&window), next(&window);
    // Without a cursor the buttons are hidden, unlike the empty list above, where they stay
    // visible but disabled.
    EXPECT_EQ(MovePriorNext(&prior, &next, std::nullopt, "N"), -1);
    EXPECT_TRUE(prior.isHidden());
    EXPECT_TRUE(next.isHidden());
}

TEST(DocHelpForms, SignatureDialogAcceptedCancelledOrMissing)
{
    QStringList seen;
    // The dialog is found by its registered name and hands back its result through the two Signer
    // properties. The factory keeps a reference to seen, so it must not stay registered after this
    // test.
    WindowRegistry::Register("TFormSign", [&seen](QWidget* owner, const QStringList& args) -> QWidget* {
        seen = args;
        auto* d = new QDialog(owner);
        d->setProperty("SignerCode", "0102");
        d->setProperty("SignerName", QStringLiteral("王五"));
        return d;
    });
    QString code = "c", name = "n";
    // Set before the call, because the modal dialog blocks until something closes it.
    testkit::onNextModal([](QWidget* w) { qobject_cast<QDialog*>(w)->accept(); });
    // The return value reads the other way round from what one may expect: false means signed,
    // true means cancelled or not available.
    EXPECT_FALSE(ShowSignDialog(code, name, "01", QStringLiteral("复核岗")));
    EXPECT_EQ(seen, (QStringList{"01", QStringLiteral("复核岗")}));
    EXPECT_EQ(code, "0102");
    EXPECT_EQ(name, QStringLiteral("王五"));

    code = "c";
    name = "n";
    testkit::onNextModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    EXPECT_TRUE(ShowSignDialog(code, name, "01", QStringLiteral("复核岗")));
    EXPECT_EQ(code, "c");
    EXPECT_EQ(name, "n");

    WindowRegistry::Unregister("TFormSign");
    // With no window registered the result is the same as for a cancelled dialog, and code and
    // name keep their values.
    EXPECT_TRUE(ShowSignDialog(code, name, "01", QStringLiteral("复核岗")));
    EXPECT_EQ(code, "c");
}

TEST_F(DocHelp, ResourcesProgramFolderAndHost)
{
    const QString out = dir.filePath("menu.tsv");
    QFile stale(out);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // Content already in the target, which must be replaced entirely; the comparison below is byte
    // for byte.
    stale.write("old content that is longer than nothing");
    stale.close();
    ASSERT_TRUE(SaveResourceToFile("menu", "MainMenu.tsv", out));
    QFile resource(":/menu/MainMenu.tsv"), written(out);
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), resource.readAll());
    EXPECT_FALSE(SaveResourceToFile("MyRes", "Missing", dir.filePath("missing")));
    // A missing resource must not leave an empty file behind.
    EXPECT_FALSE(QFile::exists(dir.filePath("missing")));
    EXPECT_FALSE(SaveResourceToFile("menu", "MainMenu.tsv", dir.filePath("no/such/folder/file")));

    EXPECT_FALSE(IsWindows64Bit()) << "a 64-bit build runs under no emulation";
    // The folder ends in a slash, so a file name can be appended directly.
    EXPECT_EQ(GetAppDir(dm), dir.path() + "/");

    // The name is cut to at most 15 characters, so a longer host name matches by its beginning.
    const QString host = GetComputerNameText();
    EXPECT_LE(host.size(), 15);
    EXPECT_TRUE(QHostInfo::localHostName().startsWith(host));
    for (bool second : {false, true}) {
        const QString ip = GetHostIPAddress(second);
        // A machine may have no network address or just one, so an empty result is accepted and
        // the format is checked when there is something to check.
        if (!ip.isEmpty()) {
            QHostAddress a;
            EXPECT_TRUE(a.setAddress(ip)) << ip.toStdString();
            EXPECT_EQ(a.protocol(), QAbstractSocket::IPv4Protocol);
            EXPECT_FALSE(a.isLoopback());
        }
    }
    if (!GetHostIPAddress(true).isEmpty()) {
        EXPECT_NE(GetHostIPAddress(true), GetHostIPAddress(false));
    }
}

#include <minizip/zip.h>

namespace {

// Returns nothing because the fatal gtest checks inside need a void function. An entry whose name
// ends in a slash and has no content makes a folder.
void writeZip(const QString& file, const QList<QPair<QByteArray, QByteArray>>& entries)
{
    zipFile z = zipOpen64(QFile::encodeName(file).constData(), APPEND_STATUS_CREATE);
    ASSERT_NE(z, nullptr);
    for (const auto& e : entries) {
        zip_fileinfo info{};
        ASSERT_EQ(zipOpenNewFileInZip64(z, e.first.constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0), ZIP_OK);
        zipWriteInFileInZip(z, e.second.constData(), unsigned(e.second.size()));
        zipCloseFileInZip(z);
    }
    // Writes the directory at the end of the archive, without which it could not be opened for
    // reading.
    zipClose(z, nullptr);
}

QByteArray readAll(const QString& file)
{
    QFile f(file);
    // A file that cannot be opened reads as empty, so a missing one fails the comparison with its
    // expected text.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(DocHelpUnzip, ExtractsFoldersAndOverwritesButNeverLeavesTheFolder)
{
    QTemporaryDir dir;
    const QString zip = QDir(dir.path()).filePath("pages.zip");
    // Holds a plain file, a folder entry and a file inside that folder, so extraction has to
    // create img before it writes logo.txt.
    writeZip(zip, {{"index.html", "<html/>"}, {"img/", ""}, {"img/logo.txt", "logo"}});
    const QString out = QDir(dir.path()).filePath("out");
    QDir().mkpath(out);
    QFile old(QDir(out).filePath("index.html"));
    old.open(QIODevice::WriteOnly);
    // Sixteen characters against the seven of the new page, so leftovers would show if the file
    // were not cut to its new length.
    old.write("older and longer");
    old.close();
    EXPECT_TRUE(UnzipFile(zip, out));
    EXPECT_EQ(readAll(QDir(out).filePath("index.html")), "<html/>");
    EXPECT_EQ(readAll(QDir(out).filePath("img/logo.txt")), "logo");

    EXPECT_FALSE(UnzipFile(QDir(dir.path()).filePath("missing.zip"), out));
    const QString evil = QDir(dir.path()).filePath("evil.zip");
    // Seen from out, this name leads to escaped.txt in the parent folder. The call has to fail,
    // and the last check looks for the file at exactly that place.
    writeZip(evil, {{"../escaped.txt", "x"}});
    EXPECT_FALSE(UnzipFile(evil, out));
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath("escaped.txt")));
}
