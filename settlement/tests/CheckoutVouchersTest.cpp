/*
 * Tests vouchers at the checkout through the real window, TFormAssignJE2, and the CheckoutVouchers
 * object it owns. A test first sets the promotion switches in GG_XTBL and the answers of the
 * services, then calls open(), which stores a sale, reads the row sets and shows the window;
 * changes to the switches after that are not in the options set the window was given. Input goes
 * in through the grid, the F7 box or Enter(), and the results are read from the voucher row, the
 * header and the prompter. Before a second open() the window must be reset and the old sale
 * deleted.
 */
#include "AssignJE2Form.h"
#include "CheckoutMethods.h"

#include "Modal.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"
#include "ui/InputQueryForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

// The checkout at the till with a voucher method 07 beside the shared ones; the voucher rules and
// the coupon service are stand-ins that answer from tables and record what they were asked.
class CheckoutVouchersTest : public testkit::BothKinds {
protected:
    CheckoutVouchersTest() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        InsertCheckoutMethods(conn());
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, KMBM, QY_FLAG) values ('07', '代金券', 4, '6602', 'T')");
        // The starting point for the tests: promotion on, voucher numbers required, open to
        // non-members, special lines counted.
        db::exec(conn(), "update GG_XTBL set DJQ_QY='T', DJQ_BH='F', DJQ_HY='F', DJQ_DZ='F'");
        // Looks up the field at each call, so a test can change the allowance after this point.
        // The answer ignores the base, which is merely recorded: a base of 180 still yields 25.
        services.allowance = [this](double base) {
            bases.append(base);
            return allowance;
        };
        // Records the number before it answers or throws. "BROKEN" stands for a failing database,
        // and a number not in the table gets a refusal with its own text.
        services.checkVoucher = [this](const QString& number) {
            asked.append(number);
            if (number == "BROKEN")
                throw db::DbError("connection reset");
            return paper.value(number, CheckoutVoucherCheck{false, 0, "代金券编号(" + number + ")不存在！"});
        };
        // Two ways to fail: false for an unknown code, an exception for a service that does not
        // answer. The value is set on success alone.
        services.couponValue = [this](const QString& code, double& value) {
            asked.append(code);
            if (code == "C0000000DOWN")
                throw std::runtime_error("no answer");
            if (!coupons.contains(code))
                return false;
            value = coupons.value(code);
            return true;
        };
        allowance = {true, 100, 25, " 消费已满250元，可抵扣代金券25元。", "若再消费150元，即可抵扣代金券50元。"};
        // 2046 is the beginning of 20461 on purpose: a search for used numbers by plain text would
        // take the shorter one for used once the longer is on the row.
        paper = {{"0000000001", {true, 20, {}}}, {"20461", {true, 10, {}}}, {"2046", {true, 10, {}}}};
        coupons = {{"C1234567890", 5}};
    }
    // The ID is fixed at S1, and zje serves as both the total and the amount due.
    void open(double zje, bool member = true, double nonDiscount = 0)
    {
        db::exec(conn(), "insert into XSD_ZB (ID, ZJE, YJS, SH, JSFSBM, JSFSMC) values ('S1', :z, :z, 'F', '09', '多帐户')", {{"z", zje}});
        header = std::make_unique<RowSet>(conn());
        header->Open("select * from XSD_ZB where ID = :id", {{"id", "S1"}}, db::Name("XSD_ZB"));
        lines = std::make_unique<RowSet>(conn());
        lines->Open("select * from XSD_JS where ID = :id order by XH", {{"id", "S1"}}, db::Name("XSD_JS"));
        methods = std::make_unique<RowSet>(conn());
        methods->Open("select * from BM_JSFS where QY_FLAG = 'T' order by BM", {}, db::Name("BM_JSFS"));
        options = std::make_unique<RowSet>(conn());
        options->Open("select * from GG_XTBL", {}, db::Name("GG_XTBL"));
        w = std::make_unique<TFormAssignJE2>(nullptr, *header, nullptr, *lines, nullptr, nullptr, *methods, options.get(),
                                             settlement::CheckoutSettings{false, "01", 0});
        // Member state, excluded amount and services are in place before show(), because the
        // opening already works out the allowance and the button from them.
        w->IsMember = member;
        w->NonDiscountAmount = nonDiscount;
        w->VoucherServices = services;
        w->show();
        // Delivers the events show() has queued, so the tests look at a window that has finished
        // opening.
        QCoreApplication::processEvents();
    }
    int voucherRow() const
    {
        for (int r = 0; r < lines->count(); ++r)
            if (lines->value(r, "BM").toString() == "07")
                return r;
        return -1;
    }
    // A null SK reads as 0 here, so "0 PH= HM=" is the untouched row. PH lists the paper numbers
    // separated by commas, HM holds the coupon code.
    QString row() const
    {
        const int r = voucherRow();
        return QString::number(lines->value(r, "SK").toDouble()) + " PH=" + lines->value(r, "PH").toString() +
               " HM=" + lines->value(r, "HM").toString();
    }
    // Writes through the grid's model with the edit role, as a cell editor does, so the input
    // passes the window's checks. Whether it was accepted shows in the prompter and in row(), not
    // in the result.
    bool typeCell(const char* field, const QString& text)
    {
        auto* model = w->DBGridEh1->view()->model();
        model->setData(model->index(voucherRow(), lines->columnIndex(field)), text, Qt::EditRole);
        return true;
    }

    // The window is declared last and so destroyed first, while the row sets and the tables its
    // services read still exist.
    testkit::ScriptedPrompter prompter;
    CheckoutVoucherServices services;
    CheckoutVoucherAllowance allowance;
    QHash<QString, CheckoutVoucherCheck> paper;
    QHash<QString, double> coupons;
    QList<double> bases;
    QStringList asked;
    std::unique_ptr<RowSet> header, lines, methods, options;
    std::unique_ptr<TFormAssignJE2> w;
};

}  // namespace

// Opening: the promotion's switches decide the button, the base handed to the thresholds and the
// hint on the message line.
TEST_P(CheckoutVouchersTest, TheOpeningFollowsThePromotion)
{
    // "Off" never asks for an allowance, whereas a non-member is refused after the question was
    // asked. Ignoring numbers disables the button but keeps the 25. Leaving out special lines
    // gives a base of 300 - 120 = 180.
    const struct {
        const char* name;
        const char* sets;
        bool member;
        double nonDiscount;
        double base;  // -1: not asked
        bool button;
        double allowed;
        QString message;
    } cases[] = {
        {"off", "DJQ_QY='F'", true, 0, -1, false, 0, "无提示信息"},
        {"numbers required", "DJQ_QY='T'", true, 0, 300, true, 25, " 消费已满250元，可抵扣代金券25元。若再消费150元，即可抵扣代金券50元。"},
        {"numbers ignored", "DJQ_BH='T'", true, 0, 300, false, 25, " 消费已满250元，可抵扣代金券25元。若再消费150元，即可抵扣代金券50元。"},
        {"members only, a member", "DJQ_HY='T'", true, 0, 300, true, 25, " 消费已满250元，可抵扣代金券25元。若再消费150元，即可抵扣代金券50元。"},
        {"members only, no member", "DJQ_HY='T'", false, 0, 300, false, 0, "无提示信息"},
        {"special lines left out", "DJQ_DZ='T'", true, 120, 180, true, 25, " 消费已满250元，可抵扣代金券25元。若再消费150元，即可抵扣代金券50元。"},
    };
    for (const auto& c : cases) {
        db::exec(conn(), "delete from XSD_ZB");
        // Puts all four switches back before a case changes its one, so no case inherits from the
        // one before.
        db::exec(conn(), "update GG_XTBL set DJQ_QY='T', DJQ_BH='F', DJQ_HY='F', DJQ_DZ='F'");
        db::exec(conn(), QString("update GG_XTBL set ") + c.sets);
        bases.clear();
        open(300, c.member, c.nonDiscount);
        EXPECT_EQ(bases, c.base < 0 ? QList<double>{} : QList<double>{c.base}) << c.name;
        EXPECT_EQ(w->btVoucher->isEnabled(), c.button) << c.name;
        EXPECT_EQ(w->vouchers()->allowance(), c.allowed) << c.name;
        EXPECT_EQ(w->PanelMessage->text(), c.message) << c.name;
        w.reset();
    }
}

// Typing on the voucher row: with numbers required neither an amount nor a number; with numbers
// ignored an amount up to the allowance, and any number.
TEST_P(CheckoutVouchersTest, TypingOnTheVoucherRow)
{
    open(300);
    prompter.clear();
    typeCell("SK", "10");
    typeCell("PH", "0000000001");
    EXPECT_EQ(prompter.texts(), QStringList({"当前结算方式不能直接输入[收款]！", "不能在[票据号码]中直接填写代金券的号码！"}));
    EXPECT_EQ(row(), "0 PH= HM=");
    w.reset();

    db::exec(conn(), "delete from XSD_ZB");
    db::exec(conn(), "update GG_XTBL set DJQ_BH='T'");
    open(300);
    prompter.clear();
    // One cent above the allowance is refused and exactly 25 is taken. "A7" is in no table, which
    // shows that the number is not checked in this mode.
    typeCell("SK", "25.01");
    EXPECT_EQ(prompter.texts(), QStringList{"当前结算方式的[收款]不能大于可抵扣代金券金额(25)！"});
    typeCell("SK", "25");
    typeCell("PH", "A7");
    EXPECT_EQ(row(), "25 PH=A7 HM=");
    EXPECT_EQ(header->value(0, "WJS").toDouble(), 275);
}

// F7: the input box, then a paper voucher or the one coupon; refusals leave the row as it was, and
// the allowance caps the total.
TEST_P(CheckoutVouchersTest, VouchersAndOneCouponWithinTheAllowance)
{
    allowance.allowed = 40;
    open(300);
    // The handler is set up before the key press, since the box is modal and holds up the call
    // that opens it until it is closed.
    testkit::onNextModal([](QWidget* dialog) {
        auto* q = qobject_cast<TFormInputQuery*>(dialog);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->windowTitle(), "代金券输入");
        q->Edit1->setText("0000000001");
        q->accept();
    });
    QTest::keyClick(w.get(), Qt::Key_F7);
    EXPECT_EQ(row(), "20 PH=0000000001 HM=") << "ten characters: a paper voucher";
    EXPECT_EQ(asked, QStringList{"0000000001"});
    testkit::onNextModal([](QWidget* dialog) { qobject_cast<TFormInputQuery*>(dialog)->reject(); });
    w->btVoucher->click();
    EXPECT_EQ(row(), "20 PH=0000000001 HM=") << "cancelled";

    const int r = voucherRow();
    settlement::CheckoutVouchers& v = *w->vouchers();
    // The steps build on each other: 20 + 5 + 10 = 35, then the next 10 is cut to 5 at the
    // allowance of 40. The second coupon is unknown to the service, yet the box names the limit of
    // one, so that rule takes precedence. A database error ends as a box with its text and does
    // not escape Enter().
    const struct {
        const char* code;
        bool taken;
        const char* message;
        const char* after;
    } steps[] = {
        {"0000000001", false, "代金券编号(0000000001)已使用！", "20 PH=0000000001 HM="},
        {"C1234567890", true, "", "25 PH=0000000001 HM=C1234567890"},
        {"C2234567890", false, "一次交易只能使用一张微信代金券！", "25 PH=0000000001 HM=C1234567890"},
        {"NOSUCH", false, "代金券编号(NOSUCH)不存在！", "25 PH=0000000001 HM=C1234567890"},
        {"BROKEN", false, "connection reset", "25 PH=0000000001 HM=C1234567890"},
        {"20461", true, "", "35 PH=0000000001,20461 HM=C1234567890"},
        {"2046", true, "", "40 PH=0000000001,20461,2046 HM=C1234567890"},
        {"0000000009", false, "[代金券]用多了！", "40 PH=0000000001,20461,2046 HM=C1234567890"},
    };
    // Made valid so that its refusal can come from the used-up allowance alone, not from an
    // unknown number.
    paper.insert("0000000009", {true, 5, {}});
    for (const auto& s : steps) {
        prompter.clear();
        EXPECT_EQ(v.Enter(r, s.code), s.taken) << s.code;
        EXPECT_EQ(prompter.count() == 0 ? QString() : prompter.last().text, QString(s.message)) << s.code;
        EXPECT_EQ(row(), s.after) << s.code;
    }
    EXPECT_EQ(header->value(0, "WJS").toDouble(), 260);
}

// The coupon service: none, or one that does not answer, is told alike; the cap fills the
// allowance once and refuses a voucher that would add nothing.
TEST_P(CheckoutVouchersTest, TheCapAndTheSilentService)
{
    open(300);
    const int r = voucherRow();
    settlement::CheckoutVouchers& v = *w->vouchers();
    prompter.clear();
    EXPECT_FALSE(v.Enter(r, "C9999999999"));
    EXPECT_FALSE(v.Enter(r, "C0000000DOWN"));
    EXPECT_EQ(prompter.texts(), QStringList({"代金券编号(C9999999999)不存在或已经核销！", "代金券编号(C0000000DOWN)不存在或已经核销！"}));
    EXPECT_TRUE(v.Enter(r, "0000000001"));
    EXPECT_TRUE(v.Enter(r, "20461"));
    EXPECT_EQ(row(), "25 PH=0000000001,20461 HM=") << "20 + 10 capped at 25";
    prompter.clear();
    // 2046 is valid and worth 10, but the row already stands at 25, so nothing of it would count.
    EXPECT_FALSE(v.Enter(r, "2046"));
    EXPECT_EQ(prompter.texts(), QStringList{"[代金券]用多了！"});

    // No tier reached: the button is on, every voucher is too much.
    w.reset();
    db::exec(conn(), "delete from XSD_ZB");
    // A valid answer that allows 0, set before open() because the window asks while opening.
    allowance = {true, 0, 0, {}, {}};
    open(99);
    EXPECT_TRUE(w->btVoucher->isEnabled());
    EXPECT_EQ(w->PanelMessage->text(), "无提示信息");
    prompter.clear();
    // The row and the vouchers object are fetched anew, since r and v belong to the window and
    // lines that were replaced.
    EXPECT_FALSE(w->vouchers()->Enter(voucherRow(), "0000000001"));
    EXPECT_EQ(prompter.texts(), QStringList{"[代金券]用多了！"});
}

INSTANTIATE_BOTH_KINDS(CheckoutVouchersTest);
