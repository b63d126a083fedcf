// The 银海 shop's report and uncertain-trade windows against the stand-in server: result files
// split at tabs only (a name with a blank keeps its columns), a short line, a missing file told,
// the detail's totals row, the print's period; uncertain trades confirmed when an approved return
// holds their code, revoked otherwise, and a saved sale's business left alone and named.
#include "RegionalInsurance.h"
#include "YB_YinhaiReportForms.h"
#include "YinhaiStandIn.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "db/Db.h"
#include "print/TablePrint.h"
#include "session/InsuranceModules.h"
#include "ui/WindowRegistry.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QLineEdit>
#include <QDateEdit>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

class YinhaiReportWindows : public testkit::DataModuleTest {
protected:
    YinhaiReportWindows() : DataModuleTest(testkit::Contents::BaseData) {}
    void prepare() override
    {
        // The base step goes first, as everything after it works through dm.
        DataModuleTest::prepare();
        tabs = std::make_unique<testkit::ChildTabs>(*dm);
        // Registering, naming the vendor and starting go in this order: the start can bring up
        // only a vendor already registered and named in the settings.
        RegisterRegionalInsurance();
        dm->Settings.InsuranceVendor = insurance::kYinhai;
        dm->StartInsuranceModule();
        // Fixed so that texts can be compared whole: the summary test sets just the start date,
        // and its end date and print date of 2026-03-31 come from here.
        dm->SessionDate = QDate(2026, 3, 31);
    }
    void TearDown() override
    {
        // Dropped while dm and its connection still stand, as the windows work on both.
        tabs.reset();  // the tab windows with it
        // dm may be missing when the preparation failed, hence the checks. Changing the setting
        // alone would leave the 银海 module running, so the start is repeated.
        if (dm)
            dm->Settings.InsuranceVendor = QStringLiteral("无");
        if (dm)
            dm->StartInsuranceModule();
        DataModuleTest::TearDown();
    }
    db::Connection& conn() { return dm->MainConnection; }
    // Puts a result file where the window looks for it, in GBK. Truncating matters because tests
    // write the same name twice. A failed ASSERT leaves this helper, not the test that called it.
    void writeResult(const char* name, const QString& text)
    {
        QFile f(QDir(dm->ProgramFolder).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(regional::ToGbk(text));
    }
    // A tab window belongs to the child area; a dialog to the caller.
    template <class W>
    W* open(const char* className)
    {
        // The registered name picks the report, not the type: the summary and the detail are both
        // TFormYB_Yinhai_Report. The cast gives null for a window of another type, so callers
        // assert on the result first.
        return qobject_cast<W*>(WindowRegistry::Create(QLatin1String(className), nullptr));
    }
    // Flattens a row to texts for one comparison. A null and an empty text look the same here, so
    // a test that cares asks isNull itself.
    static QStringList row(RowSet& rows, int r)
    {
        QStringList out;
        for (int c = 0; c < int(rows.columns().size()); ++c)
            out << rows.value(r, c).toString();
        return out;
    }

    std::unique_ptr<testkit::ChildTabs> tabs;
    // Declared before inPlace, which is built from it and must be destroyed first.
    yinhaitest::Script script;
    yinhaitest::InPlace inPlace{script};
};

TEST_P(YinhaiReportWindows, SummaryRowsComeFromTheFileSplitAtTabsOnly)
{
    auto w = open<TFormYB_Yinhai_Report>("TFormYB_Yinhai_Summary");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("医保结算汇总表"));
    EXPECT_EQ(w->printOptions().PageHeader, QStringLiteral("日期范围:至")) << "before any query";
    w->DateTimePicker1->setDate(QDate(2026, 3, 1));
    // The first line fills all eight columns. The second stops after 20, its fourth field, so ZFY
    // is its last filled column and ZFFY stays null, not zero.
    writeResult("Q99A.txt", QStringLiteral("1\t职工 医保\t3\t120.5\t10\t80.5\t30\t0\r\n2\t居民\t1\t20\r\n"));
    w->btQuery->click();
    EXPECT_TRUE(script.inputOf("Q99A").contains("<begindate>2026-03-01</begindate><enddate>2026-03-31</enddate>"));
    ASSERT_EQ(w->rows().count(), 2);
    EXPECT_EQ(w->rows().value(0, "XZLX").toString(), QStringLiteral("职工 医保"));
    EXPECT_EQ(w->rows().value(0, "RC").toInt(), 3);
    EXPECT_DOUBLE_EQ(w->rows().value(0, "ZFY").toDouble(), 120.5);
    EXPECT_DOUBLE_EQ(w->rows().value(0, "DEYLZF").toDouble(), 0);
    EXPECT_TRUE(w->rows().value(1, "ZFFY").isNull()) << "a short line leaves its last columns empty";
    // Taken again after the query: the same header had no dates when asked before it.
    const TablePrintOptions print = w->printOptions();
    EXPECT_EQ(print.PageHeader, QStringLiteral("日期范围:2026-03-01至2026-03-31"));
    EXPECT_EQ(print.FooterText, QStringLiteral("制表日期：2026-03-31"));
    EXPECT_EQ(print.PaperSize, 9);

    // The query again empties the table first; a missing file is told.
    QFile::remove(QDir(dm->ProgramFolder).filePath("Q99A.txt"));
    prompter.clear();
    w->btQuery->click();
    EXPECT_EQ(w->rows().count(), 0);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("结算结果文件[Q99A.txt]不存在！")});

    // A refused query: the module's message, nothing read.
    writeResult("Q99A.txt", QStringLiteral("1\t职工\t3\n"));
    // A readable file with one row is in place, so the empty table below can come only from the
    // refusal.
    script.refused["Q99A"] = QStringLiteral("服务器忙");
    prompter.clear();
    w->btQuery->click();
    EXPECT_EQ(w->rows().count(), 0);
    EXPECT_EQ(prompter.texts().size(), 1);
}

TEST_P(YinhaiReportWindows, DetailEndsInItsTotalsRow)
{
    auto w = open<TFormYB_Yinhai_Report>("TFormYB_Yinhai_Detail");
    ASSERT_NE(w, nullptr);
    w->edPerson->setText(QStringLiteral("P001"));
    // The last line is the totals: no card, the count 3 in the second field, then the sums. The
    // window writes its labels into those two columns. The total of 150 is the file's own figure,
    // as the one detail row holds just 50.
    writeResult("46.txt", QStringLiteral("K1\tP001\t张 三\t11\tJZ1\t50\t5\t40\t0\t5\t0\t2026-03-09 08:05:07\n"
                                         "\t3\t\t\t\t150\t15\t120\t0\t15\t0\t\n"));
    w->btQuery->click();
    EXPECT_TRUE(script.inputOf("46").contains("<aac001>P001</aac001>"));
    ASSERT_EQ(w->rows().count(), 2);
    EXPECT_EQ(row(w->rows(), 0).mid(0, 5), (QStringList{"K1", "P001", QStringLiteral("张 三"), "11", "JZ1"}));
    EXPECT_EQ(w->rows().value(0, "JSSJ").toString(), "2026-03-09 08:05:07");
    EXPECT_EQ(w->rows().value(1, "KH").toString(), QStringLiteral("合计"));
    EXPECT_EQ(w->rows().value(1, "GRBH").toString(), QStringLiteral("人次:3"));
    EXPECT_DOUBLE_EQ(w->rows().value(1, "ZFY").toDouble(), 150);

    // An empty file still shows the totals row.
    writeResult("46.txt", QString());
    w->btQuery->click();
    ASSERT_EQ(w->rows().count(), 1);
    EXPECT_EQ(w->rows().value(0, "KH").toString(), QStringLiteral("合计"));
    EXPECT_EQ(w->rows().value(0, "GRBH").toString(), QStringLiteral("人次:"));
}

TEST_P(YinhaiReportWindows, WithAnotherVendorRunningTheWindowsSaySo)
{
    // No module runs in either half. The second half changes the setting without starting
    // anything, so the setting alone decides which message is shown.
    dm->Settings.InsuranceVendor = QStringLiteral("无");
    dm->StartInsuranceModule();
    auto w = open<TFormYB_Yinhai_Report>("TFormYB_Yinhai_Summary");
    prompter.clear();
    w->btQuery->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请在[系统维护-账套选项-医保]中设置[接口类型]！")});
    dm->Settings.InsuranceVendor = QStringLiteral("万达");
    prompter.clear();
    w->btQuery->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("医保接口[银海]没有启动！")});
}

TEST_P(YinhaiReportWindows, UncertainTradesAreConfirmedRevokedOrLeftForASavedSale)
{
    const char* kDecl = "<?xml version=\"1.0\" encoding=\"GBK\" standalone=\"yes\" ?>";
    script.uncertain = QString::fromUtf8(kDecl) +
                       "<output><row><yke014>S-OK</yke014><yke015>JS1</yke015></row>"
                       "<row><yke014>S-OPEN</yke014><yke015>JS2</yke015></row>"
                       "<row><yke014>S-NONE</yke014><yke015>JS3</yke015></row>"
                       "<row><yke014>S-SALE</yke014><yke015>JS4</yke015></row></output>";
    db::exec(conn(), "insert into XTD_ZB (ID, SH) values ('R1', 'T')");
    db::exec(conn(), "insert into XTD_ZB (ID, SH) values ('R2', 'F')");
    db::exec(conn(), "insert into XSD_ZB (ID, SH) values ('S1', 'T')");
    // S-NONE has no record on purpose. With R1 approved, R2 not approved and S1 a sale, the four
    // trades take four different paths.
    const struct {
        const char *kind, *id, *sequence, *validate;
    } records[] = {{"XTD", "R1", "S-OK", "V-OK"}, {"XTD", "R2", "S-OPEN", "V-OPEN"}, {"XSD", "S1", "S-SALE", "V-SALE"}};
    for (const auto& r : records)
        db::exec(conn(),
                 "insert into YB_JSXX (DJLX, DJID, BusinessSequence, BusinessValidate) values (:k, :id, :s, :v)",
                 {{"k", r.kind}, {"id", r.id}, {"s", r.sequence}, {"v", r.validate}});

    std::unique_ptr<TFormYB_Yinhai_Confirm> w(open<TFormYB_Yinhai_Confirm>("TFormYB_Yinhai_Confirm"));
    ASSERT_NE(w, nullptr);
    w->btQuery->click();
    ASSERT_EQ(w->rows().count(), 4);
    EXPECT_EQ(row(w->rows(), 0), (QStringList{"S-OK", "JS1"}));
    EXPECT_EQ(w->GetReturnValidation("S-OK"), "V-OK");
    EXPECT_EQ(w->GetReturnValidation("S-OPEN"), "") << "the return is not approved";
    // Quotes in a sequence are part of the value sought, so this finds no record instead of
    // matching them all.
    EXPECT_EQ(w->GetReturnValidation("x' or '1'='1"), "");

    // No ends it.
    script.calls.clear();
    // The answer is set before the click because the question is asked inside it.
    prompter.answerNo();
    w->btProcess->click();
    EXPECT_TRUE(script.calls.isEmpty());

    prompter.clear();
    prompter.answerYes();
    w->btProcess->click();
    ASSERT_GE(prompter.texts().size(), 2);
    EXPECT_EQ(prompter.texts().first(), QStringLiteral("您确信要处理列表中的不确定交易吗?\r"
                                                       "请务必在营业结束时执行该操作，否则可能造成数据混乱！"));
    EXPECT_TRUE(prompter.texts()[1].startsWith(QStringLiteral("不确定交易处理完成！")));
    EXPECT_TRUE(prompter.texts()[1].contains("S-SALE"));
    // A confirmation carries the validation code found with the return, a cancellation just the
    // sequence. S-SALE must be in neither, and the order is that of the list.
    const QStringList trades = script.calls.filter(QRegularExpression("^(confirm|cancel):"));
    EXPECT_EQ(trades, (QStringList{"confirm:S-OK/V-OK", "cancel:S-OPEN", "cancel:S-NONE"}));
    EXPECT_EQ(script.calls.last(), "uncertain:") << "the list is asked for again";
}

// The TEST_P bodies run only through an instantiation.
INSTANTIATE_BOTH_KINDS(YinhaiReportWindows);

}  // namespace
