#include "ClinicFixture.h"
#include "ClinicPrescription.h"
#include "Registration.h"

#include "db/RowSet.h"
#include "session/DMForm.h"

namespace {

using namespace clinic;
using clinictest::ClinicTest;
using LoadResult = GoodsDocument::LoadResult;

class ClinicPrescriptionTest : public ClinicTest {
protected:
    void prepare() override
    {
        ClinicTest::prepare();
        db::exec(conn(), "insert into BM_YP (BM, MC, GG, JLDW, JP, LB, QY_FLAG) values "
                         "('Y1', '阿莫西林', '0.25g*24', '盒', 'AMXL', '01', 'T'), ('Y2', '布洛芬', '0.2g*20', '盒', 'BLF', '01', 'T')");
    }
    std::unique_ptr<ClinicPrescription> prescription() { return std::make_unique<ClinicPrescription>(*dm, nullptr); }
    QString h(ClinicPrescription& p, const char* column) { return p.document().headerValue(column).toString().trimmed(); }
    // What a save asks for, and one line of Y1 with its total.
    void complete(ClinicPrescription& p)
    {
        GoodsDocument& d = p.document();
        FillPatient(d, "K1");
        d.setHeaderValue("ZDJG", QStringLiteral("感冒"));
        d.lines().setValue(0, "YPBM", "Y1");
        d.lines().setValue(0, "ZL", 2);
    }
};

INSTANTIATE_BOTH_KINDS(ClinicPrescriptionTest);

}  // namespace

// The clinic's total: the quotient raised to the next whole unit, times a day from "11" to "14"
// only; an unknown code gives 0, which the save then refuses; a measure of 0 leaves it.
TEST_P(ClinicPrescriptionTest, TheTotalOfALine)
{
    auto p = prescription();
    ASSERT_EQ(p->New(), LoadResult::Created);
    RowSet& lines = p->document().lines();
    const struct {
        double yl;
        const char* pc;
        int ts;
        double jl;
        double before;
        double total;
    } cases[] = {
        {2, "13", 7, 24, 9, 2}, {1, "12", 5, 10, 9, 1}, {1, "11", 3, 3, 9, 1}, {1, "14", 1, 3, 9, 2},
        {2, "bid", 7, 24, 9, 0}, {2, "13", 7, 0, 9, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2 %3 %4").arg(c.yl).arg(c.pc).arg(c.ts).arg(c.jl).toStdString());
        lines.setValue(0, "ZL", c.before);
        lines.setValue(0, "YL", c.yl);
        lines.setValue(0, "TS", c.ts);
        lines.setValue(0, "JL", c.jl);
        lines.setValue(0, "PCBM", QString::fromLatin1(c.pc));
        p->LineFieldChanged(0, "PCBM");
        EXPECT_DOUBLE_EQ(lines.value(0, "ZL").toDouble(), c.total);
    }
    EXPECT_EQ(ClinicTimesPerDay("qid"), 0);

    // "bid" left the line without a total: the save names it; the empty line before it goes.
    complete(*p);
    lines.setValue(0, "JL", 24);
    lines.setValue(0, "PCBM", "bid");
    p->LineFieldChanged(0, "PCBM");
    const int blank = p->document().InsertLine(0);
    ASSERT_EQ(blank, 0);
    prompter.clear();
    const DocResult refused = p->Save(false, nullptr);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("当前行的[总量]还没有填写呢！")});
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(refused.focusRow, 0);
    lines.setValue(0, "ZL", 3);
    const int second = p->document().AppendLine();
    lines.setValue(second, "YPBM", "Y2");
    lines.setValue(second, "ZL", 1);
    ASSERT_TRUE(p->Save(true, nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(storedText("select count(*) from CFD_MX where ID=:id", p->document().currentId()), "2");
    EXPECT_EQ(storedText("select YPBM from CFD_MX where ID=:id and NB=2", p->document().currentId()), "Y2");
}

// A new prescription: a clinic operator is the doctor of the own section, a store operator gets
// the department's first section and doctor; the required fields in order.
TEST_P(ClinicPrescriptionTest, ANewPrescriptionAndItsChecks)
{
    {
        auto p = prescription();
        ASSERT_EQ(p->New(), LoadResult::Created);
        EXPECT_EQ(QStringList({h(*p, "BMBM"), h(*p, "KSBM"), h(*p, "YSBM"), h(*p, "CFYS"), h(*p, "SFYS"), h(*p, "SFZT"),
                               h(*p, "med_type"), h(*p, "YY")}),
                  QStringList({"01", "0101", "D1", QStringLiteral("李医生"), QStringLiteral("李医生"), "1", "11", "F"}));
    }
    dm->OperatorCode = "D3";
    dm->Settings.OperatorClinicDept = "0102";
    auto p = prescription();
    ASSERT_EQ(p->New(), LoadResult::Created);
    EXPECT_EQ(QStringList({h(*p, "BMBM"), h(*p, "KSBM"), h(*p, "KSMC"), h(*p, "YSBM"), h(*p, "YSMC"), h(*p, "YSNO")}),
              QStringList({"01", "0102", QStringLiteral("外科"), "D3", QStringLiteral("钱医生"), "G3"}));

    const char* const order[][2] = {{"XM", "姓名"}, {"XB", "性别"},   {"DH", "电话"}, {"ZDJG", "诊断结果"},
                                    {"BMBM", "部门"}, {"KSBM", "科室"}, {"YSBM", "医生"}};
    for (const auto& o : order) {
        SCOPED_TRACE(o[0]);
        auto q = prescription();
        ASSERT_EQ(q->New(), LoadResult::Created);
        complete(*q);
        q->document().setHeaderValue(o[0], QString());
        prompter.clear();
        const DocResult r = q->Save(false, nullptr);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[") + QString::fromUtf8(o[1]) + QStringLiteral("]！")});
        EXPECT_EQ(r.focusField, o[0]);
    }
}

// Written for a registration: its patient and place, and its KF follows the approval whether the
// prescription was opened for it or by its number; a dispensed one is not unapproved.
TEST_P(ClinicPrescriptionTest, TheRegistrationFollowsTheApproval)
{
    db::exec(conn(), "insert into GHD_ZB (ID, ZDR, SH, KF, BM, XM, XB, NL, DH, DZ, BMBM, KSBM, YSBM) values "
                     "('R1', '张三', 'T', 'F', 'K2', '王明', '男', '老人', '010-2', '西街2号', '01', '0102', 'D3')");
    auto p = prescription();
    ASSERT_EQ(p->New(), LoadResult::Created);
    ASSERT_TRUE(p->TakeRegistration("R1"));
    EXPECT_EQ(QStringList({h(*p, "BM"), h(*p, "XM"), h(*p, "NL"), h(*p, "BMBM"), h(*p, "KSBM"), h(*p, "KSLB"), h(*p, "YSBM"),
                           h(*p, "YSMC"), h(*p, "CFYS"), h(*p, "ID_GHD")}),
              QStringList({"K2", QStringLiteral("王明"), QStringLiteral("老人"), "01", "0102", QStringLiteral("急诊"), "D3",
                           QStringLiteral("钱医生"), QStringLiteral("钱医生"), "R1"}));
    const QString id = p->document().currentId();
    p->document().setHeaderValue("ZDJG", QStringLiteral("骨折"));
    p->document().lines().setValue(0, "YPBM", "Y2");
    p->document().lines().setValue(0, "ZL", 1);
    prompter.clear();
    ASSERT_TRUE(p->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(storedText("select SH from CFD_ZB where ID=:id", id) + storedText("select SFZT from CFD_ZB where ID=:id", id), "T4");
    EXPECT_EQ(storedText("select KF from GHD_ZB where ID='R1'"), "T");
    EXPECT_TRUE(p->document().locked());
    EXPECT_LT(p->document().InsertLine(1), 0) << "no line into an approved one";

    // Opened by its number: the stored ID_GHD is still its registration.
    auto byNumber = prescription();
    ASSERT_EQ(byNumber->Load(id), LoadResult::Loaded);
    ASSERT_TRUE(byNumber->Unapprove(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(storedText("select SH from CFD_ZB where ID=:id", id) + storedText("select SFZT from CFD_ZB where ID=:id", id), "F1");
    EXPECT_EQ(storedText("select KF from GHD_ZB where ID='R1'"), "F");
    ASSERT_TRUE(byNumber->Approve(nullptr).ok) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(storedText("select KF from GHD_ZB where ID='R1'"), "T");

    // The till sold it: no unapproval.
    db::exec(conn(), "update CFD_ZB set YY='T' where ID=:id", {{"id", id}});
    auto sold = prescription();
    ASSERT_EQ(sold->Load(id), LoadResult::Loaded);
    EXPECT_EQ(sold->document().UnapprovalRefusal().text, QStringLiteral("该处方已发药，不能取消审核！"));
    prompter.clear();
    EXPECT_FALSE(sold->Unapprove(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("该处方已发药，不能取消审核！")});
    EXPECT_EQ(storedText("select SH from CFD_ZB where ID=:id", id), "T");
    EXPECT_EQ(storedText("select KF from GHD_ZB where ID='R1'"), "T");
}

// The code cells: one match fills, the frequency's name with it; a typed text is bound as text.
TEST_P(ClinicPrescriptionTest, TheCodeCells)
{
    for (const char* t : {"BM_PC", "BM_JLDW", "BM_YF"})
        db::exec(conn(), QString("delete from %1").arg(t));
    db::exec(conn(), "insert into BM_PC (BM, MC, JP, QY_FLAG) values ('13', '每日三次', 'MRSC', 'T'), ('12', '每日两次', 'MRLC', 'T')");
    db::exec(conn(), "insert into BM_JLDW (BM, MC, JP, QY_FLAG) values ('01', '片', 'P', 'T')");
    db::exec(conn(), "insert into BM_YF (BM, MC, JP, QY_FLAG) values ('01', '口服', 'KF', 'T')");
    auto p = prescription();
    ASSERT_EQ(p->New(), LoadResult::Created);
    RowSet& lines = p->document().lines();
    lines.setValue(0, "YL", 2);
    lines.setValue(0, "TS", 7);
    lines.setValue(0, "JL", 24);
    EXPECT_TRUE(p->CodeTyped(0, "PCBM", "MRSC"));
    EXPECT_EQ(lines.value(0, "PCBM").toString(), "13");
    EXPECT_EQ(lines.value(0, "PCMC").toString(), QStringLiteral("每日三次"));
    EXPECT_DOUBLE_EQ(lines.value(0, "ZL").toDouble(), 2) << "the frequency runs the total";
    EXPECT_TRUE(p->CodeTyped(0, "DW", "p"));
    EXPECT_EQ(lines.value(0, "DW").toString(), QStringLiteral("片"));
    EXPECT_TRUE(p->CodeTyped(0, "YF", QStringLiteral("口")));
    EXPECT_EQ(lines.value(0, "YF").toString(), QStringLiteral("口服"));
    EXPECT_FALSE(p->CodeTyped(0, "PCBM", ""));
    EXPECT_TRUE(lines.value(0, "PCMC").isNull() || lines.value(0, "PCMC").toString().isEmpty()) << "an empty frequency";
    // Several match "每日": the picker (none registered here) chooses nothing, the line stays.
    lines.setValue(0, "PCBM", "13");
    EXPECT_FALSE(p->CodeTyped(0, "PCBM", QStringLiteral("每日")));
    EXPECT_EQ(lines.value(0, "PCBM").toString(), "13");
    EXPECT_FALSE(p->CodeTyped(0, "PCBM", "%"));
    EXPECT_EQ(lines.value(0, "PCBM").toString(), "13");
}

// A typed medicine that matches nothing is a warning in the clinic, and the line stays empty.
TEST_P(ClinicPrescriptionTest, AnUnknownMedicineIsWarned)
{
    auto p = prescription();
    ASSERT_EQ(p->New(), LoadResult::Created);
    prompter.clear();
    int row = 0;
    EXPECT_FALSE(p->lines().FillLineFromDrug("NOSUCH", TypedCode, row));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("无符合条件的药品！"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(prompter.last().flags, unsigned(mb::Ok | mb::IconWarning));
    EXPECT_TRUE(p->document().lines().value(0, "YPBM").toString().isEmpty());
}
