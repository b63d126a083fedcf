// Data-change requests on both kinds: the request window's target kinds (clearing, restoring,
// searches, checks in their order), its list's delete rule, and the approval: the column found by
// its caption, the claim that lets one approver win, and a change the target cannot take or may not
// take leaving the request pending and the target as it was.
#include "DataChangeRequest.h"
#include "GSP_SJXGJLForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "Modal.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace gsp;

const QDate kDay(2026, 3, 5);

class DataChangeTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = kDay;
        dm->OperatorName = QStringLiteral("张三");
        dm->OperatorDept = QStringLiteral("01");
        db::Connection& c = conn();
        db::exec(c, "insert into BM_BM (BM, MC, QY_FLAG, FL, CC, LX) values ('01', '本店', 'T', '*', 1, '门店')");
        db::exec(c, "insert into BM_YP (BM, MC, TM, JP, JLDW, QY_FLAG, LB) values "
                    "('Y1', '阿莫西林', '690001', 'AMXL', '盒', 'T', '01'), ('Y2', '布洛芬', '690002', 'BLF', '盒', 'F', '01'), "
                    "('Y3', '阿莫西林颗粒', '690003', 'AMXLKL', '袋', 'T', '01')");
        db::exec(c, "insert into BM_WLDW (BM, MC, JP, DH, SJ, QY_FLAG) values "
                    "('G1', '甲医药', 'JYY', '0271', '139', 'T'), ('G2', '乙医药', 'YYY', '0272', '138', 'F')");
        db::exec(c, "insert into GSP_FirstEnterprise (DWBM, QYLX) values ('G1', 1)");
        db::exec(c, "insert into THD_ZB (ID, RQ, SH, BMBM) values ('TH1', '2026-03-01 10:00:00', 'T', '01')");
        db::exec(c, "insert into XDD_ZB (ID, RQ, SH, BMBM) values ('XD1', '2026-03-02 10:00:00', 'T', '01')");
    }
    qint64 request(const QString& kind, const QString& code, const QString& item, const QString& content)
    {
        db::exec(conn(),
                 "insert into GSP_SJXGJL (RQ, BMBM, BMMC, LX, BM, MC, XM, YNR, XNR, BGYY, BS, SQR) values "
                 "(:rq, '01', '本店', :lx, :bm, 'x', :xm, 'old', :xnr, 'why', 'F', '张三')",
                 {{"rq", QDateTime(kDay, QTime(9, 0))}, {"lx", kind}, {"bm", code}, {"xm", item}, {"xnr", content}});
        return db::scalar(conn(), "select max(ID) from GSP_SJXGJL").toLongLong();
    }
    QString opinion(qint64 id)
    {
        return db::scalar(conn(), "select YJ from GSP_SJXGJL where ID=:id", {{"id", id}}).toString();
    }
    QString drugName(const char* code)
    {
        return db::scalar(conn(), "select MC from BM_YP where BM=:bm", {{"bm", code}}).toString();
    }
    DataChangeDecision decide(qint64 id, bool agree)
    {
        return DecideDataChange(conn(), id, agree, QStringLiteral("李四"), QDateTime(kDay, QTime(11, 30)));
    }
};

TEST_P(DataChangeTest, AnAgreedRequestWritesTheCaptionsColumnOfItsTargetOnly)
{
    const QString quoted = QStringLiteral("阿莫西林'胶囊\"0.25g\"");
    const qint64 name = request(QStringLiteral("药品资料"), "Y1", QStringLiteral("药品名称"), quoted);
    EXPECT_EQ(decide(name, true), DataChangeDecision::Decided);
    EXPECT_EQ(drugName("Y1"), quoted);
    EXPECT_EQ(drugName("Y3"), QStringLiteral("阿莫西林颗粒"));
    EXPECT_EQ(opinion(name), QStringLiteral("同意"));
    EXPECT_EQ(db::scalar(conn(), "select SHR from GSP_SJXGJL where ID=:id", {{"id", name}}).toString(), QStringLiteral("李四"));
    EXPECT_EQ(db::toDateTime(db::scalar(conn(), "select SHRQ from GSP_SJXGJL where ID=:id", {{"id", name}})),
              QDateTime(kDay, QTime(11, 30)));

    // The enterprise type is stored as its number.
    const qint64 type = request(QStringLiteral("首营企业"), "G1", QStringLiteral("企业类型"), QStringLiteral("批发企业"));
    decide(type, true);
    EXPECT_EQ(db::scalar(conn(), "select QYLX from GSP_FirstEnterprise where DWBM='G1'").toInt(), 2);

    // A caption the catalogue does not know and a business document: recorded, nothing else.
    const qint64 unknown = request(QStringLiteral("药品资料"), "Y1", QStringLiteral("不存在的项目"), QStringLiteral("x"));
    const qint64 business = request(kBusinessData, "TH1", QStringLiteral("采购退货单"), QStringLiteral("x"));
    EXPECT_EQ(decide(unknown, true), DataChangeDecision::Decided);
    EXPECT_EQ(decide(business, true), DataChangeDecision::Decided);
    EXPECT_EQ(opinion(unknown), QStringLiteral("同意"));
    EXPECT_EQ(opinion(business), QStringLiteral("同意"));
    EXPECT_EQ(drugName("Y1"), quoted);

    // A refusal changes no target; an empty opinion is as pending as none.
    const qint64 refused = request(QStringLiteral("药品资料"), "Y3", QStringLiteral("药品名称"), QStringLiteral("改名"));
    db::exec(conn(), "update GSP_SJXGJL set YJ='' where ID=:id", {{"id", refused}});
    decide(refused, false);
    EXPECT_EQ(opinion(refused), QStringLiteral("不同意"));
    EXPECT_EQ(drugName("Y3"), QStringLiteral("阿莫西林颗粒"));
}

TEST_P(DataChangeTest, AChangeTheTargetCannotOrMayNotTakeLeavesTheRequestPending)
{
    const struct {
        const char* item;
        const char* content;
        bool refusedColumn;  // DataChangeRefused rather than the column's own limit
    } cases[] = {
        {"单位", "一二三四五六七八九十十一", false},  // wider than the column
        {"药品编码", "Y9", true},                   // the target's key
    };
    for (const auto& c : cases) {
        const qint64 id = request(QStringLiteral("药品资料"), "Y1", QString::fromUtf8(c.item), QString::fromUtf8(c.content));
        bool refused = false;
        try {
            decide(id, true);
            ADD_FAILURE() << c.item << ": taken";
        } catch (const DataChangeRefused& e) {
            refused = true;
            EXPECT_EQ(e.message(), QStringLiteral("该项目不能通过数据修改申请变更！"));
        } catch (const db::DbError&) {
        }
        EXPECT_EQ(refused, c.refusedColumn) << c.item;
        EXPECT_TRUE(opinion(id).isEmpty()) << c.item;
        EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_YP where BM='Y1' and JLDW='盒'").toInt(), 1) << c.item;
    }
    // The approval's signature columns are kept from requests too.
    const qint64 signer = request(QStringLiteral("首营企业"), "G1", QStringLiteral("审核人"), QStringLiteral("某人"));
    ASSERT_FALSE(ResolveColumnName(conn(), "GSP_FirstEnterprise", QStringLiteral("审核人")).isEmpty());
    EXPECT_THROW(decide(signer, true), DataChangeRefused);
    EXPECT_TRUE(opinion(signer).isEmpty());
}

TEST_P(DataChangeTest, OfTwoApproversOnlyTheFirstDecides)
{
    const qint64 id = request(QStringLiteral("药品资料"), "Y1", QStringLiteral("药品名称"), QStringLiteral("甲"));
    // The second approver on a connection of his own, at the same moment.
    DataChangeDecision first{}, second{};
    QString failed;
    std::thread t([&] {
        try {
            const auto other = database().connect();
            second = DecideDataChange(*other, id, false, QStringLiteral("王五"), QDateTime(kDay, QTime(11, 31)));
        } catch (const db::DbError& e) {
            failed = e.message();
        }
    });
    first = decide(id, true);
    t.join();
    ASSERT_TRUE(failed.isEmpty()) << failed.toStdString();
    EXPECT_NE(first, second);
    const QString stored = opinion(id);
    EXPECT_EQ(stored, first == DataChangeDecision::Decided ? QStringLiteral("同意") : QStringLiteral("不同意"));
    EXPECT_EQ(drugName("Y1"), stored == QStringLiteral("同意") ? QStringLiteral("甲") : QStringLiteral("阿莫西林"));
    // Decided is decided: a later try finds it taken and writes nothing.
    EXPECT_EQ(decide(id, stored != QStringLiteral("同意")), DataChangeDecision::TakenByOther);
    EXPECT_EQ(opinion(id), stored);
}

// The request window over a new request: its kinds, searches and checks.
TEST_P(DataChangeTest, TheRequestWindowsTargetsAndChecks)
{
    {
        // Without ChangeBillRQ the date stays today's; an untouched new request asks before it goes.
        dm->Settings.DenyChangeBillDate = true;
        TFormGSP_SJXGJL_Add locked(nullptr, *dm, nullptr);
        EXPECT_FALSE(locked.picker("RQ")->isEnabled());
        EXPECT_EQ(locked.picker("RQ")->date(), kDay);
        locked.reject();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("数据还没有保存，您确信要退出吗？")});
        EXPECT_EQ(prompter.last().caption, QStringLiteral("提示"));
        dm->Settings.DenyChangeBillDate = false;
        prompter.clear();
    }
    TFormGSP_SJXGJL_Add w(nullptr, *dm, nullptr);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("数据修改申请－新增"));
    EXPECT_FALSE(w.btPrior->isVisible());
    EXPECT_EQ(w.checkedKind(), 0);
    RegisterRecord& r = w.record();
    EXPECT_EQ(r.value("BGYY").toString(), QStringLiteral("前期录入错误"));
    EXPECT_EQ(r.value("SQR").toString(), QStringLiteral("张三"));
    EXPECT_EQ(r.value("BMBM").toString(), "01");
    EXPECT_EQ(r.value("BS").toString(), "F");
    EXPECT_TRUE(w.items[0]->findText(QStringLiteral("药品名称")) >= 0);
    EXPECT_TRUE(w.items[3]->findText(QStringLiteral("企业类型")) >= 0);

    // Typed text finds by barcode, pinyin or name, a disabled medicine too; several ask.
    testkit::PickerScript several("TFormShowYP");
    several.ok = false;
    w.BMSetText("690002", true);
    EXPECT_EQ(r.value("BM").toString(), "Y2");
    EXPECT_EQ(w.names[0]->text(), QStringLiteral("布洛芬"));
    w.BMSetText(QStringLiteral("阿莫西林"), true);
    EXPECT_EQ(several.runs, 1);
    EXPECT_EQ(r.value("BM").toString(), "Y2") << "a cancelled list changes nothing";
    // From the choose button only the code counts.
    w.BMSetText("AMXL", false);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无符合条件的药品！")});
    EXPECT_EQ(r.value("BM").toString(), "Y2");

    // Any click on a kind, the checked one's too, starts the target again.
    w.items[0]->setEditText(QStringLiteral("药品名称"));
    EXPECT_EQ(r.value("XM").toString(), QStringLiteral("药品名称"));
    w.radios[0]->click();
    EXPECT_TRUE(r.value("BM").toString().isEmpty());
    EXPECT_TRUE(r.value("XM").toString().isEmpty());

    // Partners: enabled only, also by telephone; the first-time supplier says so.
    prompter.clear();
    w.radios[3]->click();
    EXPECT_EQ(r.value("LX").toString(), QStringLiteral("首营企业"));
    w.BMSetText("G2", false);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无符合条件的首营企业！")});
    w.BMSetText("0271", false);
    EXPECT_EQ(r.value("BM").toString(), "G1");
    EXPECT_EQ(w.codes[3]->text(), "G1");
    EXPECT_TRUE(w.codes[0]->text().isEmpty()) << "an unbound group shows nothing";

    // A document: its kind first, then its number in that kind's header.
    prompter.clear();
    w.radios[4]->click();
    w.BMSetText("TH1", true);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先选择[单据类型]！")});
    w.items[4]->setCurrentIndex(w.items[4]->findText(QStringLiteral("销售订货单")));
    Q_EMIT w.items[4]->activated(w.items[4]->currentIndex());
    prompter.clear();
    w.BMSetText("TH1", true);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无符合条件的[单据编号]！")});
    w.BMSetText("XD1", true);
    EXPECT_EQ(r.value("BM").toString(), "XD1");
    EXPECT_EQ(r.value("MC").toString(), "2026-03-02");

    // The checks in their order, each entry made after its message.
    r.setValue("XM", QVariant());
    r.setValue("BM", QVariant());
    r.setValue("BGYY", QVariant());
    w.showRow();
    const struct {
        const char* message;
        const char* column;
        const char* entry;
    } steps[] = {
        {"请先选择[单据类型]！", "XM", "销售订货单"}, {"请先填写[单据编号]！", "BM", "XD1"},
        {"请先填写[原内容]！", "YNR", "旧"},          {"请先填写[新内容]！", "XNR", "新"},
        {"请先填写[变更原因]！", "BGYY", "录错"},
    };
    for (const auto& step : steps) {
        prompter.clear();
        w.btSaveClick();
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(step.message)});
        r.setValue(db::Name::column(conn(), "GSP_SJXGJL", QString::fromLatin1(step.column)), QString::fromUtf8(step.entry));
        w.showRow();
    }
    prompter.clear();
    w.btSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(db::scalar(conn(), "select LX from GSP_SJXGJL where BM='XD1'").toString(), kBusinessData);
}

// Stored requests: the kind restored and the target kept; a refused one saved again is pending;
// an agreed one only the administrator's login deletes.
TEST_P(DataChangeTest, StoredRequestsAndTheirList)
{
    const qint64 refused = request(QStringLiteral("往来单位"), "G1", QStringLiteral("名称"), QStringLiteral("新名"));
    decide(refused, false);
    const qint64 agreed = request(QStringLiteral("药品资料"), "Y1", QStringLiteral("规格"), QStringLiteral("0.5g"));
    decide(agreed, true);

    dm->LoginName = QStringLiteral("clerk");
    dm->DeptRights = QStringLiteral("'01'");
    TFormGSP_SJXGJL_List list(nullptr, *dm);
    list.tbHZClick();
    ASSERT_EQ(list.rows().count(), 2);
    list.RB2->setChecked(true);
    list.tbHZClick();
    ASSERT_EQ(list.rows().count(), 1);
    EXPECT_EQ(list.rows().value(0, "ID").toLongLong(), refused);
    list.RB0->setChecked(true);
    list.tbHZClick();

    {
        list.setCurrentRow(0);
        TFormGSP_SJXGJL_Add w(nullptr, *dm, &list);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("数据修改申请－编辑"));
        EXPECT_EQ(w.checkedKind(), 2);
        EXPECT_EQ(w.codes[2]->text(), "G1");
        EXPECT_EQ(w.items[2]->currentText(), QStringLiteral("名称"));
        EXPECT_FALSE(w.btSave->isHidden());
        prompter.clear();
        w.btSaveClick();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
        EXPECT_TRUE(opinion(refused).isEmpty()) << "pending again";
        EXPECT_EQ(db::scalar(conn(), "select SHR from GSP_SJXGJL where ID=:id", {{"id", refused}}).toString(),
                  QStringLiteral("李四"));
        // To the agreed one: no 保存 there.
        w.btNextClick();
        EXPECT_EQ(w.checkedKind(), 0);
        EXPECT_TRUE(w.btSave->isHidden());
        prompter.answerYes();
        w.reject();
    }

    list.tbHZClick();
    list.setCurrentRow(1);
    ASSERT_EQ(list.rows().value(1, "ID").toLongLong(), agreed);
    prompter.clear();
    list.tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("该记录已审核，不能删除！")});
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_SJXGJL").toInt(), 2);
    dm->LoginName = QStringLiteral("Admin");
    prompter.clear();
    prompter.answerYes();
    list.tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要删除当前行吗?")});
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_SJXGJL").toInt(), 1);
}

// The approval list: pending requests only, at once; 同意 asks, writes and lists again; nothing on
// an empty list; a change the target refuses is told and the request stays.
TEST_P(DataChangeTest, TheApprovalListDecidesItsCurrentRequest)
{
    const qint64 wide = request(QStringLiteral("药品资料"), "Y1", QStringLiteral("单位"), QStringLiteral("一二三四五六七八九十十一"));
    const qint64 name = request(QStringLiteral("药品资料"), "Y3", QStringLiteral("药品名称"), QStringLiteral("新名"));
    TFormGSP_SJXGJL_Audit w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("数据修改审批"));
    ASSERT_EQ(w.rows().count(), 2);
    w.setCurrentRow(0);
    w.BitBtn1Click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信已同意执行该数据修改申请吗?")});
    EXPECT_TRUE(opinion(wide).isEmpty()) << "No is the default";

    prompter.clear();
    prompter.answerYes();
    w.BitBtn1Click();
    EXPECT_EQ(prompter.count(), 2) << prompter.texts().join("|").toStdString();
    EXPECT_TRUE(opinion(wide).isEmpty());
    EXPECT_EQ(w.rows().count(), 2);

    w.setCurrentRow(1);
    prompter.clear();
    prompter.answerYes();
    w.BitBtn1Click();
    EXPECT_EQ(drugName("Y3"), QStringLiteral("新名"));
    EXPECT_EQ(w.rows().count(), 1) << "decided, it leaves the list";
    prompter.clear();
    prompter.answerYes();
    w.BitBtn2Click();
    EXPECT_EQ(opinion(wide), QStringLiteral("不同意"));
    ASSERT_EQ(w.rows().count(), 0);
    prompter.clear();
    w.BitBtn1Click();
    w.BitBtn2Click();
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(opinion(name), QStringLiteral("同意"));
}

INSTANTIATE_BOTH_KINDS(DataChangeTest);

}  // namespace
