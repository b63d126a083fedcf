// The certificate due rule (dates read as dates, "长期", "-", empty and unreadable never counting)
// and the two warning windows on both kinds: branch order, names and columns, the days setting
// each keeps apart, and the start-up reminder counting exactly the partners and departments listed.
#include "GSP_ZJGQTXForm.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "docs/CertificatesDue.h"
#include "docs/Reminders.h"
#include "print/PreviewForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

using namespace gsp;

// Thirty days from here end at 2024-06-09, and the dates in this file are chosen around that edge
// and around today.
const QDate kToday(2024, 5, 10);

TEST(CertificateDueRule, DatesCompareAsDatesAndOnlyDatesCount)
{
    // The third value sets the upper bound and the fourth asks for expired dates. With 30 days the
    // window runs from today up to, but not including, 2024-06-09: 2024-06-08 is due, 2024-06-09
    // only in the open window, and 2024-05-09 only in the expired one.
    CertificateWindow soon{kToday, 30, true, false};
    CertificateWindow open{kToday, 30, false, false};
    CertificateWindow expired{kToday, 30, true, true};
    CertificateWindow none{kToday, 0, true, false};
    const struct {
        const char* text;
        bool soon, open, expired;
    } cases[] = {
        {"2024-05-10", true, true, false},  {"2024-06-08", true, true, false},  {"2024-06-09", false, true, false},
        {"2024-05-09", false, false, true}, {"2024-5-9", false, false, true},   {"2024-5-31", true, true, false},
        {"2030-01-01", false, true, false}, {"长期", false, false, false},       {"-", false, false, false},
        {"", false, false, false},          {"  ", false, false, false},        {"明年", false, false, false},
        {"2024-13-01", false, false, false}, {"2024-05-10 08:00:00", true, true, false},
    };
    // Each text is tried against all four windows, so a date that is due in one is also shown to
    // be absent from the others.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(CertificateDue(text, soon), c.soon);
        EXPECT_EQ(CertificateDue(text, open), c.open);
        EXPECT_EQ(CertificateDue(text, expired), c.expired);
        EXPECT_FALSE(CertificateDue(text, none)) << "no day up to today + 0";
    }
    // A null string is checked besides the empty one in the table, as a database null may arrive
    // that way.
    EXPECT_FALSE(CertificateDue(QString(), soon));
}

// Suppliers S1 (three certificates due), S2 (disabled), S3 (nothing due); purchaser C1; an approval
// whose partner is gone; departments 01 (enabled) and 02 (disabled).
class CertificateWarningsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = kToday;
        sql("insert into BM_WLDW (BM, MC, DZ, DH, LXR, DWLX, QY_FLAG) values "
            "('S1', '甲医药', '一路1号', '111', '王一', 1, 'T'), ('S2', '乙医药', '二路2号', '222', '王二', 1, 'F'), "
            "('S3', '丙医药', '', '', '', 1, 'T'), ('C1', '丁诊所', '四路4号', '444', '王四', 2, 'T')");
        // The unpadded 2024-5-15 catches a comparison as text: there it would sort after
        // 2024-06-09, because '5' is greater than '0', and would be missed. As a date it is well
        // within the 30 days.
        sql("insert into GSP_FirstEnterprise (DWBM, XQ1, XQ3, XQ10, XQ0) values "
            "('S1', '2024-05-20', '2024-5-15', '2024-05-12', '长期')");
        sql("insert into GSP_FirstEnterprise (DWBM, XQ2, XQ4) values ('S2', '2024-05-11', '-')");
        // S3 sits just outside on both sides: 2024-06-09 is the first day no longer due, and
        // 2024-05-09 expired yesterday.
        sql("insert into GSP_FirstEnterprise (DWBM, XQ1, XQ5) values ('S3', '2024-06-09', '2024-05-09')");
        // This approval has no partner in BM_WLDW, so it must show up neither in the list nor in
        // the reminder's count.
        sql("insert into GSP_FirstEnterprise (DWBM, XQ1) values ('GONE', '2024-05-11')");
        sql("insert into GSP_Customer (DWBM, XQ1, XQ10) values ('C1', '2024-05-10', '')");
        // Department 01 has one date due, one unlimited and one expired. Department 02 has a due
        // date as well but is disabled, and only the enabled one is expected in the window.
        sql("insert into BM_BM (BM, MC, DZ, DH, ZLFZR, QY_FLAG, XQ1, XQ2, XQ3) values "
            "('01', '本店', '五路5号', '555', '李质', 'T', '2024-05-11', '长期', '2024-04-01'), "
            "('02', '旧店', '', '', '', 'F', '2024-05-11', null, null)");
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    // Joins code, certificate name and expiry text per row, so one comparison covers the rows,
    // their order and the unchanged spelling of the date.
    static QStringList listed(RowSet& rows)
    {
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, "BM").toString() + "/" + rows.value(r, "ZJLX").toString() + "/" +
                       rows.value(r, "ZJXQ").toString();
        return out;
    }
    // A set, because a department with several certificates due makes several rows but counts once
    // in the reminder.
    static QSet<QString> codes(RowSet& rows)
    {
        QSet<QString> out;
        for (int r = 0; r < rows.count(); ++r)
            out.insert(rows.value(r, "BM").toString());
        return out;
    }
};

TEST_P(CertificateWarningsTest, ThePartnerWindowListsSuppliersThenPurchasersInColumnOrder)
{
    TFormGSP_ZJGQTX_QY w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("企业证件过期提预警"));
    EXPECT_EQ(w.Edit1->text(), "30");
    w.tbHZClick();
    // The rows follow the certificate columns and not the partner, so S2 stands between two rows
    // of S1, and the purchaser comes last. The disabled S2 is listed too. The five rows belong to
    // three partners, S1, S2 and C1, which is the count expected below.
    EXPECT_EQ(listed(w.rows()), (QStringList{QStringLiteral("S1/药品生产/经营许可证/2024-05-20"),
                                             QStringLiteral("S2/GSP/GMP认证证书/2024-05-11"),
                                             QStringLiteral("S1/工商营业执照/2024-5-15"),
                                             QStringLiteral("S1/企业年度报告/2024-05-12"),
                                             QStringLiteral("C1/药品生产/经营许可证/2024-05-10")}));
    EXPECT_EQ(w.rows().value(0, "LXR").toString(), QStringLiteral("王一"));
    EXPECT_EQ(w.rows().value(0, "DZ").toString(), QStringLiteral("一路1号"));
    EXPECT_EQ(w.ReportTitle, QStringLiteral("企业证件过期提预警(证件未过期企业)"));
    // The reminder counts the records the window lists.
    EXPECT_EQ(CountPartnerCertificatesDue(*dm, 30), 3);

    // Switching to expired swaps the list: only yesterday's date of S3 remains, and the title
    // changes with it.
    w.rb2->setChecked(true);
    w.tbHZClick();
    EXPECT_EQ(listed(w.rows()), QStringList{QStringLiteral("S3/食品生产许可证/2024-05-09")});
    EXPECT_EQ(w.ReportTitle, QStringLiteral("企业证件过期提预警(证件已过期企业)"));

    // Unticked, the not-expired list has no upper bound.
    w.rb1->setChecked(true);
    // Without the limit, S3's 2024-06-09 appears, the very date that the 30-day window left out.
    w.CheckBox1->setChecked(false);
    w.tbHZClick();
    EXPECT_TRUE(listed(w.rows()).contains(QStringLiteral("S3/药品生产/经营许可证/2024-06-09")));

    // A days text that is no whole number counts 0.
    w.CheckBox1->setChecked(true);
    // The number is not read up to the first bad character: "3x" gives 0 and not 3. Zero days make
    // an empty window, so even C1, whose certificate expires today, is not listed.
    w.Edit1->setText("3x");
    w.tbHZClick();
    EXPECT_EQ(w.AlertDays, 0);
    EXPECT_EQ(w.rows().count(), 0);
}

TEST_P(CertificateWarningsTest, TheDepartmentWindowListsEnabledDepartmentsWithTheirQualityOfficer)
{
    TFormGSP_ZJGQTX_BM w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("部门证件过期提预警"));
    EXPECT_EQ(w.rb1->text(), QStringLiteral("证件未过期部门"));
    w.tbHZClick();
    EXPECT_EQ(listed(w.rows()), QStringList{QStringLiteral("01/药品经营许可证/2024-05-11")});
    EXPECT_EQ(w.rows().value(0, "LXR").toString(), QStringLiteral("李质"));
    // The count is compared with the distinct codes in the window, since the reminder counts
    // departments and not certificates.
    EXPECT_EQ(CountDepartmentCertificatesDue(*dm, 30), int(codes(w.rows()).size()));
    w.rb2->setChecked(true);
    w.tbHZClick();
    EXPECT_EQ(listed(w.rows()), QStringList{QStringLiteral("01/工商营业执照/2024-04-01")});

    // The handler has to be registered before the print click, which would otherwise wait in the
    // modal preview. Rejecting the preview lets the click return, and the options can still be
    // read afterwards.
    testkit::onNextModal([](QWidget* m) {
        auto* preview = qobject_cast<report::TFormReportPreview*>(m);
        ASSERT_NE(preview, nullptr);
        preview->reject();
    });
    w.tbPrintClick();
    // The title reflects the expired list chosen above, and the footer carries the session date,
    // not the clock's.
    EXPECT_EQ(w.printOptions().Title, QStringLiteral("部门证件过期提预警(证件已过期部门)"));
    EXPECT_EQ(w.printOptions().FooterText, QStringLiteral("制表日期:2024-05-10"));
    EXPECT_EQ(w.printOptions().PaperSize, 8);
    EXPECT_EQ(w.printOptions().Orientation, 1);
    EXPECT_EQ(w.printOptions().TitleAlign, 0);
}

TEST_P(CertificateWarningsTest, EachWindowKeepsItsOwnDaysWhateverTheyHold)
{
    // The department window's key is filled beforehand, so that reading or writing the wrong key
    // in the partner window would show.
    dm->IniDefault->WriteString("Public", "Certificates_Alert_Days_BM", "7");
    // A child window frees itself when it closes.
    auto* w = new TFormGSP_ZJGQTX_QY(nullptr, *dm);
    // The default of 30 appears although the other key holds 7. This window is made with new
    // because closing it frees it, so w must not be used after close().
    EXPECT_EQ(w->Edit1->text(), "30");
    w->Edit1->setText("abc");
    w->close();
    // The text is stored as typed, even when it is no number; turning it into days is left to the
    // search.
    EXPECT_EQ(dm->IniDefault->ReadString("Public", "Certificates_Alert_Days_QY", ""), "abc");
    EXPECT_EQ(dm->IniDefault->ReadString("Public", "Certificates_Alert_Days_BM", ""), "7");
    TFormGSP_ZJGQTX_BM b(nullptr, *dm);
    EXPECT_EQ(b.Edit1->text(), "7");
}

INSTANTIATE_BOTH_KINDS(CertificateWarningsTest);

}  // namespace
