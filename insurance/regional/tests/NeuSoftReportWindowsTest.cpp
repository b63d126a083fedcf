// The 东软(重庆) shop's windows against the library's stand-in: the local detail lists the period's
// settled sales without a settled return of their visit (a return without a visit hides nothing),
// filtered by card and insurance type, with its footer; the reconciliation fetches page after page
// and puts each local record beside the centre's; either reverses the current row ("99") and marks
// the sale's record reversed; with another vendor running the reversal says the module is missing.
#include "NeuSoftStandIn.h"
#include "RegionalInsurance.h"
#include "YB_NeuSoftReportForms.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "db/Db.h"
#include "print/TablePrint.h"
#include "session/InsuranceModules.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QString kVendor = QStringLiteral("东软(重庆)");

class NeuSoftReportWindows : public testkit::DataModuleTest {
protected:
    NeuSoftReportWindows() : DataModuleTest(testkit::Contents::BaseData) {}
    void prepare() override
    {
        DataModuleTest::prepare();
        tabs = std::make_unique<testkit::ChildTabs>(*dm);
        RegisterRegionalInsurance();
        dm->Settings.InsuranceVendor = kVendor;
        dm->StartInsuranceModule();
        dm->SessionDate = QDate(2026, 3, 31);
    }
    void TearDown() override
    {
        tabs.reset();  // the tab windows with it
        if (dm) {
            dm->Settings.InsuranceVendor = QStringLiteral("无");
            dm->StartInsuranceModule();
        }
        DataModuleTest::TearDown();
    }
    db::Connection& conn() { return dm->MainConnection; }
    struct Record {
        const char *kind, *id, *visit, *card, *type, *status, *number;
        double total;
        QDateTime at;
    };
    void add(const Record& r)
    {
        db::exec(conn(),
                 "insert into YB_JSXX (DJLX, DJID, VisitNumber, PersonNumber, PersonName, InsuranceType, Status, "
                 "SettlementNumber, HJ, TCZF, GRZF, SettlementDate) values (:k, :id, :v, :c, :n, :t, :s, :no, :hj, :tc, "
                 ":gr, :at)",
                 {{"k", r.kind}, {"id", r.id}, {"v", r.visit ? QVariant(r.visit) : QVariant(QMetaType(QMetaType::QString))},
                  {"c", r.card}, {"n", QStringLiteral("王五")}, {"t", r.type}, {"s", r.status}, {"no", r.number},
                  {"hj", r.total}, {"tc", r.total / 2}, {"gr", r.total / 4}, {"at", r.at}});
    }
    QStringList listed(TFormYB_NeuSoft_Base& w)
    {
        QStringList ids;
        for (int r = 0; r < w.rows().count(); ++r)
            ids << w.rows().value(r, "DJID").toString();
        return ids;
    }
    QString status(const char* kind, const char* id)
    {
        return db::scalar(conn(), "select Status from YB_JSXX where DJLX=:k and DJID=:id", {{"k", kind}, {"id", id}})
            .toString();
    }
    // A tab window belongs to the child area; a dialog to the caller.
    template <class W>
    W* open(const char* className)
    {
        return qobject_cast<W*>(WindowRegistry::Create(QLatin1String(className), nullptr));
    }

    std::unique_ptr<testkit::ChildTabs> tabs;
    neusofttest::Script script;
    neusofttest::InPlace inPlace{script};
};

// The till keeps a regional vendor's row pending ("0") when it saves the sale: such a row counts
// as settled once its document is stored approved, for the sale and for its return alike.
TEST_P(NeuSoftReportWindows, DetailCountsAPendingRowWhoseDocumentIsApproved)
{
    const QDateTime day(QDate(2026, 3, 9), QTime(10, 0));
    add({"XSD", "S7", "MZ7", "C1", "1", "0", "MZ7", 70, day});    // the till's sale: listed
    add({"XSD", "S8", "MZ8", "C1", "1", "0", "MZ8", 80, day});    // its sale not approved
    add({"XSD", "S9", "MZ9", "C1", "1", "0", "MZ9", 90, day});
    add({"XTD", "R9", "MZ9", "C1", "1", "0", "MZ9", 90, day});    // returned, approved: S9 hidden
    add({"XSD", "S10", "MZ10", "C1", "1", "0", "MZ10", 10, day});
    add({"XTD", "R10", "MZ10", "C1", "1", "0", "MZ10", 10, day});  // a return not approved hides nothing
    db::exec(conn(), "insert into XSD_ZB (ID, SH) values ('S7', 'T'), ('S8', 'F'), ('S9', 'T'), ('S10', 'T')");
    db::exec(conn(), "insert into XTD_ZB (ID, SH) values ('R9', 'T'), ('R10', 'F')");
    auto w = open<TFormYB_NeuSoft_Detail>("TFormYB_NeuSoft_Detail");
    ASSERT_NE(w, nullptr);
    w->DateTimePicker1->setDate(QDate(2026, 3, 1));
    w->DateTimePicker2->setDate(QDate(2026, 3, 9));
    w->tbHZ->click();
    EXPECT_EQ(listed(*w), (QStringList{"S10", "S7"}));
}

TEST_P(NeuSoftReportWindows, DetailListsSettledSalesWithoutASettledReturn)
{
    const QDateTime day(QDate(2026, 3, 9), QTime(10, 0));
    add({"XSD", "S1", "MZ2", "C1", "1", "1", "JS1", 100, day});
    add({"XSD", "S2", "MZ1", "C2", "2", "1", "JS2", 40, day.addSecs(13 * 3600 + 59 * 60)});  // 23:59 that day
    add({"XSD", "S3", "MZ3", "C1", "1", "1", "JS3", 30, day});
    add({"XTD", "R3", "MZ3", "C1", "1", "1", "JT3", 30, day});    // its return settled: S3 not listed
    add({"XSD", "S4", "MZ4", "C1", "1", "1", "JS4", 20, day});
    add({"XTD", "R4", "MZ4", "C1", "1", "0", "JT4", 20, day});    // a pending return hides nothing
    add({"XTD", "R9", nullptr, "C1", "1", "1", "JT9", 5, day});   // nor does a return without a visit
    add({"XSD", "S5", "MZ5", "C1", "1", "0", "JS5", 10, day});    // not settled
    add({"XSD", "S6", "MZ6", "C1", "1", "1", "JS6", 10, day.addDays(-9)});  // before the period

    auto w = open<TFormYB_NeuSoft_Detail>("TFormYB_NeuSoft_Detail");
    ASSERT_NE(w, nullptr);
    w->DateTimePicker1->setDate(QDate(2026, 3, 1));
    w->DateTimePicker2->setDate(QDate(2026, 3, 9));
    struct Case {
        const char* card;
        int type;
        QStringList ids;
    };
    const Case cases[] = {
        {"", 0, {"S2", "S1", "S4"}},
        {"C1", 0, {"S1", "S4"}},
        {"", 2, {"S2"}},
        {"C2", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.card) + "/" + std::to_string(c.type));
        w->Edit1->setText(QLatin1String(c.card));
        w->ComboBox1->setCurrentIndex(c.type);
        w->tbHZ->click();
        EXPECT_EQ(listed(*w), c.ids);
    }
    w->Edit1->clear();
    w->ComboBox1->setCurrentIndex(0);
    w->tbHZ->click();
    const int hj = w->DBGridEh1->columnOf("HJ");
    ASSERT_GE(hj, 0);
    EXPECT_EQ(w->DBGridEh1->footerText(w->DBGridEh1->columnOf("VisitNumber")), QStringLiteral("合计(记录:3)"));
    EXPECT_DOUBLE_EQ(w->DBGridEh1->footerText(hj).toDouble(), 160);
    EXPECT_EQ(w->printOptions().PageHeader, QStringLiteral("日期范围:2026-03-01 00:00:00至2026-03-09 23:59:59"));

    // 取消交易 on the first row: "99" with its settlement number, the sale's record reversed, the list kept.
    prompter.answerYes();
    w->tbCancel->click();
    EXPECT_EQ(script.inputs().last(), "99|JS2|1||0|1");
    EXPECT_EQ(status("XSD", "S2"), "2");
    EXPECT_EQ(status("XSD", "S1"), "1");
    EXPECT_EQ(w->rows().count(), 3) << "not refreshed";

    // A refused reversal changes nothing; No sends nothing.
    script.answers["99"] = {"0|已对账"};
    prompter.clear();
    w->DBGridEh1->view()->setCurrentIndex(w->DBGridEh1->view()->model()->index(1, 0));
    prompter.answerYes();
    w->tbCancel->click();
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("冲正交易失败，原因：已对账"));
    EXPECT_EQ(status("XSD", "S1"), "1");
    const int sent = script.sent.size();
    prompter.answerNo();
    w->tbCancel->click();
    EXPECT_EQ(script.sent.size(), sent);
}

TEST_P(NeuSoftReportWindows, CheckFetchesPagesAndPutsTheLocalSideBeside)
{
    add({"XSD", "S1", "MZ1", "C1", "1", "1", "JS1", 100, QDateTime(QDate(2026, 3, 9), QTime(9, 0))});
    script.answers["15"] = {"1|2|0|JS1|100.5|MZ1$JS9|20|MZ9", "1|1|1|JS3|30|MZ3"};
    auto w = open<TFormYB_NeuSoft_Check>("TFormYB_NeuSoft_Check");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->ComboBox2->currentText(), QStringLiteral("2.全量下载"));
    w->DateTimePicker1->setDate(QDate(2026, 3, 9));
    w->ComboBox1->setCurrentIndex(1);
    w->tbHZ->click();
    EXPECT_EQ(script.inputs().last(), "15|2|2|2026-03-09||");
    ASSERT_EQ(w->rows().count(), 2);
    EXPECT_EQ(w->rows().value(0, "SettlementNumber").toString(), "JS1");
    EXPECT_DOUBLE_EQ(w->rows().value(0, "YBFYHJ").toDouble(), 100.5);
    EXPECT_DOUBLE_EQ(w->rows().value(0, "BDFYHJ").toDouble(), 100);
    EXPECT_EQ(w->rows().value(0, "DJID").toString(), "S1");
    EXPECT_EQ(w->rows().value(0, "VisitNumber").toString(), "MZ1");
    EXPECT_TRUE(w->rows().value(1, "DJID").toString().isEmpty()) << "the centre's alone";
    EXPECT_EQ(w->Edit1->text(), "JS9");
    EXPECT_EQ(w->tbHZ->text(), QStringLiteral("继续查询[&H]"));

    w->tbHZ->click();
    EXPECT_EQ(script.inputs().last(), "15|2|2|2026-03-09||JS9");
    ASSERT_EQ(w->rows().count(), 1) << "one page at a time";
    EXPECT_TRUE(w->Edit1->text().isEmpty());
    EXPECT_EQ(w->tbHZ->text(), QStringLiteral("开始查询[&H]"));
    EXPECT_EQ(w->printOptions().PageHeader, QStringLiteral("交易日期:2026-03-09"));

    // A failed page leaves the grid empty.
    script.answers["15"] = {"0|日期错误"};
    prompter.clear();
    w->tbHZ->click();
    EXPECT_EQ(w->rows().count(), 0);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("下载对账明细失败，原因：日期错误")});
}

TEST_P(NeuSoftReportWindows, WithAnotherVendorTheReversalSaysTheModuleIsMissing)
{
    add({"XSD", "S1", "MZ1", "C1", "1", "1", "JS1", 100, QDateTime(QDate(2026, 3, 31), QTime(9, 0))});
    dm->Settings.InsuranceVendor = QStringLiteral("东软(兵团)");
    dm->StartInsuranceModule();
    auto w = open<TFormYB_NeuSoft_Detail>("TFormYB_NeuSoft_Detail");
    w->tbHZ->click();
    ASSERT_EQ(w->rows().count(), 1) << "the local list needs no module";
    prompter.clear();
    prompter.answerYes();
    w->tbCancel->click();
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("医保接口[东软(重庆)]没有启动！"));
    EXPECT_EQ(status("XSD", "S1"), "1");
    auto check = open<TFormYB_NeuSoft_Check>("TFormYB_NeuSoft_Check");
    prompter.clear();
    check->tbHZ->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("医保接口[东软(重庆)]没有启动！")});
}

INSTANTIATE_BOTH_KINDS(NeuSoftReportWindows);

}  // namespace
