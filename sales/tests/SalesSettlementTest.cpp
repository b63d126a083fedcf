#include "XS_DHDForm.h"
#include "XS_THDForm.h"
#include "XS_XSDForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "SellerLogin.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <QComboBox>
#include <QLineEdit>

namespace {

using namespace sales;

const QString kSeveralRefused = "使用当前结算方式时,不能直接输入[收款金额],应在[结算金额分配]中操作！";
const QString kAboveDue = "使用当前结算方式时,[收款金额]不能大于[应收金额]！";

// The settlement fields of the sales windows on a set with cash, deposit, Alipay and the
// several-methods kind, a member customer with points and one medicine; 张三 of store S1.
class SalesSettlementTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsSeller(*dm);
        dm->Settings.JSFS = "01";
        dm->Settings.DEFAULT_KH = "K1";
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR, SYJF) values "
                         "('K1', '王会员', 3, 'T', '', '', 120)");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG, KMBM, KMQC, KM1BM) values "
                         "('01', '现金', 0, 'T', '1001', '库存现金', '1001'), ('02', '银行', 1, 'T', '1002', '银行存款', '1002'), "
                         "('05', '支付宝', 5, 'T', '', '', ''), ('09', '多帐户', 9, 'T', '', '', ''), "
                         "('08', '停用', 0, 'F', '', '', '')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG) values "
                         "('Y1', '阿莫西林', 'T', 15, 10, 0, 10, 'A')");
    }

    // A new document of the window whose one line makes the total `total`.
    static void start(TSalesDocumentForm& w, double total)
    {
        w.tbADDClick();
        setTotal(w, total);
    }
    static void setTotal(TSalesDocumentForm& w, double total)
    {
        GoodsDocument& d = w.document();
        d.lines().setValue(0, "YPBM", "Y1");
        d.lines().setValue(0, "SL", 1);
        d.lines().setValue(0, "JE", total);
        d.lines().setValue(0, "HJ", total);
        d.Totals(&w);
    }
    static void choose(TSalesDocumentForm& w, const QString& method)
    {
        const int i = w.cbJSFS->findData(method);
        ASSERT_GE(i, 0) << method.toStdString();
        w.cbJSFS->setCurrentIndex(i);
        Q_EMIT w.cbJSFS->activated(i);
    }
    static void type(TSalesDocumentForm& w, const QString& column, const QString& text)
    {
        QLineEdit* box = w.amountBox(column);
        box->setText(text);
        Q_EMIT box->editingFinished();
    }
    static double header(TSalesDocumentForm& w, const char* column) { return w.document().headerValue(column).toDouble(); }
    static QString lineMethods(TSalesDocumentForm& w)
    {
        RowSet& lines = w.document().side(0);
        QStringList m;
        for (int r = 0; r < lines.count(); ++r)
            m << lines.value(r, "XH").toString() + ":" + lines.value(r, "BM").toString().trimmed();
        return m.join(",");
    }
    static QString lineAmounts(TSalesDocumentForm& w, int row)
    {
        RowSet& lines = w.document().side(0);
        QStringList a;
        for (const char* c : {"SK", "ZL", "JSJE"})
            a << (lines.value(row, c).isNull() ? "-" : QString::number(lines.value(row, c).toDouble()));
        return a.join("/");
    }
};

}  // namespace

// The received amount of the note by method: the change and the amounts settled and open follow,
// the first line carries it; a non-cash method is capped at the due, the several-methods kind takes
// it only through the allocation. A refused text leaves the field as it was.
TEST_P(SalesSettlementTest, TheReceivedAmountFollowsTheMethod)
{
    const struct {
        const char* method;
        const char* typed;
        QString message;
        double SK, ZL, XJS, WJS;
        const char* firstLine;
    } cases[] = {
        {"01", "100", "", 100, 5, 95, 0, "100/5/95"},
        {"01", "50", "", 50, 0, 50, 45, "50/0/50"},
        {"02", "100", kAboveDue, 0, 0, 0, 95, "0/0/0"},
        {"02", "95", "", 95, 0, 95, 0, "95/0/95"},
        {"09", "10", kSeveralRefused, 0, 0, 0, 95, "0/0/0"},
        {"01", "abc", "[收款]的值[abc]不是合法的数字！", 0, 0, 0, 95, "0/0/0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.typed);
        TFormXS_XSD w(nullptr, *dm, false);
        start(w, 95);
        choose(w, c.method);
        prompter.clear();
        type(w, "SK", c.typed);
        if (c.message.isEmpty()) {
            EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
        } else {
            ASSERT_EQ(prompter.count(), 1);
            EXPECT_TRUE(prompter.last().text.contains(c.message)) << prompter.last().text.toStdString();
        }
        EXPECT_EQ(header(w, "SK"), c.SK);
        EXPECT_EQ(header(w, "ZL"), c.ZL);
        EXPECT_EQ(header(w, "XJS"), c.XJS);
        EXPECT_EQ(header(w, "EJS"), c.XJS);
        EXPECT_EQ(header(w, "WJS"), c.WJS);
        EXPECT_EQ(lineAmounts(w, 0), c.firstLine);
        EXPECT_EQ(w.amountBox("SK")->text(), c.message.isEmpty() ? QString::number(c.SK, 'f', 2) : QString());
    }
}

// A method chosen rebuilds the lines from scratch: one line of the method, or one per other
// enabled method for the several-methods kind; a non-cash method lowers an over-payment to the due,
// and the received amount goes on the first new line.
TEST_P(SalesSettlementTest, AMethodChosenRebuildsTheLines)
{
    TFormXS_XSD w(nullptr, *dm, false);
    start(w, 95);
    choose(w, "01");
    type(w, "SK", "100");
    EXPECT_EQ(lineMethods(w), "1:01");

    choose(w, "02");
    EXPECT_EQ(lineMethods(w), "1:02");
    EXPECT_EQ(header(w, "SK"), 95) << "only cash is over-paid";
    EXPECT_EQ(header(w, "ZL"), 0);
    EXPECT_EQ(lineAmounts(w, 0), "95/0/95");
    EXPECT_EQ(w.document().side(0).value(0, "KMQC").toString(), "银行存款");
    EXPECT_EQ(w.document().side(0).value(0, "LX").toInt(), 1);

    choose(w, "09");
    EXPECT_EQ(lineMethods(w), "1:01,2:02,3:05");
    EXPECT_EQ(lineAmounts(w, 0), "95/0/95");
    EXPECT_EQ(lineAmounts(w, 1), "-/-/-");
    EXPECT_EQ(w.btAssignJE->focusPolicy(), Qt::StrongFocus);

    choose(w, "01");
    EXPECT_EQ(lineMethods(w), "1:01");
    EXPECT_EQ(w.btAssignJE->focusPolicy(), Qt::NoFocus);
}

// A change of the total always clears what was received; a typed due sets the deduction.
TEST_P(SalesSettlementTest, TheTotalAndTheDueMoveTheOtherAmounts)
{
    TFormXS_XSD w(nullptr, *dm, false);
    start(w, 95);
    choose(w, "01");
    EXPECT_EQ(header(w, "YJS"), 95);
    EXPECT_EQ(header(w, "WJS"), 95);
    type(w, "SK", "100");
    ASSERT_EQ(header(w, "ZL"), 5);

    setTotal(w, 120);
    EXPECT_EQ(header(w, "YJS"), 120);
    EXPECT_EQ(header(w, "SK"), 0);
    EXPECT_EQ(header(w, "ZL"), 0);
    EXPECT_EQ(header(w, "XJS"), 0);
    EXPECT_EQ(header(w, "WJS"), 120);
    EXPECT_EQ(lineAmounts(w, 0), "0/0/0");
    EXPECT_EQ(w.amountBox("YJS")->text(), "120.00");

    setTotal(w, 100);
    type(w, "YJS", "90");
    EXPECT_EQ(header(w, "TJE"), 10);
    EXPECT_EQ(w.amountBox("TJE")->text(), "10.00");
    // The total again: the due follows it less the deduction.
    setTotal(w, 110);
    EXPECT_EQ(header(w, "YJS"), 100);
}

// 结算金额分配: the checkout for the several-methods kind only, with the member's points; while it
// writes the lines and amounts, the fields' handlers leave them alone; the window asks nothing.
TEST_P(SalesSettlementTest, TheNoteAllocatesThroughTheCheckout)
{
    testkit::PickerScript checkout("TFormAssignJE2");
    TFormXS_XSD w(nullptr, *dm, false);
    start(w, 95);
    choose(w, "01");
    w.btAssignJEClick();
    EXPECT_EQ(checkout.runs, 0) << "a plain method allocates nothing";

    choose(w, "09");
    QList<RowSet*> sets;
    checkout.act = [&](Pickers::Request& r) {
        sets = r.sets;
        // What the dialog writes; the focus leaving the received box under it is no entry.
        RowSet& header = *r.sets[0];
        header.setValue(0, "SK", 60);
        header.setValue(0, "XJS", 60);
        header.setValue(0, "WJS", 35);
        r.sets[2]->setValue(1, "SK", 60);
        r.sets[2]->setValue(1, "JSJE", 60);
        w.amountBox("SK")->setText("1");
        Q_EMIT w.amountBox("SK")->editingFinished();
    };
    prompter.clear();
    w.btAssignJEClick();
    ASSERT_EQ(checkout.runs, 1);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
    GoodsDocument& d = w.document();
    ASSERT_EQ(sets.size(), 7);
    EXPECT_EQ(sets[0], &d.header());
    EXPECT_EQ(sets[1], &d.lines());
    EXPECT_EQ(sets[2], &d.side(0));
    EXPECT_EQ(sets[3], &d.side(2)) << "the trace codes";
    EXPECT_EQ(sets[4], &d.side(1)) << "the insurance row";
    EXPECT_EQ(sets[6], nullptr) << "no till options";
    EXPECT_EQ(checkout.args.value("RemainingPoints").toDouble(), 120);
    EXPECT_EQ(header(w, "SK"), 60);
    EXPECT_EQ(lineAmounts(w, 0), "0/0/0");
    EXPECT_EQ(lineAmounts(w, 1), "60/-/60");
    EXPECT_EQ(w.amountBox("SK")->text(), "60.00");
    EXPECT_FALSE(w.allocating);
}

// The return: the amount refunded now goes on the first line and the open amount follows; its
// allocation dialog gets the return's insurance rows, for the several-methods kind only.
TEST_P(SalesSettlementTest, TheReturnRefundsOnItsLinesAndAllocatesWithItsInsuranceRows)
{
    testkit::PickerScript allocation("TFormAssignJE1");
    TFormXS_THD w(nullptr, *dm, false);
    start(w, 80);
    choose(w, "01");
    type(w, "XJS", "30");
    EXPECT_EQ(lineMethods(w), "1:01");
    EXPECT_EQ(w.document().side(0).value(0, "JSJE").toDouble(), 30);
    EXPECT_EQ(header(w, "YJS"), 80);
    EXPECT_EQ(header(w, "EJS"), 30);
    EXPECT_EQ(header(w, "WJS"), 50);
    w.btAssignJEClick();
    EXPECT_EQ(allocation.runs, 0);

    choose(w, "09");
    EXPECT_EQ(lineMethods(w), "1:01,2:02,3:05");
    EXPECT_EQ(w.document().side(0).value(0, "JSJE").toDouble(), 30) << "the current line takes the amount refunded";
    QList<RowSet*> sets;
    allocation.act = [&](Pickers::Request& r) {
        sets = r.sets;
        r.sets[1]->setValue(2, "JSJE", 30);
        r.sets[1]->setValue(0, "JSJE", QVariant());
        w.amountBox("XJS")->setText("5");
        Q_EMIT w.amountBox("XJS")->editingFinished();
    };
    w.btAssignJEClick();
    ASSERT_EQ(allocation.runs, 1);
    EXPECT_EQ(allocation.args.value("DocKind").toString(), "XTD");
    EXPECT_EQ(allocation.args.value("SourceID").toString(), "");
    ASSERT_EQ(sets.size(), 4);
    EXPECT_EQ(sets[0], &w.document().header());
    EXPECT_EQ(sets[1], &w.document().side(0));
    EXPECT_EQ(sets[2], &w.document().side(1)) << "the insurance rows";
    EXPECT_TRUE(w.document().side(0).value(0, "JSJE").isNull()) << "the dialog's lines stay";
    EXPECT_EQ(w.document().side(0).value(2, "JSJE").toDouble(), 30);
    EXPECT_EQ(header(w, "XJS"), 30);
}

// The order's single line always carries the prepayment, whatever the method.
TEST_P(SalesSettlementTest, TheOrdersLineCarriesThePrepayment)
{
    TFormXS_DHD w(nullptr, *dm, false);
    EXPECT_EQ(w.cbJSFS->findData("09"), -1) << "cash and deposit only";
    EXPECT_EQ(w.cbJSFS->findData("05"), -1);
    start(w, 200);
    type(w, "YJS", "50");
    EXPECT_EQ(header(w, "YJS"), 50);
    EXPECT_EQ(w.document().side(0).count(), 0);
    choose(w, "01");
    ASSERT_EQ(lineMethods(w), "1:01");
    EXPECT_EQ(w.document().side(0).value(0, "JSJE").toDouble(), 50);
    type(w, "YJS", "30");
    EXPECT_EQ(w.document().side(0).value(0, "JSJE").toDouble(), 30);
    choose(w, "02");
    EXPECT_EQ(lineMethods(w), "1:02");
    EXPECT_EQ(w.document().side(0).value(0, "KMQC").toString(), "银行存款");
    EXPECT_EQ(w.document().side(0).value(0, "JSJE").toDouble(), 30);
}

INSTANTIATE_BOTH_KINDS(SalesSettlementTest);
