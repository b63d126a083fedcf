#include "AssignJE2Form.h"
#include "CheckoutMethods.h"
#include "Paxlo.h"

#include "FakePaxlo.h"
#include "Modal.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"
#include "ui/InputQueryForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using settlement::paxlo::Method;

namespace {

// A till checkout of sale S1 (100 due) with the shared methods, its scan payments journaled on the
// test's set and run through the Paxlo stand-in in the test's program folder.
class ScanPaymentTest : public testkit::BothKinds {
protected:
    ScanPaymentTest() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override { InsertCheckoutMethods(conn()); }
    void open(bool till = true, const char* without = "")
    {
        if (db::scalar(conn(), "select count(*) from XSD_ZB where ID='S1'").toInt() == 0)
            db::exec(conn(), "insert into XSD_ZB (ID, ZJE, YJS, SH, BMBM, ZY, JSFSBM, JSFSMC) "
                             "values ('S1', 100, 100, 'F', 'D1', '零售[散客]', '09', '多帐户')");
        header = std::make_unique<RowSet>(conn());
        header->Open("select * from XSD_ZB where ID = :id", {{"id", "S1"}}, db::Name("XSD_ZB"));
        lines = std::make_unique<RowSet>(conn());
        lines->Open("select * from XSD_JS where ID = :id order by XH", {{"id", "S1"}}, db::Name("XSD_JS"));
        methods = std::make_unique<RowSet>(conn());
        methods->Open("select * from BM_JSFS where QY_FLAG = 'T' and BM<>:bm order by BM", {{"bm", QString(without)}},
                      db::Name("BM_JSFS"));
        options = std::make_unique<RowSet>(conn());
        options->Open("select * from GG_XTBL", {}, db::Name("GG_XTBL"));
        w = std::make_unique<TFormAssignJE2>(nullptr, *header, nullptr, *lines, nullptr, nullptr, *methods,
                                             till ? options.get() : nullptr, settlement::CheckoutSettings{false, "01", 0});
        w->ScanPayments.programFolder = folder.path();
        w->ScanPayments.machine = "01";
        w->ScanPayments.operatorCode = "E1";
        w->ScanPayments.operatorName = "张三";
        w->ScanPayments.askCode = [this](const QString& caption, QString& code) {
            captions << caption;
            code = "134567890123456789";
            return true;
        };
        w->show();
        QCoreApplication::processEvents();
    }
    int rowOf(const char* bm) const
    {
        for (int r = 0; r < lines->count(); ++r)
            if (lines->value(r, "BM").toString() == bm)
                return r;
        return -1;
    }
    double sk(const char* bm) const { return rowOf(bm) < 0 ? -1 : lines->value(rowOf(bm), "SK").toDouble(); }
    void typeCash(const QString& amount)
    {
        auto* model = w->DBGridEh1->view()->model();
        model->setData(model->index(rowOf("01"), lines->columnIndex("SK")), amount, Qt::EditRole);
    }
    QString journal()
    {
        QStringList out;
        db::Query q(conn(), "select DJID, FS, JE, ZT, JQM from JS_SMZF order by SJ, ID");
        q.exec();
        while (q.next())
            out << QString("%1 %2 %3 %4 %5").arg(q.value(0).toString(), q.value(1).toString()).arg(q.value(2).toDouble())
                       .arg(q.value(3).toInt()).arg(q.value(4).toString());
        return out.join("; ");
    }
    bool exchangeFilesGone(const testkit::FakePaxlo& p) const
    {
        for (const char* f : {"WxPayIn.xml", "WxPayOut.xml", "AliPayIn.xml", "AliPayOut.xml"})
            if (QFileInfo::exists(p.file(f)))
                return false;
        return true;
    }

    testkit::ProgramFolder folder;
    testkit::ScriptedPrompter prompter;
    std::unique_ptr<RowSet> header, lines, methods, options;
    std::unique_ptr<TFormAssignJE2> w;
    QStringList captions;
};

}  // namespace

// Each answer of Paxlo: what the row receives, what the cashier is told and how the journal ends.
// Due 100 with 40 in cash: the request carries 60, owner-only, and both files are gone afterwards.
TEST_P(ScanPaymentTest, TheAnswersDecideThePayment)
{
    const struct {
        const char* answer;
        double paid;
        QString told;
        int state;
    } cases[] = {
        {"0", 60, "[微信支付]成功！", 1},
        {"empty", 60, "[微信支付]成功！", 1},
        {"1", 0, "余额不足", 2},
        {"nocode", 0, "[微信支付]的结果不明，请到支付平台核实该笔交易！", 3},
        {"garbage", 0, "[微信支付]的结果不明，请到支付平台核实该笔交易！", 3},
        {"none", 0, "支付失败,请安装.net Framework4.0及以上版本", 3},
    };
    testkit::FakePaxlo paxlo(folder.path());
    for (const auto& c : cases) {
        db::exec(conn(), "delete from JS_SMZF");
        open();
        typeCash("40");
        paxlo.answer(c.answer, "余额不足");
        prompter.clear();
        QTest::keyClick(w.get(), Qt::Key_F5);
        EXPECT_EQ(prompter.texts(), QStringList{c.told}) << c.answer;
        EXPECT_EQ(sk("06"), c.paid) << c.answer;
        EXPECT_EQ(header->value(0, "WJS").toDouble(), 60 - c.paid) << c.answer;
        EXPECT_EQ(journal(), QString("S1 微信支付 60 %1 01").arg(c.state)) << c.answer;
        EXPECT_EQ(paxlo.arguments(), QStringList{"Wx"}) << c.answer;
        const QByteArray seen = paxlo.request();
        EXPECT_TRUE(seen.startsWith("600\n")) << c.answer << seen.toStdString();
        EXPECT_TRUE(seen.contains("<WxPayIn>\n    <out_trade_no>S1</out_trade_no>\n    <auth_code>134567890123456789</auth_code>\n"
                                  "    <total_fee>60</total_fee>\n    <body>零售[散客]</body>\n</WxPayIn>"))
            << seen.toStdString();
        EXPECT_TRUE(exchangeFilesGone(paxlo)) << c.answer;
        w.reset();
    }
    EXPECT_EQ(captions.value(0), "微信支付");
    EXPECT_FALSE(db::scalar(conn(), "select count(*) from JS_SMZF where XX like '%1345678%'").toInt()) << "never the code";
}

// Alipay's request carries its own fields in order; the amount as the shortest decimal, and a paid
// row is refused before Paxlo runs again; reset and closing without OK keep the money taken.
TEST_P(ScanPaymentTest, APaidRowStaysPaid)
{
    testkit::FakePaxlo paxlo(folder.path());
    paxlo.answer("0");
    db::exec(conn(), "insert into XSD_ZB (ID, ZJE, YJS, SH, BMBM, ZY) values ('S1', 1000012.5, 1000012.5, 'F', 'D1', '零售')");
    open();
    w->ScanPayments.askCode = {};
    testkit::onNextModal([](QWidget* dialog) {
        auto* q = qobject_cast<TFormInputQuery*>(dialog);
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->windowTitle(), "支付宝支付");
        EXPECT_EQ(q->Edit1->echoMode(), QLineEdit::Normal);
        q->Edit1->setText("28");
        q->accept();
    });
    QTest::keyClick(w.get(), Qt::Key_F6);
    EXPECT_EQ(sk("05"), 1000012.5);
    const QByteArray seen = paxlo.request();
    EXPECT_TRUE(seen.contains("<AliPayIn>\n    <out_trade_no>S1</out_trade_no>\n    <auth_code>28</auth_code>\n"
                              "    <total_amount>1000012.5</total_amount>\n    <subject>条码支付</subject>\n"
                              "    <body>零售</body>\n    <operator_id>E1</operator_id>\n    <store_id>D1</store_id>\n</AliPayIn>"))
        << seen.toStdString();
    EXPECT_TRUE(w->btOK->hasFocus() || !QApplication::focusWidget());

    paxlo.forget();
    prompter.clear();
    w->btAliPay->click();
    EXPECT_EQ(prompter.texts(), QStringList{"已支付成功，不能重复支付！"});
    EXPECT_TRUE(paxlo.arguments().isEmpty()) << "Paxlo did not run";

    w->btReset->click();
    EXPECT_EQ(sk("05"), 1000012.5) << "a reset keeps the money taken";
    EXPECT_EQ(sk("01"), 0);
    w->reject();
    ASSERT_EQ(lines->count(), 1) << "closing without OK keeps the paid row alone";
    EXPECT_EQ(lines->value(0, "BM").toString(), "05");
    EXPECT_EQ(header->value(0, "SK").toDouble(), 1000012.5);
    EXPECT_EQ(settlement::paxlo::AmountText(0), "0");
    EXPECT_EQ(settlement::paxlo::AmountText(12.5), "12.5");
    EXPECT_EQ(settlement::paxlo::AmountText(1e-7), "0.0000001");
    EXPECT_EQ(settlement::paxlo::AmountText(123456789012.25), "123456789012.25");
}

// What stops a scan before Paxlo runs: no method row, no folder, no program, an old answer that
// cannot be removed; a sale with a scan of unknown outcome is paid again only after the question.
TEST_P(ScanPaymentTest, RefusalsBeforePaxloRuns)
{
    open(true, "06");
    prompter.clear();
    w->btWxPay->click();
    EXPECT_EQ(prompter.texts(), QStringList{"没有找到与[微信支付]相对应的结算方式！"});
    w.reset();

    open();
    prompter.clear();
    w->btWxPay->click();
    EXPECT_EQ(prompter.texts(), QStringList{"请先配置[微信支付]的相关参数！"});
    EXPECT_TRUE(captions.isEmpty()) << "no code asked";

    testkit::FakePaxlo bare(folder.path(), false);
    prompter.clear();
    w->btWxPay->click();
    EXPECT_EQ(prompter.texts(), QStringList{"[" + QDir::toNativeSeparators(bare.program()) + "]文件不存在！"});
    EXPECT_TRUE(exchangeFilesGone(bare)) << "the request holds the payment code";
    EXPECT_EQ(sk("06"), 0);
    w.reset();

    ASSERT_TRUE(QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath("paxlo-simulator"), bare.program()));
    QDir().mkpath(bare.file("WxPayOut.xml/kept"));
    open();
    prompter.clear();
    w->btWxPay->click();
    EXPECT_EQ(prompter.texts(), QStringList{"[" + QDir::toNativeSeparators(bare.file("WxPayOut.xml")) + "]文件无法删除，不能继续支付！"});
    EXPECT_TRUE(bare.arguments().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(bare.file("WxPayIn.xml")));
    QDir(bare.file("WxPayOut.xml")).removeRecursively();

    // An answer nobody can read leaves the sale in doubt: the next scan asks first.
    bare.answer("garbage");
    prompter.clear();
    w->btWxPay->click();
    bare.answer("0");
    prompter.clear();
    prompter.answerNo();
    w->btWxPay->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("当前单据已有扫码支付尚未完成或结果不明")) << prompter.last().text.toStdString();
    EXPECT_EQ(sk("06"), 0);
    prompter.answerYes();
    w->btWxPay->click();
    EXPECT_EQ(sk("06"), 100);
}

// A till killed after Paxlo took the money leaves a scan of a sale never approved: the next
// checkout on this workstation names it, and Yes marks it reconciled; another workstation's and an
// approved sale's are not named. At the back office the buttons are hidden and F5 does nothing.
TEST_P(ScanPaymentTest, AnAbandonedScanIsNamedAtTheNextOpening)
{
    db::exec(conn(), "insert into XSD_ZB (ID, YJS, SH) values ('S8', 30, 'T')");
    settlement::paxlo::JournalPending(conn(), "S0", Method::WeChat, 60, "01", "张三");
    settlement::paxlo::JournalPending(conn(), "S8", Method::Alipay, 30, "01", "张三");
    settlement::paxlo::JournalPending(conn(), "S9", Method::Alipay, 20, "02", "李四");
    prompter.answerYes();
    open();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, "本机以下单据的扫码支付尚未落单：\nS0  微信支付  60.00\n请到支付平台核实并处理。已核实完毕吗？");
    EXPECT_EQ(db::scalar(conn(), "select ZT from JS_SMZF where DJID='S0'").toInt(), 4);
    EXPECT_EQ(db::scalar(conn(), "select ZT from JS_SMZF where DJID='S9'").toInt(), 0);
    w.reset();
    prompter.clear();
    open();
    EXPECT_EQ(prompter.count(), 0) << "named once";
    w.reset();

    testkit::FakePaxlo paxlo(folder.path());
    open(false);
    EXPECT_FALSE(w->btWxPay->isVisible());
    QTest::keyClick(w.get(), Qt::Key_F5);
    w->btWxPayClick();
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_TRUE(paxlo.arguments().isEmpty());
}

// A paid scan the sale's lines lost (read again after a failed posting) is back on its line at the
// next opening, and a second scan is refused; a refused or reconciled one is not.
TEST_P(ScanPaymentTest, APaidScanComesBackForTheNextAttempt)
{
    using namespace settlement::paxlo;
    const QString paid = JournalPending(conn(), "S1", Method::WeChat, 60, "01", "张三");
    JournalComplete(conn(), paid, Paid, "ok");
    const QString refused = JournalPending(conn(), "S1", Method::Alipay, 100, "01", "张三");
    JournalComplete(conn(), refused, Refused, "余额不足");
    const QString other = JournalPending(conn(), "S2", Method::Alipay, 5, "02", "李四");
    JournalComplete(conn(), other, Paid, "ok");
    testkit::FakePaxlo paxlo(folder.path());
    open();
    EXPECT_EQ(sk("06"), 60);
    EXPECT_EQ(sk("05"), 0);
    EXPECT_EQ(header->value(0, "WJS").toDouble(), 40);
    prompter.clear();
    w->btWxPay->click();
    EXPECT_EQ(prompter.texts(), QStringList{"已支付成功，不能重复支付！"});
    EXPECT_TRUE(paxlo.arguments().isEmpty());
    w.reset();
    db::exec(conn(), "update JS_SMZF set ZT=4 where ID=:id", {{"id", paid}});
    open();
    EXPECT_EQ(sk("06"), 0) << "reconciled: nothing comes back";
}

INSTANTIATE_BOTH_KINDS(ScanPaymentTest);
