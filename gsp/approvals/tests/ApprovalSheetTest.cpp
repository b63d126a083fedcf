// The approval sheet's core on the first-time medicine approval, on both kinds: loading with a new
// row's defaults, the required fields, the signing order, the approval claims, the one
// transaction over medicine, approval and indication, and what the purchase documents' check reads.
#include "ApprovalSheet.h"

#include "DataModuleTest.h"
#include "GoodsDocument.h"
#include "PurchaseEntry.h"
#include "PurchaseKinds.h"
#include "db/Db.h"
#include "docs/Certificates.h"

#include <gtest/gtest.h>

namespace {

using namespace gsp;

// Fixture with two contrasting medicines. Y001 has its medicine fields, a named category and an
// indication; Y002 lacks nearly all of them, so the tests for required fields, fallbacks and a
// first indication start from it.
class ApprovalSheetTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // The expiry steps below are laid around this day: 2026-05-31 counts as expired, while
        // 2026-06-01 still passes.
        dm->SessionDate = QDate(2026, 6, 1);
        dm->OperatorName = QStringLiteral("张三");
        sql("insert into BM_YPLB (BM, MC, QY_FLAG) values ('01', '西药', 'T')");
        sql("insert into BM_YP (BM, MC, QY_FLAG, LB, GG, SCCJ, CCTJ, PZWH, ZCZH, PWXQ, JYFL) values "
            "('Y001', '阿莫西林胶囊', 'T', '01', '0.25g', '甲厂', '阴凉', '国药准字H1', 'Z1', '长期', '化学药'), "
            "('Y002', '布洛芬', 'T', '99', '', '乙厂', '', '', '', '', '')");
        sql("insert into YP_FB (YPBM, YT) values ('Y001', '感染')");
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& p = {}) { db::exec(conn(), statement, p); }
    // Reads the approval row through the connection and not through a sheet, so it shows what was
    // really written. The column goes into the statement as text and must be a plain column name;
    // only the medicine code is bound.
    QVariant stored(const QString& column, const QString& code = "Y001")
    {
        return db::scalar(conn(), "select " + column + " from GSP_FirstMedicine where YPBM=:k", {{"k", code}});
    }
    // A sheet of Y001 complete for approval: the approval fields and three signatures.
    void complete(ApprovalSheet& s)
    {
        // Together with Y001's own medicine fields and the default opinions of a new row, these
        // three fields and three signatures are enough for approval. Nothing is saved here; the
        // caller chooses the save mode.
        s.setApprovalValue("ZD1", "GMP1");
        s.setApprovalValue("ZD8", QStringLiteral("良好"));
        s.setApprovalValue("ZD9", QStringLiteral("药典"));
        s.Sign(0, QStringLiteral("李采购"), dm->SessionDate);
        s.Sign(1, QStringLiteral("王质管"), dm->SessionDate);
        s.Sign(2, QStringLiteral("赵负责"), dm->SessionDate);
    }
    const ApprovalSheetDescription& d = FirstMedicineApproval();
};

TEST_P(ApprovalSheetTest, ANewApprovalRowTakesTheIndicationTheCategoryAndTheDefaultOpinion)
{
    ApprovalSheet s(*dm, d);
    // A code without a medicine row fails to load and leaves the sheet closed, so no approval can
    // be started for it.
    EXPECT_FALSE(s.Load("Y999"));
    EXPECT_FALSE(s.isOpen());
    ASSERT_TRUE(s.Load("Y001"));
    EXPECT_TRUE(s.isNew());
    // A fresh row counts as pending before anyone edits it, since it exists only in the sheet
    // until the first save.
    EXPECT_TRUE(s.HasPendingUpdates());
    EXPECT_EQ(s.approvalValue("ZD2").toString(), QStringLiteral("感染"));
    EXPECT_EQ(s.approvalValue("ZD3").toString(), QStringLiteral("西药"));
    for (const char* c : {"YJ1", "YJ2", "YJ3", "YJ4", "YJ5"})
        EXPECT_EQ(s.approvalValue(db::Name::column(conn(), "GSP_FirstMedicine", c)).toString(),
                  QStringLiteral("经审核符合规定，可以列为合格经营品种"))
            << c;
    EXPECT_FALSE(s.approved());
    // A category without a name gives its code; no side row, no indication.
    ASSERT_TRUE(s.Load("Y002"));
    // Category 99 has no row in BM_YPLB, so the code itself stands in for the name.
    EXPECT_EQ(s.approvalValue("ZD3").toString(), "99");
    EXPECT_TRUE(s.approvalValue("ZD2").toString().isEmpty());
}

TEST_P(ApprovalSheetTest, TheRequiredFieldsAreCheckedInOrder)
{
    ApprovalSheet s(*dm, d);
    ASSERT_TRUE(s.Load("Y002"));
    // Each message is what the check reports before that step's value is set. PWXQ takes three
    // steps: empty asks for a value, 2026-05-31 is reported as expired, 明年 as badly formed, and
    // only 长期 lets the check move on to JYFL.
    const struct {
        bool master;
        const char* column;
        const char* value;
        const char* message;
    } steps[] = {
        {true, "GG", "1g", "请先填写[规格    ]！"},
        {true, "CCTJ", "常温", "请先填写[储存条件]！"},
        {true, "PZWH", "国药准字H2", "请先填写[批准文号]！"},
        {true, "ZCZH", "Z2", "请先填写[注册证号]！"},
        {true, "PWXQ", "2026-05-31", "请先填写[批文效期]！"},
        {true, "PWXQ", "明年", "[批文效期]已过期！"},
        {true, "PWXQ", "长期", "[批文效期]格式不正确！"},
        {true, "JYFL", "化学药", "请先填写[经营范围]！"},
        {false, "ZD1", "GMP2", "请先填写[GMP证书号]！"},
        {false, "ZD8", "良好", "请先填写[质量情况]！"},
        {false, "ZD9", "药典", "请先填写[质量标准]！"},
    };
    // The check stops at the first field that fails, so exactly one prompt is expected each time.
    // The value set at the end of a pass is judged by the next pass, which makes the order of the
    // steps part of the test.
    for (const auto& step : steps) {
        prompter.clear();
        QString column;
        EXPECT_FALSE(s.CheckRequiredFields(nullptr, &column)) << step.message;
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(step.message)});
        // The column name is resolved against the table that owns it, the medicine's for a master
        // step and the approval's otherwise.
        const db::Name name = db::Name::column(conn(), step.master ? d.master : d.approval, step.column);
        if (step.master)
            s.setMasterValue(name, QString::fromUtf8(step.value));
        else
            s.setApprovalValue(name, QString::fromUtf8(step.value));
    }
    prompter.clear();
    EXPECT_TRUE(s.CheckRequiredFields(nullptr));
    EXPECT_TRUE(prompter.texts().isEmpty());
    // The first check is the name's.
    s.setMasterValue("MC", QString());
    EXPECT_FALSE(s.CheckRequiredFields(nullptr));
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[药品名称]！")});
    // An expiry date still to come passes.
    s.setMasterValue("MC", QStringLiteral("布洛芬"));
    // The session date itself is the boundary: a document that expires today is still accepted.
    s.setMasterValue("PWXQ", "2026-06-01");
    prompter.clear();
    EXPECT_TRUE(s.CheckRequiredFields(nullptr));
}

TEST_P(ApprovalSheetTest, SlotsAreSignedInOrderAndOnlyTheirOwnSignerWithdrawsThem)
{
    ApprovalSheet s(*dm, d);
    ASSERT_TRUE(s.Load("Y001"));
    const QString a = QStringLiteral("李采购"), b = QStringLiteral("张三");
    // Slot numbers count from 0 while the columns count from 1, so slot 1 is QZ2, RQ2 and YJ2. It
    // is refused here because slot 0 has no signature yet.
    EXPECT_EQ(s.DecideSign(1, b).message, QStringLiteral("[采购员]还没有签字！"));
    // A new row already carries the default opinion, so it has to be cleared to reach this
    // refusal.
    s.setApprovalValue("YJ1", QString());
    EXPECT_EQ(s.DecideSign(0, b).message, QStringLiteral("请先填写[采购员]意见！"));
    s.setApprovalValue("YJ1", QStringLiteral("同意"));
    // DecideSign() only says what a click would do; the slot stays empty until Sign() is called.
    EXPECT_EQ(s.DecideSign(0, b).step, SignStep::Sign);
    // A name the signer column cannot hold is refused at signing, nothing written.
    EXPECT_EQ(s.Sign(0, QStringLiteral("欧阳采购员一二三四五六"), dm->SessionDate),
              QStringLiteral("[采购员签字]的长度超出允许范围[最多10个字符]！"));
    // The name has eleven characters, one over the limit of 10. Both halves of the signature must
    // stay empty, or a date would stand without a signer.
    EXPECT_TRUE(s.approvalValue("QZ1").toString().isEmpty());
    EXPECT_TRUE(s.approvalValue("RQ1").isNull());
    EXPECT_EQ(s.Sign(0, a, dm->SessionDate), QString());
    EXPECT_EQ(s.approvalValue("QZ1").toString(), a);
    EXPECT_EQ(db::toDateTime(s.approvalValue("RQ1")).date(), dm->SessionDate);
    // A's slot is closed to B: no button, no change of wording, no withdrawal.
    EXPECT_EQ(s.DecideSign(0, b).step, SignStep::Nothing);
    // A signed slot is open to its signer alone, while the unsigned slot 1 is open to B.
    EXPECT_FALSE(s.SlotOpen(0, b));
    EXPECT_TRUE(s.SlotOpen(0, a));
    EXPECT_TRUE(s.SlotOpen(1, b));
    EXPECT_EQ(s.DecideSign(0, a).step, SignStep::Withdraw);
    // With slot 2 signed, slot 1 is not withdrawn under it.
    s.Sign(1, b, dm->SessionDate);
    // The signer himself gets Refused and not Nothing, because he may withdraw once the later
    // signature is gone. The message therefore names the later signer, 张三, and not the slot.
    const SignDecision middle = s.DecideSign(0, a);
    EXPECT_EQ(middle.step, SignStep::Refused);
    EXPECT_EQ(middle.message, QStringLiteral("请先取消[张三]的签字！"));
    EXPECT_EQ(s.DecideSign(1, b).step, SignStep::Withdraw);
    // Withdrawing clears the name and the date together, and that reopens the way to withdraw slot
    // 0.
    s.Withdraw(1);
    EXPECT_TRUE(s.approvalValue("QZ2").toString().isEmpty());
    EXPECT_TRUE(s.approvalValue("RQ2").isNull());
    EXPECT_EQ(s.DecideSign(0, a).step, SignStep::Withdraw);
}

TEST_P(ApprovalSheetTest, ApprovalNeedsEveryOpinionAndSignatureAndUnapprovalKeepsThem)
{
    ApprovalSheet s(*dm, d);
    ASSERT_TRUE(s.Load("Y001"));
    // Both opinions are spoiled at once to show the order of the checks: the one for slot 0 is
    // reported first, and the one for slot 1 only after that is mended.
    s.setApprovalValue("YJ1", QStringLiteral("  "));
    s.setApprovalValue("YJ2", QString());
    // Signing goes through although the opinion is blank, since asking for an opinion is the part
    // of DecideSign(). CheckApproval() therefore has to look at the opinions again.
    s.Sign(0, QStringLiteral("李采购"), dm->SessionDate);
    const struct {
        std::function<void()> mend;
        const char* message;
    } steps[] = {
        {[] {}, "请先填写[采购员意见]！"},  // blanks are no opinion, as at signing
        {[&] { s.setApprovalValue("YJ1", QStringLiteral("同意")); }, "请先填写[质管员意见]！"},
        {[&] { s.setApprovalValue("YJ2", QStringLiteral("同意")); }, "[质管员]还没有签字！"},
        {[&] { s.Sign(1, QStringLiteral("王质管"), dm->SessionDate); }, "[质量负责人]还没有签字！"},
    };
    // Here the mend comes before the check, unlike in the required-fields test, so each message
    // belongs to the state its own step has just produced. The first step mends nothing.
    for (const auto& step : steps) {
        step.mend();
        prompter.clear();
        QString column;
        EXPECT_FALSE(s.CheckApproval(nullptr, &column)) << step.message;
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(step.message)});
    }
    complete(s);
    prompter.clear();
    EXPECT_TRUE(s.CheckApproval(nullptr));
    // A medicine field is changed just before approving to show that the approving save also
    // carries edits to BM_YP.
    s.setMasterValue("GG", "0.5g");
    ASSERT_EQ(s.Save(SaveMode::Approve, QStringLiteral("张三"), dm->SessionDate), QString());
    EXPECT_TRUE(s.approved());
    EXPECT_FALSE(s.HasPendingUpdates());
    EXPECT_EQ(stored("SHR").toString(), QStringLiteral("张三"));
    EXPECT_EQ(db::toDateTime(stored("SHRQ")).date(), dm->SessionDate);
    EXPECT_EQ(db::scalar(conn(), "select GG from BM_YP where BM='Y001'").toString(), "0.5g");
    EXPECT_EQ(s.DecideSign(2, QStringLiteral("赵负责")).step, SignStep::Nothing) << "approved: nothing to sign";

    // Unapproval empties only the approver and the approval date. The signatures survive, so the
    // sheet can be approved again without collecting them anew.
    ASSERT_EQ(s.Save(SaveMode::Unapprove, QStringLiteral("张三"), dm->SessionDate), QString());
    EXPECT_FALSE(s.approved());
    EXPECT_TRUE(stored("SHR").toString().isEmpty());
    EXPECT_TRUE(stored("SHRQ").isNull());
    EXPECT_EQ(stored("QZ1").toString(), QStringLiteral("李采购"));
    EXPECT_EQ(stored("QZ3").toString(), QStringLiteral("赵负责"));
}

TEST_P(ApprovalSheetTest, OfTwoSheetsApprovingOneRowOnlyOneWins)
{
    {
        // A first sheet stores the row unapproved, so that both sheets below load an existing row
        // and compete for its approval, not for its insertion.
        ApprovalSheet first(*dm, d);
        ASSERT_TRUE(first.Load("Y001"));
        complete(first);
        ASSERT_EQ(first.Save(SaveMode::Save, dm->OperatorName, dm->SessionDate), QString());
    }
    // Both sheets must be loaded before either saves. Sheet b then still shows the row as
    // unapproved when a has approved it, and its claim on that state finds nothing.
    ApprovalSheet a(*dm, d), b(*dm, d);
    ASSERT_TRUE(a.Load("Y001"));
    ASSERT_TRUE(b.Load("Y001"));
    EXPECT_EQ(a.Save(SaveMode::Approve, QStringLiteral("甲"), dm->SessionDate), QString());
    // The edit gives the losing save something to write in BM_YP. That GG is still 0.25g
    // afterwards shows the failed claim stopped the medicine's update too.
    b.setMasterValue("GG", "9g");
    EXPECT_EQ(b.Save(SaveMode::Approve, QStringLiteral("乙"), dm->SessionDate), QStringLiteral("单据已被其他用户修改或删除。"));
    EXPECT_EQ(stored("SHR").toString(), QStringLiteral("甲"));
    EXPECT_EQ(db::scalar(conn(), "select GG from BM_YP where BM='Y001'").toString(), "0.25g") << "the loser wrote nothing";
    // The loser's edits stay pending in its window, so a refused save does not silently drop what
    // was typed.
    EXPECT_TRUE(b.HasPendingUpdates());

    // The unapproval claims the approver shown: a sheet that still shows it unapproved claims nothing.
    EXPECT_EQ(b.Save(SaveMode::Unapprove, QStringLiteral("乙"), dm->SessionDate), QStringLiteral("单据已被其他用户修改或删除。"));
    EXPECT_EQ(stored("SHR").toString(), QStringLiteral("甲"));

    // Two new sheets of one medicine: the second finds the row stored.
    ApprovalSheet c(*dm, d), e(*dm, d);
    // Neither sheet finds a stored row, so both hold a new one. The second save must be refused
    // with the usual message and must not add a second approval row.
    ASSERT_TRUE(c.Load("Y002"));
    ASSERT_TRUE(e.Load("Y002"));
    EXPECT_EQ(c.Save(SaveMode::Save, dm->OperatorName, dm->SessionDate), QString());
    EXPECT_EQ(e.Save(SaveMode::Save, dm->OperatorName, dm->SessionDate), QStringLiteral("单据已被其他用户修改或删除。"));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_FirstMedicine where YPBM='Y002'").toInt(), 1);
}

TEST_P(ApprovalSheetTest, TheIndicationIsWrittenOnlyWhenGivenAndEverythingOrNothingIsSaved)
{
    {
        // Y002 has no row in YP_FB. Saving with an empty indication must not create one.
        ApprovalSheet s(*dm, d);
        ASSERT_TRUE(s.Load("Y002"));
        ASSERT_EQ(s.Save(SaveMode::Save, dm->OperatorName, dm->SessionDate), QString());
        EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_FB where YPBM='Y002'").toInt(), 0);
    }
    ApprovalSheet s(*dm, d);
    ASSERT_TRUE(s.Load("Y002"));
    EXPECT_FALSE(s.isNew());
    // Set before the failing save on purpose: the indication is valid by itself, so its absence
    // afterwards proves that the whole transaction was rolled back.
    s.setApprovalValue("ZD2", QStringLiteral("止痛"));
    // A value the medicine's column cannot hold refuses the whole save: no indication either.
    s.setMasterValue("MC", QString(300, u'药'));
    EXPECT_THROW(s.Save(SaveMode::Save, dm->OperatorName, dm->SessionDate), db::DbError);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_FB where YPBM='Y002'").toInt(), 0);
    EXPECT_TRUE(stored("ZD2", "Y002").toString().isEmpty());
    // Only the name is corrected and ZD2 is not set again. That 止痛 is stored now shows the sheet
    // kept its edits through the exception.
    s.setMasterValue("MC", QStringLiteral("布洛芬片"));
    ASSERT_EQ(s.Save(SaveMode::Save, dm->OperatorName, dm->SessionDate), QString());
    EXPECT_EQ(db::scalar(conn(), "select YT from YP_FB where YPBM='Y002'").toString(), QStringLiteral("止痛"));
    EXPECT_EQ(stored("ZD2", "Y002").toString(), QStringLiteral("止痛"));
    // An existing indication is updated.
    s.setApprovalValue("ZD2", QStringLiteral("退热"));
    ASSERT_EQ(s.Save(SaveMode::Save, dm->OperatorName, dm->SessionDate), QString());
    EXPECT_EQ(db::scalar(conn(), "select YT from YP_FB where YPBM='Y002'").toString(), QStringLiteral("退热"));

    // Deleting takes the approval row alone.
    s.DeleteApproval();
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_FirstMedicine where YPBM='Y002'").toInt(), 0);
    // The indication and the changed medicine name outlive the approval row, although the same
    // sheet wrote them.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from YP_FB where YPBM='Y002'").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "select MC from BM_YP where BM='Y002'").toString(), QStringLiteral("布洛芬片"));
}

TEST_P(ApprovalSheetTest, ThePurchaseDocumentsAcceptTheMedicineOnlyWhileApproved)
{
    const CertificateCheck check{conn(), true, nullptr};
    // CheckFirstMedicineApproval() returns true when it refuses. The prompts are cleared first, so
    // the text shown if an assertion fails comes from the latest call only.
    auto refused = [&] {
        prompter.clear();
        return CheckFirstMedicineApproval(check, "Y001", true);
    };
    EXPECT_TRUE(refused()) << "no approval row under GSP checking";
    // One sheet takes the row through stored, approved and unapproved. The check reads the table,
    // so its answer changes with each save.
    ApprovalSheet s(*dm, d);
    ASSERT_TRUE(s.Load("Y001"));
    complete(s);
    ASSERT_EQ(s.Save(SaveMode::Save, dm->OperatorName, dm->SessionDate), QString());
    EXPECT_TRUE(refused()) << "stored, not approved";
    ASSERT_EQ(s.Save(SaveMode::Approve, dm->OperatorName, dm->SessionDate), QString());
    EXPECT_FALSE(refused()) << prompter.texts().join("|").toStdString();
    ASSERT_EQ(s.Save(SaveMode::Unapprove, dm->OperatorName, dm->SessionDate), QString());
    EXPECT_TRUE(refused()) << "unapproved again";
}

TEST_P(ApprovalSheetTest, AStockInTakesTheMedicineOnlyWhileItsFirstApprovalIsApproved)
{
    // A medicine that needs the approval, under GSP checking, typed into a new stock-in's line.
    sql("update BM_YP set SY_FLAG='T' where BM='Y001'");
    // The stock-in header needs a department and a supplier to refer to; the fixture's own rows
    // hold only medicine data.
    sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T')");
    sql("insert into BM_WLDW (BM, MC, JP, DWLX, QY_FLAG) values ('G1', '甲供货商', 'JGHS', 1, 'T')");
    // Checking stays off while the header is filled, because the supplier has no approval row
    // here. It is switched on below, before the first medicine is entered.
    dm->Settings.GspCheck = false;  // the supplier's own approval is not what this is about
    dm->OperatorDept = "01";
    DocumentContext ctx = MakeDocumentContext(*dm, nullptr);
    // Both callbacks answer that no right is missing, so the outcome depends on the approval and
    // not on rights stored for the operator.
    ctx.billRightMissing = [](const QString&, const QString&) { return false; };
    ctx.otherRightMissing = [](const QString&) { return false; };
    GoodsDocument stockIn(ctx, purchasing::StockInKind());
    // No stock-in RK1 is stored, so loading creates one, and its header and first line are filled
    // from here.
    ASSERT_EQ(stockIn.Load("RK1"), GoodsDocument::LoadResult::Created);
    stockIn.setHeaderValue("DWBM", "G1");
    stockIn.setHeaderValue("BMBM", "01");
    purchasing::PurchaseEntry entry(*dm, stockIn, nullptr);
    dm->Settings.GspCheck = true;
    // The medicine code is emptied before each try. Otherwise the Y001 accepted by an earlier
    // entry would still stand in the line, and the check for an empty cell after a refusal would
    // tell nothing.
    auto enter = [&] {
        prompter.clear();
        stockIn.lines().setValue(0, "YPBM", QVariant());
        return entry.EnterMedicine(0, "Y001", purchasing::PurchaseEntry::Mode::Exact, false);
    };
    using Outcome = purchasing::PurchaseEntry::Outcome;

    ApprovalSheet s(*dm, d);
    ASSERT_TRUE(s.Load("Y001"));
    complete(s);
    ASSERT_EQ(s.Save(SaveMode::Save, dm->OperatorName, dm->SessionDate), QString());
    EXPECT_EQ(enter(), Outcome::Refused);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("该药品在首营品种审批表中还没有审核通过！")});
    EXPECT_TRUE(stockIn.lines().value(0, "YPBM").toString().isEmpty());

    // The stock-in stays open across the saves. The same document accepts the medicine after
    // approval and refuses it again after unapproval, so the answer is not kept from the first
    // try.
    ASSERT_EQ(s.Save(SaveMode::Approve, dm->OperatorName, dm->SessionDate), QString());
    EXPECT_EQ(enter(), Outcome::Entered) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(stockIn.lines().value(0, "YPBM").toString(), "Y001");
    EXPECT_EQ(stockIn.lines().value(0, "YPMC").toString(), QStringLiteral("阿莫西林胶囊"));

    ASSERT_EQ(s.Save(SaveMode::Unapprove, dm->OperatorName, dm->SessionDate), QString());
    EXPECT_EQ(enter(), Outcome::Refused);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("该药品在首营品种审批表中还没有审核通过！")});
    EXPECT_TRUE(stockIn.lines().value(0, "YPBM").toString().isEmpty());
}

INSTANTIATE_BOTH_KINDS(ApprovalSheetTest);

}  // namespace
