// The stop-sale and release notices on both kinds: which stock rows an approval reaches and what it
// writes there, the medicine search and the batch lists, the checks, the claim, and the edit window
// and list driven offscreen.
#include "GSP_NoticeForm.h"
#include "RegisterForms.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace gsp;

// ApproveNotice returns this text when the stored notice is not in the state the call needs, such
// as approving one that is already approved. A successful call returns an empty string, so the
// tests compare the whole text.
const QString kLost = QStringLiteral("单据已被其他用户修改或删除。");

// Department 01 with its clinic section 0101 and a second shop 02. Y1 kept by batch: B1 in two
// warehouses and an empty receipt batch of it, B2 already stopped, B1 in 02 too; Y2 not kept by
// batch (an empty batch); Y3 with a batch of no stock; Y4 never stocked.
class NoticeTest : public testkit::DataModuleTest {
protected:
    // The base fixture is prepared first, since the lines after it work through dm and the test
    // connection. Each test then starts from the same four medicines and seven stock rows.
    void prepare() override
    {
        DataModuleTest::prepare();
        // The list test depends on this day: it moves one notice back to 2026-05-01 and expects
        // that to fall outside the listed period.
        dm->SessionDate = QDate(2026, 6, 1);
        // A new window preselects this department, and a release that sets no department finds its
        // stock here. E1's name is what the tests later read as the notice's JBRMC and, after
        // approval, as its SHR.
        dm->OperatorDept = "01";
        dm->OperatorCode = "E1";
        dm->OperatorName = QStringLiteral("张三");
        dm->MachineCode = "10";
        // 0101 names 01 as its parent in FL and has no stock rows of its own. A notice written for
        // 0101 can reach stock only if the department is first resolved to 01.
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T'), "
            "('0101', '内科', '01', 1, '科室', 'T'), ('02', '二店', '*', 0, '自营', 'T')");
        // CB_FLAG decides whether a batch is demanded: A asks for one, M does not. Y1, Y3 and Y4
        // share the JP beginning AMXL, so one search text can tell them apart by their stock
        // alone.
        sql("insert into BM_YP (BM, MC, QY_FLAG, LB, TM, JP, GG, JXMC, SCCJ, TYMC, PZWH, JLDW, CB_FLAG) values "
            "('Y1', '阿莫西林胶囊', 'T', '01', '6901', 'AMXLJN', '0.25g', '胶囊', '甲厂', '阿莫西林', '国药准字H1', '盒', 'A'), "
            "('Y2', '棉签', 'T', '01', '6902', 'MQ', '10支', '', '乙厂', '棉签', '', '包', 'M'), "
            "('Y3', '阿莫西林片', 'T', '01', '6903', 'AMXLP', '0.5g', '片剂', '丙厂', '阿莫西林', '国药准字H3', '盒', 'A'), "
            "('Y4', '阿莫西林颗粒', 'T', '01', '6904', 'AMXLKL', '1g', '颗粒', '丁厂', '阿莫西林', '国药准字H4', '盒', 'A')");
        // ZT appears as 0, null and 1 on purpose. The null of R2 shows whether a row was written
        // at all: an untouched row still reads as null, while a cleared one reads 0. Y4 gets no
        // row here.
        sql("insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, DWMC, YXQZ, ZT) values "
            "('01', 'K1', 'Y1', 'B1', 'R1', 5, 5, '甲医药', '2027-06-01 00:00:00', 0), "
            "('01', 'K2', 'Y1', 'B1', 'R2', 3, 3, '甲医药', '2027-06-01 00:00:00', null), "
            "('01', 'K1', 'Y1', 'B1', 'R3', 0, 0, '乙医药', '2027-06-01 00:00:00', 0), "
            "('01', 'K1', 'Y1', 'B2', 'R4', 2, 2, '甲医药', '2027-09-01 00:00:00', 1), "
            "('02', 'K9', 'Y1', 'B1', 'R5', 4, 4, '甲医药', '2027-06-01 00:00:00', 0), "
            "('01', 'K1', 'Y2', '', 'R6', 6, 6, '乙医药', null, 0), "
            "('01', 'K1', 'Y3', 'C1', 'R7', 0, 0, '丙医药', '2027-01-01 00:00:00', 0)");
    }
    // Runs a statement past the Notice code, either to arrange data or to play another user's
    // change between two steps of a test.
    void sql(const QString& statement) { db::exec(conn(), statement); }
    // The flags of a medicine's rows: "BMBM/CKBM/SCPH/RKPH=ZT …" (null as "-").
    QString flags(const QString& medicine)
    {
        QStringList out;
        // The fixed order lets a test compare the whole string. All rows of the medicine are read,
        // whatever their department or batch, so a write that reached too far shows up as well as
        // one that fell short.
        db::Query q(conn(), "select BMBM, CKBM, SCPH, RKPH, ZT from KC_KCDTB where YPBM=:y order by BMBM, CKBM, SCPH, RKPH");
        q.bind("y", medicine).exec();
        while (q.next())
            out << QString("%1/%2/%3/%4=%5")
                       .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                            q.value(4).isNull() ? QString("-") : q.value(4).toString());
        return out.join(' ');
    }
    // Reads the database and not the Notice object, so it tells what was really saved from what
    // the object merely holds. The table comes from the description, which lets one helper serve
    // stop-sale and release notices; table and column are set into the text because names cannot
    // be bound.
    QString stored(const NoticeDescription& d, const QString& number, const char* column)
    {
        return db::scalar(conn(), QString("select %1 from %2 where ID=:id").arg(column, d.document.header.text()),
                          {{"id", number}})
            .toString();
    }
    // A saved notice of the department for the medicine's first offered batch (or the batch given).
    QString saved(Notice& n, const QString& dept, const QString& medicine, const QString& batch = QString())
    {
        // Loading an offered number that is not stored yet starts a new notice. The department has
        // to be set before the search, because the medicines and batches offered depend on its
        // stock.
        n.Load(n.document().OfferNumber());
        n.ChangeDepartment(dept, dept);
        RowSet m(conn());
        n.FindMedicines(medicine, false, m);
        // This is EXPECT and not ASSERT because googletest's fatal checks cannot be used in a
        // function that returns a value. Row 0 is taken next, so the search must have given one
        // row.
        EXPECT_EQ(m.count(), 1) << medicine.toStdString();
        n.TakeMedicine(m, 0);
        // TakeMedicine has already filled in the first batch offered. A given batch replaces it,
        // even one that is stopped or not in stock.
        if (!batch.isEmpty())
            n.TakeBatch(batch);
        // A release carries no reason, so TSYY is set only where the description asks for it.
        // Without it a stop notice would be refused by CheckHeader.
        if (n.description().withReason)
            n.setValue("TSYY", QStringLiteral("抽检不合格"));
        EXPECT_TRUE(n.CheckHeader().isEmpty()) << n.CheckHeader().message.toStdString();
        n.Save(dm->SessionDate);
        return n.document().number();
    }
};

TEST_P(NoticeTest, AStopReachesEveryRowOfTheBatchInTheSectionsStockDepartmentAndTheUnapprovalClearsIt)
{
    Notice n(*dm, StopSaleNotice());
    const QString number = saved(n, "0101", "Y1");
    EXPECT_EQ(n.StockDept(), "01") << "a clinic section's stock is its parent's";
    EXPECT_EQ(stored(StopSaleNotice(), number, "BMBM"), "0101");
    EXPECT_EQ(stored(StopSaleNotice(), number, "SCPH"), "B1");

    // The operator changes between saving and approving, so SHR can be seen to hold whoever
    // approved (李四) and not whoever wrote the notice (张三).
    dm->OperatorName = QStringLiteral("李四");
    ASSERT_EQ(n.ApproveNotice(true), QString());
    EXPECT_EQ(flags("Y1"), "01/K1/B1/R1=1 01/K1/B1/R3=1 01/K1/B2/R4=1 01/K2/B1/R2=1 02/K9/B1/R5=0")
        << "both warehouses and the empty receipt batch; never another department";
    EXPECT_EQ(stored(StopSaleNotice(), number, "SH"), "T");
    EXPECT_EQ(stored(StopSaleNotice(), number, "SHR"), QStringLiteral("李四"));
    EXPECT_TRUE(n.approved());
    EXPECT_EQ(flags("Y2"), "01/K1//R6=0");

    // A second approved stop of the same batch; the first one's unapproval clears the flag all
    // the same (the last approval or unapproval decides).
    Notice other(*dm, StopSaleNotice());
    // All of Y1's batches in 01 are stopped by now, so the list has none to offer and B1 has to be
    // given by name.
    saved(other, "01", "Y1", "B1");
    ASSERT_EQ(other.ApproveNotice(true), QString());
    ASSERT_EQ(n.ApproveNotice(false), QString());
    // R2 started as null and now reads 0: an unapproval writes 0 and does not bring back the
    // earlier value. B2 keeps its 1 because neither notice names it.
    EXPECT_EQ(flags("Y1"), "01/K1/B1/R1=0 01/K1/B1/R3=0 01/K1/B2/R4=1 01/K2/B1/R2=0 02/K9/B1/R5=0");
    EXPECT_EQ(stored(StopSaleNotice(), number, "SH"), "F");
    EXPECT_FALSE(n.approved());
}

TEST_P(NoticeTest, AReleaseFreesTheStoppedBatchAndItsUnapprovalStopsItAgain)
{
    Notice r(*dm, ReleaseNotice());
    // No department is chosen here. B2 lies only in 01, so finding it shows that the new notice
    // starts in the operator's own department.
    r.Load(r.document().OfferNumber());
    RowSet m(conn());
    r.FindMedicines("Y1", false, m);
    ASSERT_EQ(m.count(), 1);
    EXPECT_EQ(r.TakeMedicine(m, 0), QStringList{"B2"}) << "only what is stopped now";
    EXPECT_EQ(r.value("SCPH").toString(), "B2");
    EXPECT_EQ(r.value("GHQY").toString(), QStringLiteral("甲医药"));
    // The quantity 2 is that of R4, the one stopped row, and not of any B1 row.
    EXPECT_EQ(r.value("SL").toDouble(), 2);
    EXPECT_TRUE(r.CheckHeader().isEmpty()) << "no reason on a release";
    r.Save(dm->SessionDate);
    ASSERT_EQ(r.ApproveNotice(true), QString());
    // R4 goes from 1 to 0. R2 still reads as null, which shows that the B1 rows were not written,
    // not even with the value 0.
    EXPECT_EQ(flags("Y1"), "01/K1/B1/R1=0 01/K1/B1/R3=0 01/K1/B2/R4=0 01/K2/B1/R2=- 02/K9/B1/R5=0");
    ASSERT_EQ(r.ApproveNotice(false), QString());
    EXPECT_EQ(flags("Y1"), "01/K1/B1/R1=0 01/K1/B1/R3=0 01/K1/B2/R4=1 01/K2/B1/R2=- 02/K9/B1/R5=0")
        << "stopped again with no stop notice behind it";

    // A batch never stopped: its release unapproved stops it.
    Notice b1(*dm, ReleaseNotice());
    // B1 is free, so the release list would not offer it and it is named directly. Approving
    // writes 0 over its rows, R2's null included; the unapproval then writes 1 to R1, R2 and R3,
    // while R5 in 02 stays 0.
    saved(b1, "01", "Y1", "B1");
    ASSERT_EQ(b1.ApproveNotice(true), QString());
    ASSERT_EQ(b1.ApproveNotice(false), QString());
    EXPECT_EQ(flags("Y1"), "01/K1/B1/R1=1 01/K1/B1/R3=1 01/K1/B2/R4=1 01/K2/B1/R2=1 02/K9/B1/R5=0");
}

TEST_P(NoticeTest, WithoutAStockRowTheNoticeIsApprovedAndNothingElseChanges)
{
    Notice n(*dm, StopSaleNotice());
    // B9 has no stock row. Saving still works because the check asks for a batch to be filled in,
    // not for one that exists.
    const QString number = saved(n, "01", "Y1", "B9");
    EXPECT_TRUE(n.value("SL").isNull()) << "a typed batch not in stock leaves its fields empty";
    // The flags are taken just before the approval and compared as a whole after it, so a write to
    // any row of Y1 would be noticed.
    const QString before = flags("Y1");
    ASSERT_EQ(n.ApproveNotice(true), QString());
    EXPECT_EQ(stored(StopSaleNotice(), number, "SH"), "T");
    EXPECT_EQ(flags("Y1"), before);
}

TEST_P(NoticeTest, AnEmptyBatchReachesTheRowsOfAnEmptyBatchOnly)
{
    Notice n(*dm, StopSaleNotice());
    n.Load(n.document().OfferNumber());
    n.ChangeDepartment("01", QStringLiteral("本店"));
    RowSet m(conn());
    // MQ is the JP of Y2, searched as typed text. Y2 has CB_FLAG M, which is why the check further
    // down passes without a batch.
    n.FindMedicines("MQ", true, m);
    ASSERT_EQ(m.count(), 1);
    EXPECT_EQ(n.TakeMedicine(m, 0), QStringList()) << "an empty batch is no entry of the list";
    EXPECT_EQ(n.value("SCPH").toString(), QString());
    EXPECT_EQ(n.value("SL").toDouble(), 6) << "the first row fills the fields all the same";
    n.setValue("TSYY", QStringLiteral("包装破损"));
    EXPECT_TRUE(n.CheckHeader().isEmpty()) << "a medicine not kept by batch needs none";
    n.Save(dm->SessionDate);
    ASSERT_EQ(n.ApproveNotice(true), QString());
    EXPECT_EQ(flags("Y2"), "01/K1//R6=1");
    // Y1 lies in the same department and warehouse as Y2, so this would catch an approval that let
    // go of the medicine when the batch is empty.
    EXPECT_EQ(flags("Y1"), "01/K1/B1/R1=0 01/K1/B1/R3=0 01/K1/B2/R4=1 01/K2/B1/R2=- 02/K9/B1/R5=0");
}

TEST_P(NoticeTest, TheMedicineSearchAndTheBatchLists)
{
    Notice n(*dm, StopSaleNotice());
    n.Load(n.document().OfferNumber());
    n.ChangeDepartment("0101", QStringLiteral("内科"));
    // Gives the codes found as one string in the order of the result, so each case checks the
    // order as well as the content. A fresh RowSet per call keeps one search from showing the rows
    // of another.
    auto found = [&](const QString& text, bool typed) {
        RowSet m(conn());
        n.FindMedicines(text, typed, m);
        QStringList codes;
        for (int r = 0; r < m.count(); ++r)
            codes << m.value(r, "BM").toString();
        return codes.join(',');
    };
    // Typed text is matched on several columns: AMXL on the JP, 6901 on the barcode, H3 inside the
    // approval number 国药准字H3. With typed false the text is a code. Y3 is refused without ALLOW_FKC
    // even by its exact code, and with it Y4 is found though it has no stock row.
    const struct {
        bool allowNegative;
        const char* text;
        bool typed;
        const char* found;
    } cases[] = {
        {false, "AMXL", true, "Y1"},  // Y3 has no available stock, Y4 none at all
        {false, "6901", true, "Y1"},
        {false, "Y3", false, ""},
        {false, "%", true, ""},       // the pattern's own characters match only themselves
        {true, "AMXL", true, "Y1,Y3,Y4"},
        {true, "H3", true, "Y3"},
        {true, "Y4", false, "Y4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.allowNegative ? " with ALLOW_FKC" : ""));
        // The same Notice answers for both settings, so the setting must be read at each search
        // and not kept from construction. The last case leaves it true, which the Y3 searches
        // further down need since Y3 has no available stock.
        dm->Settings.ALLOW_FKC = c.allowNegative;
        EXPECT_EQ(found(c.text, c.typed), QString(c.found));
    }

    // The stop list: free batches one per row, the empty receipt batch too, the stopped B2 not.
    RowSet m(conn());
    n.FindMedicines("Y1", false, m);
    // The three entries are R1, R2 and R3 of department 01, the parent of 0101. R2 counts as free
    // although its flag is null, and R5 is left out because it belongs to 02.
    EXPECT_EQ(n.TakeMedicine(m, 0), (QStringList{"B1", "B1", "B1"}));
    // A typed batch is looked up whatever its flag.
    n.TakeBatch("B2");
    EXPECT_EQ(n.value("SCPH").toString(), "B2");
    EXPECT_EQ(n.value("SL").toDouble(), 2);
    // A batch with no stock left is offered for a stop.
    n.FindMedicines("Y3", false, m);
    EXPECT_EQ(n.TakeMedicine(m, 0), QStringList{"C1"});
    // Nothing stopped, nothing to release: fields emptied.
    Notice r(*dm, ReleaseNotice());
    r.Load(r.document().OfferNumber());
    // X is put in beforehand so that the emptying can be seen; a field that was empty from the
    // start would prove nothing.
    r.setValue("SCPH", "X");
    r.FindMedicines("Y3", false, m);
    EXPECT_EQ(r.TakeMedicine(m, 0), QStringList());
    EXPECT_TRUE(r.value("SCPH").toString().isEmpty());
    dm->Settings.ALLOW_FKC = false;
}

TEST_P(NoticeTest, TheChecksComeInTheirOrder)
{
    Notice n(*dm, StopSaleNotice());
    n.Load(n.document().OfferNumber());
    // The values pile up from step to step, each row naming the next refusal. After YPBM the
    // reason is asked for, because CB is still unset; once CB is A the batch comes before the
    // reason, and with B1 filled in the reason is due again. The last row expects no refusal and
    // no column.
    const struct {
        const char* column;
        QVariant value;
        const char* refusal;
        const char* focus;
    } steps[] = {
        {"BMBM", QString(), "请先填写[部门]！", "BMBM"},
        {"BMBM", "01", "请先填写[停售药品]！", "YPBM"},
        {"YPBM", "Y1", "请先填写[停售原因]！", "TSYY"},
        {"CB", "A", "还没有选择[生产批号]呢！", "SCPH"},
        {"SCPH", "B1", "请先填写[停售原因]！", "TSYY"},
        {"TSYY", QStringLiteral("召回"), "", ""},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.column);
        // Values go straight into the header row, without the lookups of TakeMedicine, so no other
        // field is filled in along the way and each step changes one thing.
        n.document().header().setValue(0, QString::fromLatin1(s.column), s.value);
        const NoticeRefusal refusal = n.CheckHeader();
        EXPECT_EQ(refusal.message, QString::fromUtf8(s.refusal));
        EXPECT_EQ(refusal.column, QString::fromLatin1(s.focus));
    }
    Notice r(*dm, ReleaseNotice());
    r.Load(r.document().OfferNumber());
    r.setValue("BMBM", "01");
    EXPECT_EQ(r.CheckHeader().message, QStringLiteral("请先填写[解停药品]！"));
}

TEST_P(NoticeTest, OfTwoApprovalsOfOneNoticeOneWinsAndTheOtherWritesNothing)
{
    Notice first(*dm, StopSaleNotice());
    const QString number = saved(first, "01", "Y1");
    Notice second(*dm, StopSaleNotice());
    // The second object must be loaded before the first approves. It then holds the unapproved
    // state, as a window left open by another user would.
    second.Load(number);
    ASSERT_EQ(first.ApproveNotice(true), QString());
    // With the flags back at 0, a second approval that still wrote to the stock would show as 1.
    // Left at 1, the two outcomes would look alike.
    sql("update KC_KCDTB set ZT=0 where YPBM='Y1' and SCPH='B1'");  // as if released meanwhile
    EXPECT_EQ(second.ApproveNotice(true), kLost);
    EXPECT_FALSE(second.approved()) << "the window keeps what it showed";
    EXPECT_EQ(flags("Y1"), "01/K1/B1/R1=0 01/K1/B1/R3=0 01/K1/B2/R4=1 01/K2/B1/R2=0 02/K9/B1/R5=0");
    // An unapproval needs an approved notice stored.
    EXPECT_EQ(first.ApproveNotice(false), QString());
    // The unapproval before this one already set the stored notice back to unapproved, so the same
    // call finds nothing left to undo.
    EXPECT_EQ(first.ApproveNotice(false), kLost);
}

// ---- The window ----

TEST_P(NoticeTest, TheWindowSavesANewNoticeSilentlyBeforeItsApprovalAndStopsWithoutAReason)
{
    TFormGSP_Notice_Add w(nullptr, *dm, StopSaleNotice(), nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("药品停售通知单－新增"));
    EXPECT_FALSE(w.btNotOK->isEnabled());
    EXPECT_EQ(w.DBLookupComboboxEh_BM->currentData().toString(), "01");
    const QString number = w.Edit_ID->text();
    ASSERT_FALSE(number.isEmpty());
    // The barcode is handled as typed text, the way a user would enter it. The one match is taken
    // at once and fills the name, the batch list and the quantity.
    w.SQL_ZBYPBMSetText("6901", true);
    EXPECT_EQ(w.DBEdit_YPMC->text(), QStringLiteral("阿莫西林胶囊"));
    EXPECT_EQ(w.DBComboBox_PH->currentText(), "B1");
    EXPECT_EQ(w.DBComboBox_PH->count(), 3);
    // This is the quantity of the first row R1, not the total of 8 over the batch's rows. The list
    // has three entries because it holds one per stock row.
    EXPECT_EQ(w.DBEdit_SL->text(), "5.00");

    // No reason: the approval stops at the check, nothing is stored.
    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[停售原因]！")});
    // Approving a new notice saves it first, and the check runs ahead of that save, so a refusal
    // leaves neither a notice nor a changed flag.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_TSTZD").toInt(), 0);
    EXPECT_EQ(flags("Y1"), "01/K1/B1/R1=0 01/K1/B1/R3=0 01/K1/B2/R4=1 01/K2/B1/R2=- 02/K9/B1/R5=0");

    w.DBComboBox_TSYY->setEditText(QStringLiteral("抽检不合格"));
    prompter.clear();
    w.btOKClick();
    // One message and no more: the save that precedes the approval succeeded without a word of its
    // own.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("审核通过成功！")});
    EXPECT_EQ(stored(StopSaleNotice(), number, "SH"), "T");
    EXPECT_EQ(stored(StopSaleNotice(), number, "TSYY"), QStringLiteral("抽检不合格"));
    EXPECT_EQ(stored(StopSaleNotice(), number, "JBRMC"), QStringLiteral("张三"));
    EXPECT_EQ(flags("Y1"), "01/K1/B1/R1=1 01/K1/B1/R3=1 01/K1/B2/R4=1 01/K2/B1/R2=1 02/K9/B1/R5=0");
    // After the approval the window can only be unapproved: saving and the medicine field are
    // locked, so an approved notice cannot be altered here.
    EXPECT_TRUE(w.btNotOK->isEnabled());
    EXPECT_FALSE(w.btSave->isEnabled());
    EXPECT_FALSE(w.DBEdit_BM->isEnabled());
    EXPECT_EQ(w.DBEdit_SHR->text(), QStringLiteral("张三"));
    // The number was taken once: the next offered is another.
    TFormGSP_Notice_Add next(nullptr, *dm, StopSaleNotice(), nullptr);
    EXPECT_NE(next.Edit_ID->text(), number);
}

TEST_P(NoticeTest, AFailedApprovalRollsBackAndTheWindowKeepsItsState)
{
    TFormGSP_Notice_Add w(nullptr, *dm, StopSaleNotice(), nullptr);
    w.SQL_ZBYPBMSetText("Y1", false);
    w.DBComboBox_TSYY->setEditText(QStringLiteral("召回"));
    ASSERT_TRUE(w.SaveDocument(true)) << prompter.texts().join('|').toStdString();
    const QString number = w.Edit_ID->text();
    // The stock rows cannot be written: the claim made before goes back with them.
    sql("alter table KC_KCDTB rename to KC_KCDTB_AWAY");
    prompter.clear();
    EXPECT_FALSE(w.ApproveNotice(true));
    // The table gets its name back before the checks, because the second approval and the flags
    // read further down need it.
    sql("alter table KC_KCDTB_AWAY rename to KC_KCDTB");
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith(QStringLiteral("审核通过失败！原因："))) << prompter.texts()[0].toStdString();
    EXPECT_EQ(stored(StopSaleNotice(), number, "SH"), "F");
    EXPECT_FALSE(w.notice().approved());
    EXPECT_TRUE(w.btOK->isEnabled());
    EXPECT_FALSE(w.btNotOK->isEnabled());
    EXPECT_EQ(w.DBEdit_BM->text(), "Y1") << "nothing reloaded";
    // Then it goes through.
    prompter.clear();
    // The same window is used again without reloading. This works only if the failure left its own
    // state as unapproved as the stored one.
    EXPECT_TRUE(w.ApproveNotice(true)) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(flags("Y1"), "01/K1/B1/R1=1 01/K1/B1/R3=1 01/K1/B2/R4=1 01/K2/B1/R2=1 02/K9/B1/R5=0");
}

TEST_P(NoticeTest, TheRightsComeFirstAndAloneInTheWindowAndTheList)
{
    Notice n(*dm, StopSaleNotice());
    const QString number = saved(n, "01", "Y1");
    ASSERT_EQ(n.ApproveNotice(true), QString());
    const RegisterDescription d = NoticeListDescription(StopSaleNotice());
    TRegisterListForm list(nullptr, *dm, d);
    EXPECT_FALSE(list.tbPrint->isVisibleTo(&list));
    EXPECT_EQ(list.tbEdit->text(), QStringLiteral("编辑[&E]"));
    list.tbHZClick();
    ASSERT_EQ(list.rows().count(), 1);
    EXPECT_EQ(list.rows().value(0, "TSYY").toString(), QStringLiteral("抽检不合格"));

    // From here on the user is a clerk limited to department 01 and the one right TSTZD1. The
    // notice was saved and approved before that, so the refusals below concern only the clicks
    // that follow.
    dm->LoginName = "clerk";
    dm->DeptRights = "'01'";
    dm->BillRights = "'TSTZD1'";
    prompter.clear();
    list.tbDeleteClick();
    list.tbDCClick();
    QStringList said = prompter.texts();
    // Two clicks give two messages. Had the deletion asked for confirmation before checking the
    // right, a third text would be among them.
    ASSERT_EQ(said.size(), 2) << said.join('|').toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("[删除权]")));
    EXPECT_TRUE(said[1].contains(QStringLiteral("[导出权]")));
    {
        list.setCurrentRow(0);
        // The handler is set before the click, since tbEditClick does not return while the modal
        // window is open. It closes the window through btExit at its end, which lets the click
        // come back.
        testkit::onNextModal([&](QWidget* m) {
            auto* w = qobject_cast<TFormGSP_Notice_Add*>(m);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->windowTitle(), QStringLiteral("药品停售通知单－编辑"));
            EXPECT_TRUE(w->btNotOK->isEnabled());
            prompter.clear();
            w->btNotOKClick();
            said = prompter.texts();
            w->btExit->click();
        });
        list.tbEditClick();
        ASSERT_EQ(said.size(), 1) << said.join('|').toStdString();
        EXPECT_TRUE(said[0].contains(QStringLiteral("[反审权(取消审核权)]"))) << said[0].toStdString();
        EXPECT_EQ(stored(StopSaleNotice(), number, "SH"), "T");
        ASSERT_EQ(list.rows().count(), 1) << "the clerk sees the department's notices";
    }

    // With the right, the approved notice goes and the batch stays stopped.
    dm->BillRights = "'TSTZD3'";
    prompter.clear();
    // The answer is queued ahead of the click because the confirmation is asked inside
    // tbDeleteClick.
    prompter.answerYes();
    list.tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要删除当前行吗?")});
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_TSTZD").toInt(), 0);
    // Deleting does not act as an unapproval: no flag goes back to 0, so the batch stays stopped
    // with no notice left to undo it.
    EXPECT_EQ(flags("Y1"), "01/K1/B1/R1=1 01/K1/B1/R3=1 01/K1/B2/R4=1 01/K2/B1/R2=1 02/K9/B1/R5=0");
}

TEST_P(NoticeTest, TheListShowsOnlyNoticesOfExistingMedicinesInThePeriod)
{
    Notice a(*dm, ReleaseNotice());
    const QString kept = saved(a, "01", "Y1", "B2");
    Notice b(*dm, ReleaseNotice());
    // Without this the search in saved() would not find Y3, whose stock is 0, and the notice to be
    // hidden could not be written.
    dm->Settings.ALLOW_FKC = true;  // Y3 has no stock left
    saved(b, "01", "Y3", "C1");
    dm->Settings.ALLOW_FKC = false;
    // The medicine goes after its notice was saved, so a stored notice is left pointing at a code
    // that BM_YP no longer has.
    sql("delete from BM_YP where BM='Y3'");
    Notice c(*dm, ReleaseNotice());
    saved(c, "02", "Y1", "B1");
    // The third notice is the only one of department 02, so the condition picks it alone. Of the
    // three saved, one then fails on the medicine, one on the date, and one is listed.
    sql("update GSP_JTTZD set RQ='2026-05-01 00:00:00' where BMBM='02'");
    const RegisterDescription d = NoticeListDescription(ReleaseNotice());
    TRegisterListForm list(nullptr, *dm, d);
    EXPECT_EQ(list.lbDate->text(), QStringLiteral("通知日期："));
    EXPECT_LT(list.rows().columnIndex("TSYY"), 0);
    list.tbHZClick();
    ASSERT_EQ(list.rows().count(), 1);
    EXPECT_EQ(list.rows().value(0, "ID").toString(), kept);
}

// A TEST_P suite runs only when it is instantiated; this makes each test above run once per kind.
INSTANTIATE_BOTH_KINDS(NoticeTest);

}  // namespace
