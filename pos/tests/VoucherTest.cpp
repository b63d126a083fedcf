/*
 * Checks the voucher rules, the database functions built on them and the three voucher windows.
 * The plain tests feed tables of inputs to the numbering and allowance functions and need no
 * database. The VoucherTest cases start from the batches that prepare() inserts, act through a
 * function or a window's handlers, then read DJQ_ZB (batch headers) and DJQ_MX (single vouchers)
 * back with SQL. User messages go to a scripted prompter, so a test queues its answer before the
 * call that asks and reads the text afterwards.
 */
#include "vouchers/DJQ_AddForm.h"
#include "vouchers/DJQ_MainForm.h"
#include "vouchers/DJQ_OptionForm.h"
#include "vouchers/VoucherRules.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace vouchers;

// The last number is first + count - 1, and its length sets the width of the whole batch. For "95"
// and 10 that is 104, three characters, so the first becomes "095"; for "9901" and 100 it is
// 10000, so the first becomes "09901".
TEST(VoucherNumbers, LeadingZerosToTheWidthOfTheLastNumber)
{
    const struct {
        const char* first;
        int count;
        const char* firstNumber;
        const char* lastNumber;
    } cases[] = {
        {"1", 1, "1", "1"},
        {"1", 100, "001", "100"},
        {"9901", 100, "09901", "10000"},
        {"95", 10, "095", "104"},
        {"0095", 10, "095", "104"},  // typed zeros are not kept
        {"2024001", 3, "2024001", "2024003"},
        {"9999999990", 10, "9999999990", "9999999999"},  // ten characters still fit
    };
    for (const auto& c : cases) {
        // ASSERT on the size guards the first() and last() calls below, which must not run on an
        // empty list.
        const QStringList numbers = BatchNumbers(c.first, c.count);
        ASSERT_EQ(numbers.size(), c.count) << c.first;
        EXPECT_EQ(numbers.first(), c.firstNumber) << c.first;
        EXPECT_EQ(numbers.last(), c.lastNumber) << c.first;
        // LastNumber works the end out without building the list, so it has to agree with the last
        // entry of BatchNumbers. It is dereferenced here because it can also come back empty.
        EXPECT_EQ(*LastNumber(c.first, c.count), c.lastNumber) << c.first;
        for (const QString& n : numbers)
            EXPECT_EQ(n.size(), QString(c.lastNumber).size());
    }
    // The step from two to three digits lies inside this batch: 095, 096, 097, 098, 099, 100.
    // Positions 4 and 5 show that padding stops exactly where the number fills the width.
    EXPECT_EQ(BatchNumbers("95", 10).mid(4, 2), QStringList({"099", "100"}));
}

// A batch is refused as a whole with a VoucherBatchError whose text can be shown to the user. The
// length limit applies to the last number, not just the typed one: "9999999999" is accepted alone
// but not with a count of 2.
TEST(VoucherNumbers, RefusedBatches)
{
    const struct {
        const char* first;
        int count;
        const char* text;
    } cases[] = {
        {"9999999999", 2, "超过10位"},     // 10000000000 has eleven characters
        {"99999999999", 1, "超过10位"},
        {"12a", 5, "[起止号码]必须为数字！"},
        {"", 5, "[起止号码]必须为数字！"},
        {"-5", 5, "[起止号码]必须为数字！"},
        {"5", 0, "[发行数量]不能为零！"},
    };
    for (const auto& c : cases) {
        try {
            BatchNumbers(c.first, c.count);
            ADD_FAILURE() << "no refusal for " << c.first;
        } catch (const VoucherBatchError& e) {
            // The expected text only has to be contained, so the rows hold the telling part of the
            // message and not its full wording.
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.text))) << e.text().toStdString();
        }
    }
    // A first number that is not numeric gives an empty result here, where BatchNumbers throws.
    EXPECT_FALSE(LastNumber("1x", 3));
    // The limit is inclusive: eleven characters are too long, ten are not.
    EXPECT_TRUE(LastNumberTooLong("10000000000"));
    EXPECT_FALSE(LastNumberTooLong("9999999999"));
}

// The highest row reached counts, once for each whole multiple of its spend. With 100/10 and
// 300/40, 250 gives 2 x 10 = 20 and 650 gives 2 x 40 = 80. The hint names the nearer of the next
// multiple and the next row: from 250 both lie at 300, and the row's 40 is offered, not the
// multiple's 30.
TEST(VoucherAllowance, ThresholdRows)
{
    // The braces zero the rows, and a row left at zero counts as not filled in. With no row filled
    // there is no limit by spend, and the whole amount is allowed.
    Thresholds two{};
    two[0] = {100, 10};
    two[1] = {300, 40};
    Thresholds none{};
    Thresholds high{};
    high[2] = {500, 50};  // a row other than the first in use alone
    const struct {
        const char* name;
        // A reference to one of the tables above, which therefore have to outlive the cases.
        const Thresholds& rows;
        double amount;
        double allowed;
        const char* reached;
        const char* next;
    } cases[] = {
        {"two whole 100s", two, 250, 20, " 消费已满250元，可抵扣代金券20元。", "若再消费50元，即可抵扣代金券40元。"},
        {"two whole 300s", two, 650, 80, " 消费已满650元，可抵扣代金券80元。", "若再消费250元，即可抵扣代金券120元。"},
        {"exactly the first", two, 100, 10, " 消费已满100元，可抵扣代金券10元。", "若再消费100元，即可抵扣代金券20元。"},
        {"exactly the second", two, 300, 40, " 消费已满300元，可抵扣代金券40元。", "若再消费300元，即可抵扣代金券80元。"},
        {"none reached", two, 99.5, 0, " 消费已满99.5元，可抵扣代金券0元。", "若再消费0.5元，即可抵扣代金券10元。"},
        {"none filled", none, 250, 250, " 消费已满250元，可抵扣代金券250元。", ""},
        {"a later row alone", high, 1200, 100, " 消费已满1200元，可抵扣代金券100元。", "若再消费300元，即可抵扣代金券150元。"},
        {"a later row not reached", high, 120, 0, " 消费已满120元，可抵扣代金券0元。", "若再消费380元，即可抵扣代金券50元。"},
    };
    for (const auto& c : cases) {
        // One call yields the amount and both texts. Unlike the checkout version below, it still
        // returns a "reached" text with 0 when no row is reached, and it gives the next step
        // however far away it is.
        const Allowance a = AllowanceFor(c.rows, c.amount);
        EXPECT_DOUBLE_EQ(a.allowed, c.allowed) << c.name;
        EXPECT_EQ(a.reached, QString::fromUtf8(c.reached)) << c.name;
        EXPECT_EQ(a.next, QString::fromUtf8(c.next)) << c.name;
    }
}

// The checkout's allowance: the tier reached, whole multiples of it, and the next step only while
// it lies less than the reached tier's spend away; tiers in use but none reached give nothing.
TEST(VoucherAllowance, AtCheckout)
{
    // With these rows, 250 reaches the second one: 1 x 25, and the next multiple at 400 is 150
    // away, less than 200, so it is hinted. At 400 the next multiple is 600, a full 200 away, and
    // the hint stays empty.
    Thresholds two{};
    two[0] = {100, 10};
    two[1] = {200, 25};
    Thresholds none{};
    Thresholds noDeduction{};
    // A row with a spend but no deduction still counts as a tier. It is reported as the threshold
    // reached, yet allows nothing and produces no text.
    noDeduction[0] = {100, 0};
    const struct {
        const char* name;
        const Thresholds& rows;
        double base;
        double allowed;
        double threshold;
        const char* reached;
        const char* next;
    } cases[] = {
        {"tier 2, the next a multiple", two, 250, 25, 200, " 消费已满250元，可抵扣代金券25元。", "若再消费150元，即可抵扣代金券50元。"},
        {"tier 1, the next tier", two, 150, 10, 100, " 消费已满150元，可抵扣代金券10元。", "若再消费50元，即可抵扣代金券25元。"},
        {"exactly tier 1: the next a whole tier away", two, 100, 10, 100, " 消费已满100元，可抵扣代金券10元。", ""},
        {"a multiple a whole tier away", two, 400, 50, 200, " 消费已满400元，可抵扣代金券50元。", ""},
        {"none reached", two, 99, 0, 0, "", ""},
        {"no tier at all", none, 250, 250, 0, " 消费已满250元，可抵扣代金券250元。", ""},
        {"a tier without deduction", noDeduction, 250, 0, 100, "", ""},
    };
    for (const auto& c : cases) {
        const CheckoutAllowance a = AllowanceAtCheckout(c.rows, c.base);
        EXPECT_DOUBLE_EQ(a.allowed, c.allowed) << c.name;
        // A threshold of 0 occurs both when no tier is reached and when none is defined. Those two
        // cases differ in the allowance, 0 against the full base, and tierDefined tells them
        // apart.
        EXPECT_DOUBLE_EQ(a.threshold, c.threshold) << c.name;
        // Compares addresses, which works because rows is a reference; with a copy in the struct
        // the expectation would be true for each case.
        EXPECT_EQ(a.tierDefined, &c.rows != &none) << c.name;
        EXPECT_EQ(a.reached, QString::fromUtf8(c.reached)) << c.name;
        EXPECT_EQ(a.next, QString::fromUtf8(c.next)) << c.name;
    }
}

namespace {

// Batch P1 (10 元, valid from yesterday to tomorrow) with vouchers 01 free, 02 used by X1; batch
// P2 not valid yet, P3 expired, each with one voucher; today is the session date.
class VoucherTest : public testkit::DataModuleTest {
protected:
    // The base class prepares first, since dm and the connection are used right after it. The
    // session date is set to the fixed day, so the windows take their default dates from it and
    // not from the clock.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->SessionDate = today;
        batch("P1", "十元券", 10, today.addDays(-1), today.addDays(1));
        batch("P2", "新券", 20, today.addDays(1), today.addDays(30));
        batch("P3", "旧券", 5, today.addDays(-30), today.addDays(-1));
        // ZT is 0 for a free voucher and 1 for a used one, with ID naming the sale that used it.
        // The headers above carry a fixed count and number range of 1, so tests on these batches
        // must count the DJQ_MX rows instead.
        db::exec(conn(), "insert into DJQ_MX (PH, HM, ZT, ID) values ('P1', '01', 0, null), ('P1', '02', 1, 'X1'), "
                         "('P2', '21', 0, null), ('P3', '31', 0, null)");
    }
    // Inserts the header alone; vouchers have to be added separately. Without an issue date the
    // batch counts as issued today, which matters for the date filter of the management window.
    void batch(const char* ph, const char* mc, double mz, const QDate& from, const QDate& to, const QDate& issued = {})
    {
        db::exec(conn(), "insert into DJQ_ZB (PH, MC, MZ, SL, QH, ZH, RQ, QQ, ZQ, CZY, BZ) values "
                         "(:ph, :mc, :mz, 1, '1', '1', :rq, :qq, :zq, '张三', '')",
                 {{"ph", ph}, {"mc", mc}, {"mz", mz}, {"rq", (issued.isValid() ? issued : today).startOfDay()},
                  {"qq", from.startOfDay()}, {"zq", to.startOfDay()}});
    }
    int count(const char* sql, const QList<QPair<QString, QVariant>>& p = {})
    {
        return db::scalar(conn(), QString::fromUtf8(sql), p).toInt();
    }
    // Returns entries such as "02/1", number and state, so one list comparison covers both. The
    // order is that of text, not of value: "003" comes before "01".
    QStringList numbersOf(const char* ph)
    {
        QStringList out;
        db::Query q(conn(), "select HM, ZT from DJQ_MX where PH=:ph order by HM");
        q.bind("ph", QString::fromUtf8(ph)).exec();
        while (q.next())
            out << q.value(0).toString() + "/" + q.value(1).toString();
        return out;
    }
    // A batch that passes the save rules. The last number ZH is left unset because saving works it
    // out from QH and SL.
    VoucherBatch newBatch(const QString& ph, const QString& first, int count)
    {
        VoucherBatch b;
        b.PH = ph;
        b.MC = "满百券";
        b.MZ = 10;
        b.SL = count;
        b.QH = first;
        b.RQ = b.QQ = today;
        b.ZQ = today.addDays(60);
        b.CZY = "张三";
        return b;
    }

    // A fixed day keeps the results independent of the date of the run. The day before it is 29
    // February, so the first valid day of P1 also crosses a month end.
    QDate today = QDate(2024, 3, 1);
};

}  // namespace

// The validity range includes both ends: P1 runs from 29 February to 2 March, so its voucher 01 is
// accepted on those days and expired on 3 March. An accepted voucher carries its batch's face
// value and no message; a refused one has value 0 and a message naming the typed number.
TEST_P(VoucherTest, TypedNumberIsTestedAgainstItsBatch)
{
    const struct {
        const char* number;
        QDate day;
        bool accepted;
        double value;
        const char* message;
    } cases[] = {
        {"01", today, true, 10, ""},
        {"01", today.addDays(-1), true, 10, ""},  // the first day counts
        {"01", today.addDays(1), true, 10, ""},   // and the last
        {"02", today, false, 0, "代金券编号(02)已使用！"},
        {"99", today, false, 0, "代金券编号(99)不存在！"},
        {"21", today, false, 0, "代金券编号(21)尚未到使用期！"},
        {"31", today, false, 0, "代金券编号(31)已过期！"},
        {"01", today.addDays(2), false, 0, "代金券编号(01)已过期！"},
        {"01' or '1'='1", today, false, 0, "代金券编号(01' or '1'='1)不存在！"},
    };
    for (const auto& c : cases) {
        // The typed number is handled as plain text. The row with quotes in it must find no
        // voucher and come back unchanged in the message.
        const VoucherCheck v = CheckVoucher(conn(), c.number, c.day);
        EXPECT_EQ(v.accepted, c.accepted) << c.number;
        EXPECT_DOUBLE_EQ(v.value, c.value) << c.number;
        EXPECT_EQ(v.message, QString::fromUtf8(c.message)) << c.number;
    }
    // A voucher without its batch does not exist either.
    db::exec(conn(), "insert into DJQ_MX (PH, HM, ZT) values ('GONE', '77', 0)");
    // The value and the dates are held by the batch, so a voucher row without a header gets the
    // same answer as an unknown number.
    EXPECT_EQ(CheckVoucher(conn(), "77", today).message, "代金券编号(77)不存在！");
}

// The last argument chooses between creating, which generates the vouchers, and editing, which
// updates the header alone. Numbers already issued must not change through an edit.
TEST_P(VoucherTest, BatchSaveWritesVouchersThenBatchAndEditLeavesThem)
{
    SaveVoucherBatch(conn(), newBatch("B95", "95", 10), true);
    const QStringList numbers = numbersOf("B95");
    ASSERT_EQ(numbers.size(), 10);
    EXPECT_EQ(numbers.first(), "095/0");
    EXPECT_EQ(numbers.last(), "104/0");
    EXPECT_EQ(db::scalar(conn(), "select ZH from DJQ_ZB where PH='B95'").toString(), "104");
    EXPECT_EQ(db::scalar(conn(), "select SL from DJQ_ZB where PH='B95'").toInt(), 10);

    VoucherBatch edit = newBatch("B95", "1", 3);  // count and numbers of an edit are not used
    edit.MC = "改名券";
    edit.MZ = 20;
    edit.BZ = "备注";
    SaveVoucherBatch(conn(), edit, false);
    // The edit passed first number 1 and count 3. Had they been used, the list would have shrunk
    // from ten vouchers to three.
    EXPECT_EQ(numbersOf("B95"), numbers);
    db::Query q(conn(), "select MC, MZ, SL, QH, ZH, BZ from DJQ_ZB where PH='B95'");
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "改名券");
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 20);
    EXPECT_EQ(q.value(2).toInt(), 10);
    // The header keeps the first number as it was typed, "95", while the voucher itself is stored
    // padded as "095".
    EXPECT_EQ(q.value(3).toString(), "95");
    EXPECT_EQ(q.value(4).toString(), "104");
    EXPECT_EQ(q.value(5).toString(), "备注");
}

// Vouchers and header are one unit: if any insert fails, the rows written before it must go too.
// Otherwise numbers would stay taken by a batch that has no header.
TEST_P(VoucherTest, FailedBatchSaveWritesNothing)
{
    // The third voucher collides with one of P1, after two were inserted.
    db::exec(conn(), "insert into DJQ_MX (PH, HM, ZT) values ('P1', '003', 0)");
    // A count of 100 makes the numbers three wide, so 001 and 002 go in and 003 fails. The clash
    // is with another batch, which means a number is unique across batches and not just within its
    // own.
    EXPECT_THROW(SaveVoucherBatch(conn(), newBatch("BX", "1", 100), true), db::DbError);
    EXPECT_EQ(count("select count(*) from DJQ_ZB where PH='BX'"), 0);
    EXPECT_EQ(count("select count(*) from DJQ_MX where PH='BX'"), 0);
    // The row that was there first is untouched, and it sorts ahead of 01 as text.
    EXPECT_EQ(numbersOf("P1"), QStringList({"003/0", "01/0", "02/1"}));

    // Too long numbers: refused before the transaction.
    EXPECT_THROW(SaveVoucherBatch(conn(), newBatch("BL", "9999999999", 2), true), VoucherBatchError);
    EXPECT_EQ(count("select count(*) from DJQ_MX where PH='BL'"), 0);
    EXPECT_EQ(count("select count(*) from DJQ_ZB where PH='BL'"), 0);
    // An edit of a batch somebody deleted meanwhile is a failure, not a silent nothing.
    EXPECT_THROW(SaveVoucherBatch(conn(), newBatch("NONE", "1", 1), false), db::DbError);
}

// Drives the dialog through its handlers without showing it. A refused entry is cleared as well as
// reported, so a bad number cannot stay behind and be saved.
TEST_P(VoucherTest, BatchDialogTypingAndSave)
{
    // Without a row set the dialog opens for a new batch; with one and a row index it opens for
    // editing.
    TFormDJQ_Add d(nullptr, *dm);
    EXPECT_EQ(d.windowTitle(), "代金券信息－新增");
    // isVisibleTo tells whether the control would show together with the dialog. A plain isVisible
    // would be false for all of them, as the dialog is never shown.
    EXPECT_FALSE(d.btPrior->isVisibleTo(&d));
    EXPECT_TRUE(d.Label_Hint->isVisibleTo(&d));
    EXPECT_EQ(d.DateTimePicker_QQ->date(), today);

    d.Edit_PH->setText("P1");
    // Called directly, because setText does not move the focus and so no exit event would follow.
    d.Edit_PHExit();
    EXPECT_EQ(prompter.last().text, "该批号已经使用！");
    EXPECT_EQ(prompter.last().caption, "提示：");
    EXPECT_TRUE(d.Edit_PH->text().isEmpty());

    // The count is still empty here. The last number depends on it, so the first number is refused
    // until a count is given.
    d.Edit_QH->setText("95");
    d.Edit_QHExit();
    EXPECT_EQ(prompter.last().text, "[发行数量]不能为零！");
    EXPECT_TRUE(d.Edit_QH->text().isEmpty());

    d.Edit_SL->setText("10");
    const struct {
        const char* typed;
        const char* last;
        const char* message;  // empty: taken
    } firsts[] = {
        {"9x", "", "[起止号码]必须为数字！"},
        {"9999999995", "", "超过10位"},
        {"95", "104", ""},
    };
    // The count is 10 throughout: "9999999995" would end at 10000000004, eleven characters, and
    // "95" ends at 104. The good entry comes last, so the fields are filled when the loop ends.
    for (const auto& f : firsts) {
        prompter.clear();
        d.Edit_QH->setText(f.typed);
        d.Edit_QHExit();
        EXPECT_EQ(d.Edit_ZH->text(), f.last) << f.typed;
        if (*f.message) {
            ASSERT_EQ(prompter.count(), 1) << f.typed;
            EXPECT_TRUE(prompter.last().text.contains(QString::fromUtf8(f.message))) << f.typed;
            EXPECT_TRUE(d.Edit_QH->text().isEmpty()) << f.typed;
        } else {
            EXPECT_EQ(prompter.count(), 0) << f.typed;
        }
    }
    // A new count clears both numbers.
    d.Edit_SL->setText("12");
    // The numbers belong to the old count: with 12 vouchers from 95 the end would be 106, not the
    // 104 shown. Both are cleared so that the first must be entered again.
    d.Edit_SLChange();
    EXPECT_TRUE(d.Edit_QH->text().isEmpty());
    EXPECT_TRUE(d.Edit_ZH->text().isEmpty());
    d.Edit_SL->setText("10");
    d.Edit_QH->setText("95");
    d.Edit_QHExit();

    // Required fields in order.
    prompter.clear();
    // Each attempt stops at the first field missing, so filling one field brings up the next
    // message. The order is batch number, name, face value.
    d.btSaveClick();
    EXPECT_EQ(prompter.last().text, "请先填写[批号]！");
    d.Edit_PH->setText("B95");
    d.btSaveClick();
    EXPECT_EQ(prompter.last().text, "请先填写[代金券名称]！");
    d.Edit_MC->setText("满百券");
    d.btSaveClick();
    EXPECT_EQ(prompter.last().text, "请先填写[代金券面值]！");
    // The refused attempts must not have left vouchers behind.
    EXPECT_EQ(count("select count(*) from DJQ_MX where PH='B95'"), 0);
    d.Edit_MZ->setEditText("10");
    d.DateTimePicker_ZQ->setDate(today.addDays(30));
    d.btSaveClick();
    EXPECT_EQ(prompter.last().text, "保存成功！");
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(numbersOf("B95").size(), 10);
    EXPECT_EQ(db::scalar(conn(), "select CZY from DJQ_ZB where PH='B95'").toString(), "张三");
    // The date is converted by db::toDateTime rather than read from the raw value, and only its
    // day is compared.
    EXPECT_EQ(db::toDateTime(db::scalar(conn(), "select ZQ from DJQ_ZB where PH='B95'")).date(), today.addDays(30));
}

// First a save that fails in the database, then an edit of an existing batch. The inner block ends
// the first dialog before the row set is opened.
TEST_P(VoucherTest, BatchDialogFailureStaysOpenAndEditKeepsNumbers)
{
    {
        TFormDJQ_Add d(nullptr, *dm);
        d.Edit_PH->setText("BX");
        d.Edit_MC->setText("券");
        d.Edit_MZ->setEditText("5");
        d.Edit_SL->setText("3");
        d.Edit_QH->setText("1");  // 1..3 collides with nothing; 01 of P1 is not "1"
        d.Edit_QHExit();
        // Added after the first number was accepted, so the clash shows only when saving. Three
        // vouchers from 1 are one character wide, and the third, "3", is now taken.
        db::exec(conn(), "insert into DJQ_MX (PH, HM, ZT) values ('P1', '3', 0)");
        prompter.clear();
        d.btSaveClick();
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_TRUE(prompter.last().text.startsWith("保存失败！原因：")) << prompter.last().text.toStdString();
        EXPECT_NE(d.result(), QDialog::Accepted);
        EXPECT_EQ(count("select count(*) from DJQ_ZB where PH='BX'"), 0);
        // Vouchers 1 and 2 were inserted before the clash and have to be rolled back.
        EXPECT_EQ(count("select count(*) from DJQ_MX where PH='BX'"), 0);
        // Leaving the unsaved batch asks; No keeps it open.
        prompter.answerNo();
        // The answer must be queued before this call, because reject() asks at once.
        d.reject();
        EXPECT_EQ(prompter.last().text, "数据还没有保存，您确信要退出吗？");
        EXPECT_EQ(prompter.last().caption, "提示");
        // The second button is preset, so confirming without reading does not pick the first one.
        EXPECT_NE(prompter.last().flags & mb::DefaultButton2, 0u);
    }

    RowSet rows(conn());
    // The order decides what the index and MovePriorNext reach: P1 is row 0 and P2 follows. BX is
    // not among them because its save failed.
    rows.Open("select * from DJQ_ZB order by PH");
    TFormDJQ_Add d(nullptr, *dm, &rows, 0);
    EXPECT_EQ(d.windowTitle(), "代金券信息－编辑");
    EXPECT_FALSE(d.Label_Hint->isVisibleTo(&d));
    EXPECT_TRUE(d.btNext->isVisibleTo(&d));
    // Count and numbers are locked since the vouchers already exist, and the batch number since it
    // ties them to their header.
    EXPECT_FALSE(d.Edit_SL->isEnabled());
    EXPECT_FALSE(d.Edit_PH->isEnabled());
    EXPECT_FALSE(d.Edit_QH->isEnabled());
    EXPECT_EQ(d.Edit_PH->text(), "P1");
    EXPECT_EQ(d.DateTimePicker_QQ->date(), today.addDays(-1));
    d.MovePriorNext(1);  // nothing edited: no question
    EXPECT_EQ(d.Edit_PH->text(), "P2");
    d.MovePriorNext(-1);
    EXPECT_EQ(d.Edit_MC->text(), "十元券");
    d.Edit_MC->setText("拾元券");
    prompter.clear();
    d.btSaveClick();
    EXPECT_EQ(prompter.last().text, "保存成功！");
    EXPECT_EQ(db::scalar(conn(), "select MC from DJQ_ZB where PH='P1'").toString(), "拾元券");
    // Renaming the batch leaves its vouchers alone, including the "3" inserted above.
    EXPECT_EQ(numbersOf("P1"), QStringList({"01/0", "02/1", "3/0"}));
}

// Follows the window from an empty start through listing and filtering to deletion, which depends
// on whether any voucher of the batch is used.
TEST_P(VoucherTest, ManagementWindowListsFiltersAndDeletes)
{
    testkit::ChildTabs tabs(*dm);
    // Still valid today but issued on 1 March 2023. It has to be left out of the list, which shows
    // that the window filters by issue date and not by validity.
    batch("P0", "上年券", 1, today.addYears(-1), today, today.addYears(-1));
    TFormDJQ_Main w(nullptr, *dm);
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2024, 1, 1));
    EXPECT_EQ(w.DateTimePicker2->date(), today);
    // Nothing is listed until the user retrieves.
    EXPECT_TRUE(w.Label_Total->text().isEmpty());
    w.btRetrieveClick();
    ASSERT_EQ(w.batches().count(), 3);  // P0 was issued last year
    EXPECT_EQ(w.batches().value(0, "PH").toString(), "P1");

    const struct {
        int type;
        int rows;
        const char* label;
    } types[] = {{0, 2, "( 共2 张 ; 面值 20 )"}, {1, 1, "( 共1 张 ; 面值 10 )"}, {2, 1, "( 共1 张 ; 面值 10 )"}};
    // Changing the index refills the voucher list of the current batch, P1, without another
    // retrieve. The label multiplies the rows shown by the face value: 2 x 10 = 20 for all, 1 x 10
    // for either filter.
    for (const auto& t : types) {
        w.cbType->setCurrentIndex(t.type);
        EXPECT_EQ(w.vouchers().count(), t.rows) << t.type;
        EXPECT_EQ(w.Label_Total->text(), QString::fromUtf8(t.label)) << t.type;
    }
    w.cbType->setCurrentIndex(2);
    EXPECT_EQ(w.vouchers().value(0, "HM").toString(), "02");
    w.cbType->setCurrentIndex(0);

    // A batch with a used voucher stays.
    w.goToBatch(0);
    prompter.clear();
    w.btDeleteClick();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, "该代金券已有使用记录，不能删除！");
    EXPECT_EQ(prompter.last().caption, "提示：");
    EXPECT_EQ(count("select count(*) from DJQ_MX where PH='P1'"), 2);

    // Freed (the sale unapproved), it goes with its vouchers once confirmed.
    db::exec(conn(), "update DJQ_MX set ZT=0, ID=null where HM='02'");
    // Now that no voucher is used, the window goes on to its question. Answering No must leave the
    // batch in place.
    prompter.answerNo();
    w.btDeleteClick();
    EXPECT_EQ(prompter.last().text, "您确信要删除当前行吗?");
    EXPECT_EQ(count("select count(*) from DJQ_ZB where PH='P1'"), 1);
    prompter.answerYes();
    w.btDeleteClick();
    EXPECT_EQ(count("select count(*) from DJQ_ZB where PH='P1'"), 0);
    EXPECT_EQ(count("select count(*) from DJQ_MX where PH='P1'"), 0);
    // Only the vouchers of the deleted batch may go.
    EXPECT_EQ(count("select count(*) from DJQ_MX where PH='P2'"), 1);
    ASSERT_EQ(w.batches().count(), 2);
    // The selection passes to the batch that moved up, and its voucher list and total follow: one
    // voucher of 20.
    EXPECT_EQ(w.batches().value(w.currentBatch(), "PH").toString(), "P2");
    EXPECT_EQ(w.Label_Total->text(), "( 共1 张 ; 面值 20 )");

    // A voucher used between the look and the delete keeps its batch.
    db::exec(conn(), "update DJQ_MX set ZT=1 where HM='21'");
    // The function looks for used vouchers itself and does not rely on the check made by the
    // window. Throwing keeps the header as well as the vouchers.
    EXPECT_THROW(DeleteVoucherBatch(conn(), "P2"), VoucherBatchError);
    EXPECT_EQ(count("select count(*) from DJQ_ZB where PH='P2'"), 1);
}

// Saves through one dialog and reads back three ways: with SQL, with ReadThresholds and with a
// second dialog.
TEST_P(VoucherTest, OptionsRoundTripAndThresholdsRead)
{
    {
        TFormDJQ_Option o(nullptr, *dm);
        EXPECT_EQ(o.windowTitle(), "代金券选项");
        o.cbQY->setChecked(true);
        o.cbJF->setChecked(false);
        o.cbBH->setChecked(true);
        o.MZJE[0]->setValue(100);
        o.DKJE[0]->setValue(10);
        o.MZJE[1]->setValue(300);
        o.DKJE[1]->setValue(40);
        o.btSaveClick();
        EXPECT_EQ(prompter.last().text, "保存成功！");
    }
    // The check boxes are stored as the letters T and F, so code reading these columns has to
    // compare text.
    EXPECT_EQ(db::scalar(conn(), "select DJQ_QY from GG_XTBL").toString(), "T");
    EXPECT_EQ(db::scalar(conn(), "select DJQ_JF from GG_XTBL").toString(), "F");
    EXPECT_EQ(db::scalar(conn(), "select DJQ_BH from GG_XTBL").toString(), "T");
    const Thresholds rows = ReadThresholds(conn());
    EXPECT_DOUBLE_EQ(rows[1].spend, 300);
    EXPECT_DOUBLE_EQ(rows[1].deduct, 40);
    // The third row was never filled in. It reads as 0, which the allowance treats as not in use,
    // so 250 still gives 2 x 10 = 20 from the first row.
    EXPECT_DOUBLE_EQ(rows[2].spend, 0);
    EXPECT_DOUBLE_EQ(AllowanceFor(rows, 250).allowed, 20);
    // A new dialog has none of the first one's state, so what it shows must have been loaded from
    // storage.
    TFormDJQ_Option again(nullptr, *dm);
    EXPECT_TRUE(again.cbQY->isChecked());
    EXPECT_FALSE(again.cbJF->isChecked());
    EXPECT_DOUBLE_EQ(again.MZJE[1]->value(), 300);
}

TEST_P(VoucherTest, MenuOpensTheWindows)
{
    testkit::ChildTabs tabs(*dm);
    // Create() finds a window by its name, so registration has to come first.
    RegisterVoucherWindows();
    for (const char* name : {"TFormDJQ_Main", "TFormDJQ_Add", "TFormDJQ_Option"}) {
        std::unique_ptr<QWidget> w(WindowRegistry::Create(name, nullptr));
        ASSERT_TRUE(w) << name;
        // inherits() compares the class name known to Qt's meta-object system, which catches a
        // name registered for the wrong class.
        EXPECT_TRUE(w->inherits(name)) << name;
    }
}

// The TEST_P bodies above run only through this instantiation, which supplies their parameter. The
// plain TESTs at the top do not depend on it.
INSTANTIATE_BOTH_KINDS(VoucherTest);
