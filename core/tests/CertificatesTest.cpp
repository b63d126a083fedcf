/*
 * Exercises the supplier, purchaser and first-time medicine checks on rows the tests insert
 * themselves, where a return of true means the document is refused. The fixture supplies a
 * database connection, a prompter that records each box, and a fixed document date. A case writes
 * an approval row, runs a check, then reads the returned value together with the text and caption
 * recorded last. Partners get codes of their own, so a row written for one step does not change
 * the outcome of another. Checks given a pending message store the refusal there and show no box.
 */
#include "docs/Certificates.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "ui/BLL_2.h"

namespace {

class CertificatesTest : public testkit::BothKinds {
protected:
    CertificatesTest() : BothKinds(testkit::Contents::SystemTables) {}
    // Position i of dates goes into column XQi, so the place in the list selects the certificate.
    // Two dates give the columns DWBM, SHR, XQ0, XQ1 with the parameters :dwbm, :shr, :x0, :x1;
    // later certificate columns are left out of the INSERT. The table name is pasted into the text
    // because a name cannot be bound.
    void approval(const char* table, const QString& code, const QString& approver, const QStringList& dates)
    {
        QStringList cols{"DWBM", "SHR"}, params{":dwbm", ":shr"};
        QList<QPair<QString, QVariant>> values{{"dwbm", code}, {"shr", approver}};
        for (int i = 0; i < dates.size(); ++i) {
            cols << QString("XQ%1").arg(i);
            params << QString(":x%1").arg(i);
            values << qMakePair(QString("x%1").arg(i), QVariant(dates[i]));
        }
        db::exec(conn(), QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(','), params.join(',')), values);
    }
    testkit::ScriptedPrompter prompter;
    // Expiry dates in the cases lie around this day: 2024-05-05 has expired, 2024-05-06 is still
    // valid.
    const QDate day{2024, 5, 6};
};

}  // namespace

TEST_P(CertificatesTest, SuppliersAndPurchasers)
{
    // The two differ only in the flag, which decides the case of a partner with no approval row at
    // all.
    const CertificateCheck strict{conn(), true, nullptr}, lenient{conn(), false, nullptr};
    EXPECT_FALSE(CheckSupplierCertificates(lenient, "S0", 1, day)) << "no row, no strict option";
    EXPECT_TRUE(CheckSupplierCertificates(strict, "S0", 1, day));
    EXPECT_EQ(prompter.last().text, QStringLiteral("该单位还没有进行首营企业审批！"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示"));

    // The row exists but its approver is empty, which counts as not approved.
    approval("GSP_FirstEnterprise", "S1", "", {});
    EXPECT_TRUE(CheckSupplierCertificates(lenient, "S1", 1, day)) << "unapproved refuses whatever the option";
    EXPECT_EQ(prompter.last().text, QStringLiteral("该单位在首营企业审批表中还没有审核通过！"));

    // Position 1 expired the day before, position 3 too: one message, the lower position.
    approval("GSP_FirstEnterprise", "S2", "qa", {QStringLiteral("长期"), "2024-05-05", "-", "2024-01-01"});
    prompter.clear();
    EXPECT_TRUE(CheckSupplierCertificates(lenient, "S2", 1, day));
    ASSERT_EQ(prompter.count(), 1);
    // Positions 0 and 2 hold a word and a dash instead of dates; neither is reported, so the first
    // finding is position 1.
    EXPECT_EQ(prompter.last().text, QStringLiteral("该单位的[药品生产/经营许可证]已经过期！"));
    approval("GSP_FirstEnterprise", "S3", "qa", {"2024-05-06", "2030-01-01"});
    EXPECT_FALSE(CheckSupplierCertificates(strict, "S3", 1, day)) << "valid through the document's date";

    // A mistyped date does not let the partner through.
    approval("GSP_FirstEnterprise", "S4", "qa", {"2024-13-45"});
    EXPECT_TRUE(CheckSupplierCertificates(lenient, "S4", 1, day));
    EXPECT_EQ(prompter.last().text, QStringLiteral("该单位的[食品流通许可证]效期不是合法的日期！"));

    // Purchasers skip the food production and disinfection licences.
    approval("GSP_Customer", "C1", "qa", {"", "", "", "", "2020-01-01", "2020-01-01"});
    // The same six values stand in both tables, so the differing results come from which positions
    // each check reads: 4 and 5 count for the supplier only.
    approval("GSP_FirstEnterprise", "C1", "qa", {"", "", "", "", "2020-01-01", "2020-01-01"});
    EXPECT_FALSE(CheckCustomerCertificates(lenient, "C1", 2, day));
    EXPECT_TRUE(CheckSupplierCertificates(lenient, "C1", 1, day));
    prompter.clear();
    // Neither M9 nor D9 has a row; kind 3 passes even under the strict option, while kind 2 is
    // refused.
    EXPECT_FALSE(CheckCustomerCertificates(strict, "M9", 3, day)) << "a member needs no approval";
    EXPECT_TRUE(CheckCustomerCertificates(strict, "D9", 2, day));
    EXPECT_EQ(prompter.last().text, QStringLiteral("该单位还没有进行购货方资质审批！"));
}

TEST_P(CertificatesTest, FirstTimeMedicines)
{
    const CertificateCheck strict{conn(), true, nullptr};
    // The last argument matters only while the medicine has no row. Once there is one, the
    // approver decides: Y1 is refused even with false, Y2 passes even with true.
    EXPECT_FALSE(CheckFirstMedicineApproval(strict, "Y0", false));
    EXPECT_TRUE(CheckFirstMedicineApproval(strict, "Y0", true));
    EXPECT_EQ(prompter.last().text, QStringLiteral("该药品还没有进行首营品种审批！"));
    db::exec(conn(), "INSERT INTO GSP_FirstMedicine (YPBM, SHR) VALUES ('Y1', '')");
    EXPECT_TRUE(CheckFirstMedicineApproval(strict, "Y1", false));
    EXPECT_EQ(prompter.last().text, QStringLiteral("该药品在首营品种审批表中还没有审核通过！"));
    db::exec(conn(), "INSERT INTO GSP_FirstMedicine (YPBM, SHR) VALUES ('Y2', 'qa')");
    EXPECT_FALSE(CheckFirstMedicineApproval(strict, "Y2", true));
}

// Inside a posting the refusal is kept for the window, which shows it after the rollback.
TEST_P(CertificatesTest, InsideAPostingTheRefusalIsKept)
{
    approval("GSP_FirstEnterprise", "S2", "qa", {"2024-01-01"});
    PendingMessage supplier, medicine;
    {
        db::Transaction t(conn());
        // The fourth member receives text, caption and flags in place of a box, so no box waits
        // for an answer while the transaction is open.
        EXPECT_TRUE(CheckSupplierCertificates({conn(), false, nullptr, &supplier}, "S2", 1, day));
        EXPECT_TRUE(CheckFirstMedicineApproval({conn(), true, nullptr, &medicine}, "Y0", true));
        EXPECT_EQ(prompter.count(), 0);
    }
    EXPECT_EQ(supplier.text, QStringLiteral("该单位的[食品流通许可证]已经过期！"));
    EXPECT_EQ(supplier.caption, QStringLiteral("提示"));
    EXPECT_EQ(supplier.flags, unsigned(mb::IconWarning));
    EXPECT_EQ(medicine.text, QStringLiteral("该药品还没有进行首营品种审批！"));
    MsgBox(nullptr, supplier);
    EXPECT_EQ(prompter.last().text, supplier.text);
}

INSTANTIATE_BOTH_KINDS(CertificatesTest);
