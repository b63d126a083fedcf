// The supplier and purchaser approvals' core on both kinds: a new row's defaults, the required
// fields with the expiry rules, the signing order with the purchaser's signers, the one save over
// partner, approval and pictures, deletion taking the pictures, and how the purchase and sales
// documents take the partner before, during and after its approval.
#include "ApprovalSheet.h"
#include "GspPictures.h"

#include "DataModuleTest.h"
#include "GoodsDocument.h"
#include "PurchaseEntry.h"
#include "PurchaseKinds.h"
#include "SalesCustomer.h"
#include "SalesKinds.h"
#include "db/Db.h"
#include "docs/Certificates.h"

#include <gtest/gtest.h>

namespace {

using namespace gsp;

// The tests share three partners without any approval, so each sheet starts as a new row. The
// helpers read and write the database directly, which lets a test compare what a sheet holds with
// what is stored, or change a row behind the sheet's back.
class PartnerApprovalTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // The expiry tests are built around this day: 2026-05-31 has lapsed and 2026-06-01 still
        // counts as valid.
        dm->SessionDate = QDate(2026, 6, 1);
        dm->OperatorName = QStringLiteral("张三");
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T')");
        // G1 and D1 have an address and a business scope, while G2 lacks both so that the
        // required-field checks have something to find. D1 is the purchaser, told from the
        // suppliers by DWLX 2.
        sql("insert into BM_WLDW (BM, MC, JP, DZ, JYFW, DWLX, QY_FLAG, LLBM) values "
            "('G1', '甲供货商', 'JGHS', '甲路1号', '中成药', 1, 'T', '01'), "
            "('G2', '乙供货商', 'YGHS', '', '', 1, 'T', '01'), "
            "('D1', '甲经销商', 'JJXS', '丙路3号', '化学药', 2, 'T', '01')");
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& p = {}) { db::exec(conn(), statement, p); }
    // Counts the rows under one code. Table and key column become part of the statement, so they
    // have to be names fixed in the test; only the code is bound.
    int count(const QString& table, const QString& key, const QString& code)
    {
        return db::scalar(conn(), "select count(*) from " + table + " where " + key + "=:k", {{"k", code}}).toInt();
    }
    // The approval fields a complete record needs, and its three signatures.
    void complete(ApprovalSheet& s)
    {
        // Fills what a new row lacks. The type and the five opinions are left alone because a new
        // row comes with them.
        s.setApprovalValue("ZD7", QStringLiteral("依法经营"));
        s.setApprovalValue("ZD9", QStringLiteral("GSP认证"));
        s.setApprovalValue("ZD10", QStringLiteral("中成药"));
        // These four are the expiries that the required-field check asks for, and 长期 satisfies it
        // whatever the session date. The column name comes from a variable here, so it goes
        // through db::Name::column against the sheet's own approval table.
        for (const char* c : {"XQ1", "XQ3", "XQ6", "XQ7"})
            s.setApprovalValue(db::Name::column(conn(), s.description().approval, c), QStringLiteral("长期"));
        // The slots are signed from first to last, the order DecideSign insists on. The caller
        // still has to save the sheet.
        s.Sign(0, QStringLiteral("李一"), dm->SessionDate);
        s.Sign(1, QStringLiteral("王二"), dm->SessionDate);
        s.Sign(2, QStringLiteral("赵三"), dm->SessionDate);
    }
};

TEST_P(PartnerApprovalTest, ANewRowGetsTheThirdTypeAndTheSheetsDefaultOpinion)
{
    const struct {
        const ApprovalSheetDescription& d;
        const char* partner;
        const char* opinion;
        const char* firstSigner;
    } cases[] = {
        {FirstEnterpriseApproval(), "G1", "经审核符合规定，可以列为合格供货方", "采购岗"},
        {CustomerApproval(), "D1", "经审核符合规定，可以列为合格购货单位", "销售岗"},
    };
    for (const auto& c : cases) {
        ApprovalSheet s(*dm, c.d);
        // An unknown partner makes Load return false. A partner without an approval is a different
        // case: Load succeeds and the sheet reports isNew.
        EXPECT_FALSE(s.Load("NOBODY")) << c.partner;
        ASSERT_TRUE(s.Load(c.partner));
        EXPECT_TRUE(s.isNew());
        EXPECT_EQ(s.approvalValue("DWBM").toString(), c.partner);
        EXPECT_EQ(s.approvalValue("QYLX").toInt(), 3) << c.partner;
        // All five opinion columns are prefilled, and the text differs by sheet: 供货方 for a
        // supplier, 购货单位 for a purchaser.
        for (const char* col : {"YJ1", "YJ2", "YJ3", "YJ4", "YJ5"})
            EXPECT_EQ(s.approvalValue(db::Name::column(conn(), c.d.approval, col)).toString(), QString::fromUtf8(c.opinion))
                << c.partner << col;
        EXPECT_EQ(c.d.slots[0].post, QString::fromUtf8(c.firstSigner));
        EXPECT_FALSE(s.picturesOpen()) << "the picture row waits for its first opening";
        EXPECT_EQ(s.masterValue("MC").toString().isEmpty(), false);
    }
}

TEST_P(PartnerApprovalTest, RequiredFieldsAndExpiriesAreCheckedInOrder)
{
    ApprovalSheet s(*dm, FirstEnterpriseApproval());
    ASSERT_TRUE(s.Load("G2"));
    // A new row would arrive with type 3 and pass. Setting 0 makes the check on the type
    // reachable.
    s.setApprovalValue("QYLX", 0);
    // Each row gives the message expected first and then the value that mends it. XQ1 and XQ3 come
    // twice because their first value is itself wrong: 2026-13-01 is filled in but malformed, and
    // 2026-05-31 is well formed but lapsed on 2026-06-01. The second value passes, as do the day
    // itself for XQ3 and a dash for XQ6.
    const struct {
        bool master;
        const char* column;
        const char* value;  // what mends the step
        const char* message;
    } steps[] = {
        {true, "DZ", "乙路2号", "请先填写[地址]！"},
        {true, "JYFW", "中药饮片", "请先填写[经营范围]！"},
        {false, "QYLX", "2", "请先选择[企业类型]！"},
        {false, "ZD7", "依法", "请先填写[依法经营情况]！"},
        {false, "ZD9", "认证", "请先填写[质量认证情况]！"},
        {false, "ZD10", "饮片", "请先填写[拟供产品]！"},
        {false, "XQ1", "2026-13-01", "请先填写[药品经营许可证效期]！"},
        {false, "XQ1", "长期", "[药品经营许可证效期]格式不正确！"},  // month 13
        {false, "XQ3", "2026-05-31", "请先填写[工商营业执照效期]！"},
        {false, "XQ3", "2026-06-01", "[工商营业执照效期]已过期！"},   // yesterday
        {false, "XQ6", "-", "请先填写[质量保证协议书效期]！"},
        {false, "XQ7", "2030-01-01", "请先填写[法人授权委托书效期]！"},
    };
    // The check runs before the value is set, so the message of one step also proves that the step
    // before it was mended. One message per run means the check stops at the first fault.
    for (const auto& step : steps) {
        prompter.clear();
        EXPECT_FALSE(s.CheckRequiredFields(nullptr)) << step.message;
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(step.message)});
        // The column belongs to the partner table or to the approval table, depending on the step,
        // and the value must go into the matching row of the sheet.
        const db::Name name = db::Name::column(conn(), step.master ? db::Name("BM_WLDW") : s.description().approval, step.column);
        if (step.master)
            s.setMasterValue(name, QString::fromUtf8(step.value));
        else
            s.setApprovalValue(name, QString::fromUtf8(step.value));
    }
    // A passing check says nothing, so the prompter stays empty and the list read at the end holds
    // just the message about the name.
    prompter.clear();
    EXPECT_TRUE(s.CheckRequiredFields(nullptr)) << prompter.texts().join("|").toStdString();
    // The name comes first; the certificates the check leaves out may stay empty.
    s.setMasterValue("MC", QString());
    EXPECT_FALSE(s.CheckRequiredFields(nullptr));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[企业名称]！")});
}

TEST_P(PartnerApprovalTest, ThePurchasersSlotsAreSignedInOrderAndAMiddleOneIsNotWithdrawnUnderALaterOne)
{
    ApprovalSheet s(*dm, CustomerApproval());
    ASSERT_TRUE(s.Load("D1"));
    const QString a = QStringLiteral("李销售"), b = QStringLiteral("王质管"), c = QStringLiteral("赵负责");
    // The refusal names the post of the slot that is still open, 销售员, since no person has signed
    // there yet.
    EXPECT_EQ(s.DecideSign(1, b).message, QStringLiteral("[销售员]还没有签字！"));
    ASSERT_EQ(s.Sign(0, a, dm->SessionDate), QString());
    ASSERT_EQ(s.Sign(1, b, dm->SessionDate), QString());
    // DecideSign only tells what a click would do: Sign, Withdraw or Refused. Nothing changes
    // until Sign or Withdraw is called, which is why the test can ask again for the same slot.
    EXPECT_EQ(s.DecideSign(2, c).step, SignStep::Sign);
    ASSERT_EQ(s.Sign(2, c, dm->SessionDate), QString());
    // The middle signer cannot take back a slot that the next one signed over.
    const SignDecision middle = s.DecideSign(1, b);
    EXPECT_EQ(middle.step, SignStep::Refused);
    // Here the message names the person who signed the later slot, not a post, because that is
    // whose signature must go first.
    EXPECT_EQ(middle.message, QStringLiteral("请先取消[赵负责]的签字！"));
    EXPECT_EQ(s.DecideSign(2, c).step, SignStep::Withdraw);
    s.Withdraw(2);
    // With slot 2 open again the same question for slot 1 gets a new answer, so the decision
    // follows the current signatures.
    EXPECT_EQ(s.DecideSign(1, b).step, SignStep::Withdraw);
    // The approval names the purchaser's signers.
    s.setApprovalValue("YJ1", QString());
    prompter.clear();
    EXPECT_FALSE(s.CheckApproval(nullptr));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[销售员意见]！")});
    // With its opinion given but the salesman's slot unsigned, the approval names the salesman.
    s.setApprovalValue("YJ1", QStringLiteral("同意"));
    // Slot 1 is withdrawn before slot 0, in keeping with the rule that a signature is not taken
    // back from under a later one.
    s.Withdraw(1);
    s.Withdraw(0);
    prompter.clear();
    EXPECT_FALSE(s.CheckApproval(nullptr));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("[销售员]还没有签字！")});
}

// What a sheet holds is written over a settlement that moved the partner's balances meanwhile,
// while another's change to what the sheet shows still refuses it; each sheet keeps its pictures
// in its own table and deletes them from there.
TEST_P(PartnerApprovalTest, EachSheetSavesOverAMovedBalanceAndKeepsItsPicturesInItsOwnTable)
{
    const struct {
        const ApprovalSheetDescription& d;
        const char* partner;
        const char* pictures;
        const char* other;
    } cases[] = {
        {FirstEnterpriseApproval(), "G1", "GSP_FirstEnterprisePic", "GSP_CustomerPic"},
        {CustomerApproval(), "D1", "GSP_CustomerPic", "GSP_FirstEnterprisePic"},
    };
    // The length counts the four leading bytes and the eight characters of the text, 12 in all.
    // Bytes above 0x7F are included so that a column or binding that treated the picture as text
    // would give back something different.
    const QByteArray jpeg("\xFF\xD8\xFF\xE0 licence", 12);
    // The column name is PIC followed by the certificate's code and the number of the picture, so
    // code 3 and picture 1 give PIC31.
    ASSERT_EQ(CertificateColumn("3", 1), "PIC31");
    for (const auto& c : cases) {
        const QString partner = QString::fromLatin1(c.partner);
        const QString pictures = QString::fromLatin1(c.pictures);
        ApprovalSheet s(*dm, c.d);
        ASSERT_TRUE(s.Load(partner));
        s.setMasterValue("DZ", QStringLiteral("新址"));
        s.OpenPictures().setValue(0, "PIC31", jpeg);
        // The balances change after the sheet was loaded, so the sheet now holds old ones. Save
        // must neither refuse because of them nor write its old values back, which the check for
        // 120.5 proves.
        sql("update BM_WLDW set YINFYE=120.5, YINSYE=30, WLYE=90.5 where BM=:k", {{"k", partner}});
        ASSERT_EQ(s.Save(SaveMode::Save, dm->OperatorName, dm->SessionDate), QString()) << c.partner;
        EXPECT_EQ(db::scalar(conn(), "select DZ from BM_WLDW where BM=:k", {{"k", partner}}).toString(), QStringLiteral("新址"));
        EXPECT_DOUBLE_EQ(db::scalar(conn(), "select YINFYE from BM_WLDW where BM=:k", {{"k", partner}}).toDouble(), 120.5)
            << c.partner << " the settlement's balance stays";
        EXPECT_EQ(db::scalar(conn(), "select PIC31 from " + pictures + " where ID=:k", {{"k", partner}}).toByteArray(), jpeg)
            << c.partner;
        // The same partner code is looked up in the other sheet's picture table, where a save that
        // mixed up the two would have left its row.
        EXPECT_EQ(count(QString::fromLatin1(c.other), "ID", partner), 0) << c.partner;

        // DZ is a field the sheet shows, so this change counts as another user's edit. The sheet
        // itself changes only MC, yet the save is refused as a whole and MC stays as it was.
        sql("update BM_WLDW set DZ='别处' where BM=:k", {{"k", partner}});
        s.setMasterValue("MC", QStringLiteral("改名"));
        EXPECT_EQ(s.Save(SaveMode::Save, dm->OperatorName, dm->SessionDate), QStringLiteral("单据已被其他用户修改或删除。"))
            << c.partner;
        EXPECT_NE(db::scalar(conn(), "select MC from BM_WLDW where BM=:k", {{"k", partner}}).toString(), QStringLiteral("改名"));

        // The deletion still works on a sheet whose last save was refused, and takes the approval
        // row and the picture row together.
        s.DeleteApproval();
        EXPECT_EQ(count(pictures, "ID", partner), 0) << c.partner;
        EXPECT_EQ(count(s.description().approval.text(), "DWBM", partner), 0) << c.partner;
    }
}

TEST_P(PartnerApprovalTest, PartnerApprovalAndPicturesAreSavedTogetherAndDeletedPicturesGoWithTheApproval)
{
    ApprovalSheet s(*dm, FirstEnterpriseApproval());
    ASSERT_TRUE(s.Load("G1"));
    RowSet& pictures = s.OpenPictures();
    ASSERT_TRUE(s.picturesOpen());
    EXPECT_EQ(pictures.value(0, "ID").toString(), "G1");
    const QByteArray jpeg("\xFF\xD8\xFF\xE0 annual report", 20);
    EXPECT_EQ(CertificateColumn("10", 1), "PIC101");
    pictures.setValue(0, CertificateColumn("10", 1), jpeg);
    // Certificate 1 with picture 5 gives PIC15. Two columns are filled so that the save is seen to
    // store more than one picture of the row.
    pictures.setValue(0, CertificateColumn("1", 5), jpeg);
    s.setMasterValue("DZ", QStringLiteral("新址"));
    // A partner value its column cannot hold refuses the whole save: neither approval nor pictures.
    s.setMasterValue("MC", QString(300, u'企'));
    // A value the database rejects comes out as an exception, unlike a lost edit, which Save
    // reports through its returned text. The counts that follow show that no part of the three
    // writes was kept.
    EXPECT_THROW(s.Save(SaveMode::Save, dm->OperatorName, dm->SessionDate), db::DbError);
    EXPECT_EQ(count("GSP_FirstEnterprise", "DWBM", "G1"), 0);
    EXPECT_EQ(count("GSP_FirstEnterprisePic", "ID", "G1"), 0);
    // The same sheet is saved again after the failure, so the rollback must leave its new approval
    // row and its pictures still waiting to be inserted.
    s.setMasterValue("MC", QStringLiteral("甲供货商有限公司"));
    ASSERT_EQ(s.Save(SaveMode::Save, dm->OperatorName, dm->SessionDate), QString());
    EXPECT_EQ(db::scalar(conn(), "select DZ from BM_WLDW where BM='G1'").toString(), QStringLiteral("新址"));
    EXPECT_EQ(count("GSP_FirstEnterprise", "DWBM", "G1"), 1);
    EXPECT_EQ(db::scalar(conn(), "select PIC101 from GSP_FirstEnterprisePic where ID='G1'").toByteArray(), jpeg);
    EXPECT_EQ(db::scalar(conn(), "select PIC15 from GSP_FirstEnterprisePic where ID='G1'").toByteArray(), jpeg);

    // Reloaded, the stored picture row is the one opened (no second row).
    ApprovalSheet again(*dm, FirstEnterpriseApproval());
    ASSERT_TRUE(again.Load("G1"));
    EXPECT_EQ(again.OpenPictures().value(0, "PIC101").toByteArray(), jpeg);
    // An empty QVariant clears one picture. The row itself stays, which is why the count below is
    // still 1 while PIC101 is null. Calling OpenPictures a second time gives the row already open,
    // so the change is part of the save.
    again.OpenPictures().setValue(0, "PIC101", QVariant());
    ASSERT_EQ(again.Save(SaveMode::Save, dm->OperatorName, dm->SessionDate), QString());
    EXPECT_EQ(count("GSP_FirstEnterprisePic", "ID", "G1"), 1);
    EXPECT_TRUE(db::scalar(conn(), "select PIC101 from GSP_FirstEnterprisePic where ID='G1'").isNull());

    again.DeleteApproval();
    EXPECT_EQ(count("GSP_FirstEnterprise", "DWBM", "G1"), 0);
    EXPECT_EQ(count("GSP_FirstEnterprisePic", "ID", "G1"), 0);
    EXPECT_EQ(count("BM_WLDW", "BM", "G1"), 1) << "the partner stays";
}

TEST_P(PartnerApprovalTest, OfTwoSheetsApprovingOnePartnerOnlyOneWins)
{
    {
        // A complete approval is stored first, so that the two sheets below load an existing row
        // and compete for its approval, not for its creation.
        ApprovalSheet first(*dm, CustomerApproval());
        ASSERT_TRUE(first.Load("D1"));
        complete(first);
        ASSERT_EQ(first.Save(SaveMode::Save, dm->OperatorName, dm->SessionDate), QString());
    }
    ApprovalSheet a(*dm, CustomerApproval()), b(*dm, CustomerApproval());
    ASSERT_TRUE(a.Load("D1"));
    // Both sheets are loaded before either saves, so each believes the approval to be open.
    ASSERT_TRUE(b.Load("D1"));
    EXPECT_EQ(a.Save(SaveMode::Approve, QStringLiteral("甲"), dm->SessionDate), QString());
    // The loser also carries a change to the partner. The address checked at the end shows that
    // losing the approval holds back the partner's part of the save too.
    b.setMasterValue("DZ", QStringLiteral("别处"));
    EXPECT_EQ(b.Save(SaveMode::Approve, QStringLiteral("乙"), dm->SessionDate), QStringLiteral("单据已被其他用户修改或删除。"));
    EXPECT_EQ(db::scalar(conn(), "select SHR from GSP_Customer where DWBM='D1'").toString(), QStringLiteral("甲"));
    EXPECT_EQ(db::scalar(conn(), "select DZ from BM_WLDW where BM='D1'").toString(), QStringLiteral("丙路3号"));
}

// The certificate checks of the documents read what the sheets store: refused before approval,
// taken after it, refused again for an expired licence; "长期" and "-" never expire.
TEST_P(PartnerApprovalTest, AStockInAndADeliveryNoteTakeThePartnerOnlyWhileApprovedAndValid)
{
    dm->OperatorDept = "01";
    dm->OtherRights = "'SEE_GHS','HY_SEE'";
    // The tests below rely on certificate checking being switched on; the other settings only open
    // the way to the documents.
    dm->Settings.GspCheck = true;
    DocumentContext ctx = MakeDocumentContext(*dm, nullptr);
    // Both rights questions are answered with no right missing, so a refused partner can be put
    // down to the approval and not to the operator's rights. They are replaced before the
    // documents are built from the context.
    ctx.billRightMissing = [](const QString&, const QString&) { return false; };
    ctx.otherRightMissing = [](const QString&) { return false; };
    GoodsDocument stockIn(ctx, purchasing::StockInKind());
    ASSERT_EQ(stockIn.Load("RK1"), GoodsDocument::LoadResult::Created);
    purchasing::PurchaseEntry purchase(*dm, stockIn, nullptr);
    GoodsDocument note(ctx, sales::DeliveryNoteKind());
    ASSERT_NE(note.Load("XS1"), GoodsDocument::LoadResult::Nothing);
    sales::SalesCustomer sale(*dm, note, nullptr);

    // The partner is emptied before each try, so that the same code is entered afresh and checked
    // again. Clearing the prompter leaves just the messages of this try.
    auto enterSupplier = [&] {
        prompter.clear();
        stockIn.setHeaderValue("DWBM", QVariant());
        return purchase.EnterSupplier("G1", false) == purchasing::PurchaseEntry::Outcome::Entered;
    };
    auto enterCustomer = [&] {
        prompter.clear();
        note.setHeaderValue("DWBM", QVariant());
        return sale.EnterCustomer("D1", false).outcome == sales::SalesCustomer::Outcome::Entered;
    };
    struct Side {
        const ApprovalSheetDescription& d;
        const char* partner;
        // The two entry calls have different types and results; std::function lets both be held as
        // one plain yes or no, and the loop can treat supplier and purchaser alike.
        std::function<bool()> enter;
        const char* missing;
        const char* unapproved;
        const char* expired;
    };
    const Side sides[] = {
        {FirstEnterpriseApproval(), "G1", enterSupplier, "该单位还没有进行首营企业审批！", "该单位在首营企业审批表中还没有审核通过！",
         "该单位的[工商营业执照]已经过期！"},
        {CustomerApproval(), "D1", enterCustomer, "该单位还没有进行购货方资质审批！", "该单位在购货方资质审批表中还没有审核通过！",
         "该单位的[工商营业执照]已经过期！"},
    };
    // Each side goes through the same five tries: no approval stored, stored but not approved,
    // approved, licence lapsed, licence valid to the very day. The document stays the same object
    // throughout, so each entry has to read the stored approval anew.
    for (const Side& side : sides) {
        EXPECT_FALSE(side.enter()) << side.partner;
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(side.missing)});
        ApprovalSheet s(*dm, side.d);
        ASSERT_TRUE(s.Load(side.partner));
        complete(s);
        // XQ2 is not among the expiries that complete() fills in. A dash there must not count as
        // lapsed when the document checks the certificates.
        s.setApprovalValue("XQ2", QStringLiteral("-"));
        ASSERT_EQ(s.Save(SaveMode::Save, dm->OperatorName, dm->SessionDate), QString());
        EXPECT_FALSE(side.enter()) << side.partner;
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(side.unapproved)});
        ASSERT_EQ(s.Save(SaveMode::Approve, dm->OperatorName, dm->SessionDate), QString());
        EXPECT_TRUE(side.enter()) << side.partner << prompter.texts().join("|").toStdString();
        // A licence that lapsed before the document's day refuses it again.
        sql("update " + s.description().approval.text() + " set XQ3='2026-05-31' where DWBM=:k", {{"k", side.partner}});
        EXPECT_FALSE(side.enter()) << side.partner;
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(side.expired)});
        sql("update " + s.description().approval.text() + " set XQ3='2026-06-01' where DWBM=:k", {{"k", side.partner}});
        EXPECT_TRUE(side.enter()) << side.partner << " valid through the document's day";
    }
}

// Runs each test above once per kind; without an instantiation googletest would not run the
// suite's tests.
INSTANTIATE_BOTH_KINDS(PartnerApprovalTest);

}  // namespace
