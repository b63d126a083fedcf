// Supplier staff and supplier varieties on both kinds: the supplier lookups (enabled partners by
// code, pinyin, telephone or mobile; a cancelled match list changing nothing), the approval as a
// claim on the stored approver, the list filters, the staff names a variety offers, and the saves.
#include "GSP_JYPZForm.h"
#include "GSP_RYZZForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "db/Db.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace gsp;

// G1 and G2 are enabled suppliers (G2's mobile holds "G1"), G3 a disabled one. G1 keeps two staff
// (one approved by 李四), G2 one.
class SupplierStaffTest : public testkit::DataModuleTest {
protected:
    // The counts and names in the tests rest on these rows: three staff in all, two of them under
    // G1, and 赵六 the one with a stored approver. A row added here changes the 3 and the 1 the list
    // test expects.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 6, 1);
        dm->OperatorName = QStringLiteral("张三");
        // The partners share DWLX 1, so QY_FLAG is what keeps G3 out of the enabled lookups.
        sql("insert into BM_WLDW (BM, MC, JP, DH, SJ, DWLX, QY_FLAG) values "
            "('G1', '甲医药', 'JYY', '0101', '139', 1, 'T'), ('G2', '乙医药', 'YYY', '0202', '138G1', 1, 'T'), "
            "('G3', '丙医药', 'BYY', '0303', '137', 1, 'F')");
        sql("insert into GSP_RYZZ (DWBM, DWMC, XM, SHR, SHRQ) values ('G1', '甲医药', '王五', null, null), "
            "('G1', '甲医药', '赵六', '李四', '2026-05-01 00:00:00'), ('G2', '乙医药', '孙七', null, null)");
        // P1 is disabled on purpose: the variety window must still find it, which a lookup limited
        // to enabled medicines would not.
        sql("insert into BM_YP (BM, MC, TYMC, GG, JXMC, CDMC, SCCJ, PZWH, LB, QY_FLAG, JP, TM) values "
            "('P1', '阿莫西林胶囊', '阿莫西林', '0.25g', '胶囊', '广东', '甲厂', '国药准字H1', '01', 'F', 'AMXL', '6901')");
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    QString stored(const QString& sqlText) { return db::scalar(conn(), sqlText).toString(); }
    // The inserts leave ID to the database, so a test asks for it by the staff name. Names must
    // therefore stay unique in the rows above.
    qint64 idOf(const char* name)
    {
        return db::scalar(conn(), "select ID from GSP_RYZZ where XM=:xm", {{"xm", QString::fromUtf8(name)}}).toLongLong();
    }
};

// Each text is run against the code, pinyin, telephone and mobile columns at once. "G1" is the
// code of one partner and part of the other's mobile 138G1, so both come back.
TEST_P(SupplierStaffTest, ASupplierTextFindsEnabledPartnersByCodePinyinTelephoneOrMobile)
{
    // "jyy" finds JYY, so case does not matter. "137" and "G3" do fit the disabled partner and
    // must still give nothing. "%" has to count as a plain character: taken as a wildcard it would
    // return both enabled suppliers.
    const struct {
        const char* text;
        const char* found;
    } cases[] = {{"G1", "G1,G2"}, {"jyy", "G1"}, {"0202", "G2"}, {"137", ""}, {"G3", ""}, {"%", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RowSet matches(conn());
        FindSupplierMatches(conn(), c.text, matches);
        QStringList codes;
        for (int r = 0; r < matches.count(); ++r)
            codes << matches.value(r, "BM").toString();
        // Joining the codes in the order read checks the order too: "G2,G1" would fail the first
        // case.
        EXPECT_EQ(codes.join(','), QString::fromLatin1(c.found));
    }
}

// Both calls return whether they changed the row. An approval succeeds while no approver is
// stored; a cancellation succeeds while the stored approver is still the one the caller names.
TEST_P(SupplierStaffTest, ApprovalIsAClaimOnTheStoredApprover)
{
    const qint64 wang = idOf("王五");
    const qint64 zhao = idOf("赵六");
    EXPECT_TRUE(ApproveStaff(conn(), wang, QStringLiteral("张三"), QDate(2026, 6, 1)));
    EXPECT_FALSE(ApproveStaff(conn(), wang, QStringLiteral("钱八"), QDate(2026, 6, 2))) << "a second workstation";
    // The refused second approval must leave the first name in place.
    EXPECT_EQ(stored(QString("select SHR from GSP_RYZZ where ID=%1").arg(wang)), QStringLiteral("张三"));
    EXPECT_FALSE(CancelStaffApproval(conn(), zhao, QStringLiteral("张三"))) << "held by 李四, not as shown";
    EXPECT_TRUE(CancelStaffApproval(conn(), zhao, QStringLiteral("李四")));
    EXPECT_TRUE(stored(QString("select SHR from GSP_RYZZ where ID=%1").arg(zhao)).isEmpty());
    // Cancelling clears the date along with the name. It is read as a raw value because stored()
    // turns null into an empty string and could not tell the two apart.
    EXPECT_TRUE(db::scalar(conn(), "select SHRQ from GSP_RYZZ where ID=:id", {{"id", zhao}}).isNull());
}

// One button serves both directions. Its caption and its action follow the approver shown in the
// current row, which may be older than the stored one.
TEST_P(SupplierStaffTest, TheListFiltersApprovesAndCancelsWithTheQuestion)
{
    TFormGSP_RYZZ_List list(nullptr, *dm);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("供货方人员资质"));
    list.tbHZClick();
    EXPECT_EQ(list.rows().count(), 3);
    list.Edit_WLDW->setText("g3");
    // With true the disabled G3 is refused: one message, and the box is emptied so that no
    // unmatched text stays behind as a filter.
    list.Edit_WLDWExit(true);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无符合条件的往来单位！")});
    EXPECT_TRUE(list.Edit_WLDW->text().isEmpty());
    // The list filter takes any partner, a disabled one too.
    list.Edit_WLDW->setText("G3");
    list.Edit_WLDWExit(false);
    EXPECT_EQ(list.stWLDW->text(), QStringLiteral("丙医药"));
    list.Edit_WLDW->setText("G1");
    // A part of the name is enough: 六 picks 赵六 out of G1's two staff.
    list.Edit_XM->setText(QStringLiteral("六"));
    list.tbHZClick();
    ASSERT_EQ(list.rows().count(), 1);
    EXPECT_EQ(list.btAudit->text(), QStringLiteral("取消审核[Q]"));
    prompter.clear();
    prompter.answerYes();
    // The cancellation asks first and then reports. The caption turns to approval at once, without
    // another tbHZClick.
    list.btAuditClick();
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("您确信要取消审核吗?"), QStringLiteral("取消审核成功！")}));
    EXPECT_EQ(list.btAudit->text(), QStringLiteral("审核[S]"));
    // Another workstation approves meanwhile: this one's approval is refused.
    sql("update GSP_RYZZ set SHR='钱八' where XM='赵六'");
    prompter.clear();
    // The window still shows no approver, so this click tries to approve. The claim meets the
    // stored 钱八 and fails, and the texts show that an approval asks no question beforehand.
    list.btAuditClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("审核失败！\n单据已被其他用户修改或删除。")});
    EXPECT_EQ(stored("select SHR from GSP_RYZZ where XM='赵六'"), QStringLiteral("钱八"));
    // Reading the list again brings 钱八 into the row, so the next click is a cancellation;
    // answering no must leave the row as it is.
    list.tbHZClick();
    prompter.clear();
    prompter.answerNo();
    list.btAuditClick();
    EXPECT_EQ(stored("select SHR from GSP_RYZZ where XM='赵六'"), QStringLiteral("钱八"));
}

TEST_P(SupplierStaffTest, TheStaffWindowTakesASupplierChecksAndSaves)
{
    // The scripts answer in place of the two picker windows, found by class name: ok says whether
    // the user accepted, result carries the choice, and runs counts the openings.
    testkit::PickerScript matches("TFormShowWLDW");
    testkit::PickerScript classes("TFormChoiceTsyp");
    classes.result = {{"text", QStringLiteral("麻醉药品、精神药品")}};
    TFormGSP_RYZZ_Add w(nullptr, *dm, nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("供货方人员资质－新增"));
    // The checks stop at the first missing field. The supplier comes before the staff name, so an
    // empty record yields one message here and the name is asked for further down.
    w.btSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[供应商]！")});
    // Two match: a cancelled list takes neither.
    matches.ok = false;
    w.DWBMSetText("G1", true);
    EXPECT_EQ(matches.runs, 1);
    EXPECT_TRUE(w.record().value(0, "DWBM").toString().isEmpty());
    matches.ok = true;
    // Row counts from zero in the match order G1, G2, so 1 takes G2.
    matches.result = {{"Row", 1}};
    w.DWBMSetText("G1", true);
    EXPECT_EQ(w.record().value(0, "DWBM").toString(), "G2");
    EXPECT_EQ(w.DBEdit_DWMC->text(), QStringLiteral("乙医药"));
    // A typed text that names nothing empties the supplier; a chosen code that names nothing is silent.
    prompter.clear();
    // The second argument tells typed text from a chosen code. With false an unknown code changes
    // nothing and G2 stays; with true the same text gives a message and clears the supplier.
    w.DWBMSetText("zzz", false);
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(w.record().value(0, "DWBM").toString(), "G2");
    w.DWBMSetText("zzz", true);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无符合条件的供货商！")});
    EXPECT_TRUE(w.record().value(0, "DWBM").toString().isEmpty());
    // Only G1 has this pinyin, so it is taken as the single match, and the saved row is checked
    // for it below.
    w.DWBMSetText("jyy", true);
    prompter.clear();
    w.btSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[人员姓名]！")});
    w.DBEdit_XM->setText(QStringLiteral("周九"));
    // QLineEdit does not emit textEdited when setText is called, so the test emits it to stand for
    // the user's typing.
    w.DBEdit_XM->textEdited(QStringLiteral("周九"));
    w.btChoice1Click();
    EXPECT_EQ(w.DBMemo2->toPlainText(), QStringLiteral("麻醉药品、精神药品"));
    prompter.clear();
    w.btSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(stored("select DWBM from GSP_RYZZ where XM='周九'"), "G1");
    EXPECT_EQ(stored("select TSYPJYQ from GSP_RYZZ where XM='周九'"), QStringLiteral("麻醉药品、精神药品"));
    // A successful save also ends the editing state.
    EXPECT_FALSE(w.editing());
}

// The supplier chosen decides which staff names are offered, but the name stays free text. The
// saved variety is then looked up through the list window, whose filters follow other rules than
// the entry window's.
TEST_P(SupplierStaffTest, AVarietyOffersTheSuppliersStaffAndFindsAMedicineByItsApprovalNumber)
{
    TFormGSP_JYPZ_Add w(nullptr, *dm, nullptr);
    w.DWBMSetText("jyy", true);
    QStringList offered;
    for (int i = 0; i < w.DBComboBox_GFRY->count(); ++i)
        offered << w.DBComboBox_GFRY->itemText(i);
    // Sorted because the order in the box is not under test. What matters is that G2's 孙七 is
    // missing.
    offered.sort();
    EXPECT_EQ(offered, (QStringList{QStringLiteral("王五"), QStringLiteral("赵六")}));
    // A name that is in no staff row must be saved as typed.
    w.DBComboBox_GFRY->setEditText(QStringLiteral("新人"));
    // 准字H1 is only the tail of the stored 国药准字H1, so part of the number is enough.
    w.YPBMSetText(QStringLiteral("准字H1"), true);
    EXPECT_EQ(w.record().value(0, "YPBM").toString(), "P1") << "a disabled medicine, by its approval number";
    EXPECT_EQ(w.record().value(0, "CDMC").toString(), QStringLiteral("广东"));
    w.btSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(stored("select GHRY from GSP_JYPZ"), QStringLiteral("新人"));
    EXPECT_EQ(stored("select CZY from GSP_JYPZ"), QStringLiteral("张三"));

    // The list's medicine filter does not search approval numbers.
    TFormGSP_JYPZ_List list(nullptr, *dm);
    list.Edit_YPBM->setText(QStringLiteral("准字H1"));
    prompter.clear();
    list.Edit_YPBMExit(true);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无符合条件的药品！")});
    list.Edit_YPBM->setText("amxl");
    // The pinyin is replaced by the code it found, P1, and that is what the summary then filters
    // on.
    list.Edit_YPBMExit(true);
    EXPECT_EQ(list.Edit_YPBM->text(), "P1");
    list.tbHZClick();
    ASSERT_EQ(list.rows().count(), 1);
    EXPECT_EQ(list.rows().value(0, "DWMC").toString(), QStringLiteral("甲医药"));
    // The variety saved above belongs to G1, so filtering by G2 leaves no rows.
    list.Edit_WLDW->setText("G2");
    list.tbHZClick();
    EXPECT_EQ(list.rows().count(), 0);
    // This list's supplier is an enabled partner, also found by its telephone.
    list.Edit_WLDW->setText("G3");
    prompter.clear();
    // The staff list accepted G3 with the same false; this list refuses a disabled partner either
    // way.
    list.Edit_WLDWExit(false);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无符合条件的往来单位！")});
    list.Edit_WLDW->setText("0202");
    list.Edit_WLDWExit(true);
    EXPECT_EQ(list.Edit_WLDW->text(), "G2");
}

// TEST_P bodies run only through an instantiation; without this line none of the tests above would
// be executed.
INSTANTIATE_BOTH_KINDS(SupplierStaffTest);

}  // namespace
