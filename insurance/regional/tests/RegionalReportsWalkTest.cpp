// A new account set's first use of the 银海 and 东软(重庆) report windows: each opened from its menu
// item and worked by keys (Alt+H, Alt+C) against the vendor's stand-in, with only what a user types.
// The detail, uncertain-trade and check windows start from a sale the cashier settled at the till
// (F12/F4 in the payment dialog, F1) against the same stand-in, so what they show is what the till
// stored.
#include "NeuSoftStandIn.h"
#include "RegionalInsurance.h"
#include "YB_NeuSoftReportForms.h"
#include "YB_YinhaiReportForms.h"
#include "YinhaiStandIn.h"

#include "AssignJE2Form.h"
#include "ChildTabs.h"
#include "KeysIntoFocus.h"
#include "Modal.h"
#include "NewSet.h"
#include "XS_XSD_POSForm.h"
#include "app/MainForm.h"
#include "db/Db.h"
#include "lists/Pickers.h"
#include "print/CurrentPrinter.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class RegionalReportsWalk : public newset::WalkTest {
protected:
    void open(const QString& vendor)
    {
        newset::LogInAdministrator(*dm);
        dm->Settings.InsuranceVendor = vendor;
        RegisterRegionalInsurance();
        dm->StartInsuranceModule();
        main = std::make_unique<TFormMain>();
        dm->MainForm = main.get();
    }
    void TearDown() override
    {
        tabs.reset();
        if (dm) {
            dm->MainForm = nullptr;
            main.reset();
            dm->Settings.InsuranceVendor = QStringLiteral("无");
            dm->StartInsuranceModule();
        }
        DataModuleTest::TearDown();
    }
    static void alt(QWidget* window, Qt::Key key) { QTest::keyClick(newset::focusIn(window), key, Qt::AltModifier); }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    // What the shop set up before its first insured sale, as its windows store it: a warehouse,
    // the default customer, the insurance card as a settlement method, one medicine matched to
    // the insurer's catalogue with stock, and the login's department and till.
    void setUpShop()
    {
        sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('0101', '一号库', '常温', '01', 'T')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) select '0000', '管理员', 'T', '01', '销售岗' "
            "where not exists (select 1 from BM_YG where BM='0000')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, YINFYE, LJXF, LJJF, SYJF, DXJF) values "
            "('K1', '散客', 4, 'T', '01', 0, 0, 0, 0, 0)");
        sql("insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('4', '医保卡', 3, 'T')");
        sql("insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, DZ_FLAG, JF_FLAG, ZP_FLAG, JLDW, YBBM) "
            "values ('Y1', '阿莫西林', 'AMXL', 'T', 15, 4, 0, 10, 'A', 'T', 'T', 'F', '盒', 'YB1')");
        sql("insert into YB_YPXX (ID, YbCode, YbName) values ('1', 'YB1', '阿莫西林胶囊')");
        sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ) values "
            "('01', '0101', '一号库', 'Y1', 'B1', 'R1', 5, 5, 0, 20, 4)");
        // The login's day is the server's: the till's settlement falls in it.
        dm->SessionDate = QDate::currentDate();
        dm->OperatorDept = QStringLiteral("01");
        dm->MachineCode = QStringLiteral("01");
        dm->Settings.JSFS = QStringLiteral("1");
        dm->Settings.DEFAULT_KH = QStringLiteral("K1");
    }
    // The cashier's insured sale of one box (15, with the set's 17% tax 17.55): scanned by its
    // short name, the card read by F12 when cardKey, F9, F4 in the payment dialog (the insurer
    // settles), F1. The sale's number.
    QString tillSale(bool cardKey)
    {
        settlement::RegisterCheckoutPayment();
        report::CurrentPrinter().outputFile = folder.path() + "/receipt.pdf";
        auto w = std::make_unique<TFormXS_XSD_POS>(nullptr, *dm);
        till::TTillSaleFrame& f = w->sale();
        f.NewSaleNumber();
        const QString id = f.document().currentId();
        f.Edit_Codebar->setFocus();
        QTest::keyClicks(f.Edit_Codebar, "AMXL");
        QTest::keyClick(f.Edit_Codebar, Qt::Key_Return);
        f.grid().view()->setFocus();
        if (cardKey)
            QTest::keyClick(f.grid().view(), Qt::Key_F12);
        bool paid = false;
        testkit::onNextModal([&](QWidget* d) {
            auto* pay = qobject_cast<TFormAssignJE2*>(d);
            if (!pay)
                return;
            paid = true;
            QTableView* grid = pay->DBGridEh1->view();
            QTest::keyClick(grid, Qt::Key_F4);
            QTest::keyClick(grid, Qt::Key_F1);
            if (d->isVisible())
                QTest::keyClick(grid, Qt::Key_Escape);
        });
        QTest::keyClick(f.grid().view(), Qt::Key_F9);
        report::CurrentPrinter() = report::PrinterChoice();
        w->reject();
        Pickers::Unregister(QStringLiteral("TFormAssignJE2"));
        EXPECT_TRUE(paid) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(db::scalar(conn(), "select SH from XSD_ZB where ID=:id", {{"id", id}}).toString(), "T")
            << prompter.texts().join('|').toStdString();
        return id;
    }
    QString stored(const QString& sale, const char* column)
    {
        return db::scalar(conn(), QStringLiteral("select %1 from YB_JSXX where DJLX='XSD' and DJID=:id").arg(QLatin1String(column)),
                          {{"id", sale}})
            .toString()
            .trimmed();
    }
    // The 东软(重庆) library's answers for the card, the person, the balance and the settlement
    // (fund 6, account 5, cash 6.55, balance 95).
    static void neusoftSettles(neusofttest::Script& script)
    {
        script.answers["31"] = {"1|C-77"};
        script.answers["01"] = {"1|李四|男|46"};
        script.answers["13"] = {"1|100"};
        script.answers["06"] = {"1|6|5|0|6.55|0|0|95|0"};
    }
    // The 银海 server's answers for the card and the settlement of the sale above.
    static void yinhaiSettles(yinhaitest::Script& script)
    {
        const QString decl = QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\" standalone=\"yes\" ?>");
        script.answers["03"] = decl + QStringLiteral("<output><aac001>P001</aac001><aac003>李四</aac003><yac005>C-77</yac005>"
                                                     "<akc087>100</akc087><yab139>4201</yab139></output>");
        script.answers["48"] = decl + QStringLiteral("<output><akc190>VIS1</akc190><yka103>JS1</yka103><yka248>6</yka248>"
                                                     "<yka065>5</yka065><yka056>6.55</yka056><akc087>95</akc087></output>");
        script.sequence = QStringLiteral("SEQ-48");
        script.validate = QStringLiteral("VAL-48");
    }

    // The stand-ins outlive the module, which TearDown stops.
    yinhaitest::Script yinhai;
    yinhaitest::InPlace yinhaiInPlace{yinhai};
    neusofttest::Script neusoft;
    neusofttest::InPlace neusoftInPlace{neusoft};
    std::unique_ptr<testkit::ChildTabs> tabs;
    std::unique_ptr<TFormMain> main;
};

TEST_P(RegionalReportsWalk, AYinhaiShopReadsItsSettlementSummary)
{
    open(QStringLiteral("银海"));
    tabs = std::make_unique<testkit::ChildTabs>(*dm);
    QFile f(QDir(dm->ProgramFolder).filePath("Q99A.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(regional::ToGbk(QStringLiteral("1\t职工 医保\t2\t88.5\t8.5\t60\t20\t0\n")));
    f.close();
    ASSERT_TRUE(main->Item("YB_Yinhai_Summary")->isEnabled());
    auto* w = newset::OpenFromMenu<TFormYB_Yinhai_Report>(*dm, *main, "YB_Yinhai_Summary");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    alt(w->window(), Qt::Key_H);
    ASSERT_EQ(w->rows().count(), 1) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->rows().value(0, "XZLX").toString(), QStringLiteral("职工 医保"));
    EXPECT_EQ(newset::OpenFromMenu<TFormYB_Yinhai_Report>(*dm, *main, "YB_Yinhai_Summary"), w) << "one instance";
}

// The day's local list holds the sale the till settled; 取消交易 reverses it ("99" by its number)
// and the sale's record with it.
TEST_P(RegionalReportsWalk, ANeuSoftShopListsAndReversesASettlement)
{
    neusofttest::Script& script = neusoft;
    neusoftSettles(script);
    open(QStringLiteral("东软(重庆)"));
    setUpShop();
    const QString sale = tillSale(false);
    const QString number = stored(sale, "SettlementNumber");
    ASSERT_FALSE(number.isEmpty()) << script.codes().join(',').toStdString();
    tabs = std::make_unique<testkit::ChildTabs>(*dm);
    ASSERT_TRUE(main->Item("YB_NeuSoft_Detail")->isEnabled());
    auto* w = newset::OpenFromMenu<TFormYB_NeuSoft_Detail>(*dm, *main, "YB_NeuSoft_Detail");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    alt(w->window(), Qt::Key_H);
    ASSERT_EQ(w->rows().count(), 1);
    EXPECT_EQ(w->rows().value(0, "DJID").toString(), sale);
    EXPECT_DOUBLE_EQ(w->rows().value(0, "TCZF").toDouble(), 6);
    prompter.answerYes();
    alt(w->window(), Qt::Key_C);
    ASSERT_FALSE(script.inputs().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(script.inputs().last(), "99|" + number + "|1||0|1");
    EXPECT_EQ(stored(sale, "Status"), "2");
}

// The detail of the person the till settled: the server writes "46.txt" for the period and the
// person typed, and the window lists the settlement and its totals row.
TEST_P(RegionalReportsWalk, AYinhaiShopReadsTheDetailOfATillSale)
{
    yinhaitest::Script& script = yinhai;
    open(QStringLiteral("银海"));
    setUpShop();
    yinhaiSettles(script);
    const QString sale = tillSale(true);
    ASSERT_EQ(stored(sale, "SettlementNumber"), "JS1");
    script.onCall = [&](const QString& code, const QString& input) {
        if (code != QLatin1String("46") || !input.contains(QStringLiteral("<aac001>P001</aac001>")))
            return;
        QFile f(QDir(dm->ProgramFolder).filePath("46.txt"));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(regional::ToGbk(QStringLiteral("C-77\tP001\t李四\t11\tVIS1\t17.55\t6\t5\t0\t6.55\t0\t2026-06-01 09:00:00\n"
                                                   "\t1\t\t\t\t17.55\t6\t5\t0\t6.55\t0\t\n")));
    };
    tabs = std::make_unique<testkit::ChildTabs>(*dm);
    ASSERT_TRUE(main->Item("YB_Yinhai_Detail")->isEnabled());
    auto* w = newset::OpenFromMenu<TFormYB_Yinhai_Report>(*dm, *main, "YB_Yinhai_Detail");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    ASSERT_NE(w->edPerson, nullptr);
    w->edPerson->setFocus();
    QTest::keyClicks(w->edPerson, "P001");
    alt(w->window(), Qt::Key_H);
    ASSERT_EQ(w->rows().count(), 2) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->rows().value(0, "JZBH").toString(), "VIS1");
    EXPECT_EQ(w->rows().value(0, "XM").toString(), QStringLiteral("李四"));
    EXPECT_DOUBLE_EQ(w->rows().value(0, "ZFY").toDouble(), 17.55);
    EXPECT_EQ(w->rows().value(1, "KH").toString(), QStringLiteral("合计"));
    EXPECT_EQ(w->rows().value(1, "GRBH").toString(), QStringLiteral("人次:1"));
}

// At the day's end: the server's uncertain trades are the till's sale (saved, so left alone and
// named) and one nobody holds, which is revoked; the list is asked for again.
TEST_P(RegionalReportsWalk, AYinhaiShopSettlesItsUncertainTradesAtTheDaysEnd)
{
    yinhaitest::Script& script = yinhai;
    open(QStringLiteral("银海"));
    setUpShop();
    yinhaiSettles(script);
    const QString sale = tillSale(true);
    ASSERT_EQ(stored(sale, "BusinessSequence"), "SEQ-48");
    script.uncertain = QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\" standalone=\"yes\" ?><output>"
                                      "<row><yke014>SEQ-48</yke014><yke015>JS1</yke015></row>"
                                      "<row><yke014>SEQ-X</yke014><yke015>JS9</yke015></row></output>");
    script.calls.clear();
    ASSERT_TRUE(main->Item("YB_Yinhai_Confirm")->isEnabled());
    int listed = -1;
    bool shown = false;
    testkit::onNextModal([&](QWidget* d) {
        newset::LeaveModal leave{d, prompter};
        auto* w = qobject_cast<TFormYB_Yinhai_Confirm*>(d);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(testkit::ActivateModal(w));
        shown = true;
        // 汇总 and 处理 by the keyboard: each button focused (Tab order) and pressed with Space.
        w->btQuery->setFocus();
        QTest::keyClick(w->btQuery, Qt::Key_Space);
        listed = w->rows().count();
        prompter.answerYes();
        w->btProcess->setFocus();
        QTest::keyClick(w->btProcess, Qt::Key_Space);
    });
    prompter.clear();
    main->RunCommand(QStringLiteral("YB_Yinhai_Confirm"));
    ASSERT_TRUE(shown) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(script.calls.filter(QRegularExpression("^(confirm|cancel):")), QStringList{"cancel:SEQ-X"})
        << script.calls.join(',').toStdString();
    ASSERT_GE(prompter.texts().size(), 2);
    EXPECT_TRUE(prompter.texts().last().startsWith(QStringLiteral("不确定交易处理完成！")));
    EXPECT_TRUE(prompter.texts().last().contains("SEQ-48")) << prompter.texts().last().toStdString();
    EXPECT_EQ(script.calls.last(), "uncertain:");
    EXPECT_NE(stored(sale, "Status"), "2") << "the sale's settlement stands";
}

// The centre's check list for the day: one page holding the till's settlement, filled from the
// local record by its number; then 取消交易 reverses it ("99") and the record with it.
TEST_P(RegionalReportsWalk, ANeuSoftShopChecksAndReversesATillSale)
{
    neusofttest::Script& script = neusoft;
    neusoftSettles(script);
    open(QStringLiteral("东软(重庆)"));
    setUpShop();
    const QString sale = tillSale(false);
    const QString number = stored(sale, "SettlementNumber");
    ASSERT_FALSE(number.isEmpty()) << script.codes().join(',').toStdString();
    script.answers["15"] = {"1|1|1|" + number + "|17.55|" + number};
    script.answers["99"] = {"1|"};
    tabs = std::make_unique<testkit::ChildTabs>(*dm);
    ASSERT_TRUE(main->Item("YB_NeuSoft_Check")->isEnabled());
    auto* w = newset::OpenFromMenu<TFormYB_NeuSoft_Check>(*dm, *main, "YB_NeuSoft_Check");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    alt(w->window(), Qt::Key_H);
    ASSERT_EQ(w->rows().count(), 1) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->rows().value(0, "DJID").toString(), sale);
    EXPECT_EQ(w->rows().value(0, "PersonName").toString(), QStringLiteral("李四"));
    EXPECT_DOUBLE_EQ(w->rows().value(0, "BDFYHJ").toDouble(), 17.55);
    EXPECT_EQ(w->tbHZ->text(), QStringLiteral("开始查询[&H]")) << "the one page was the last";
    const int before = int(script.codes().filter("99").size());
    prompter.answerYes();
    alt(w->window(), Qt::Key_C);
    EXPECT_EQ(script.codes().filter("99").size(), before + 1);
    EXPECT_TRUE(script.inputs().last().startsWith("99|" + number + "|")) << script.inputs().last().toStdString();
    EXPECT_EQ(stored(sale, "Status"), "2");
}

INSTANTIATE_BOTH_KINDS(RegionalReportsWalk);

}  // namespace
