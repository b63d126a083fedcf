// The stock-in's 参考 entries for a 时空软件 wholesaler's bill and a 码上放心 bill as a user walks
// them on a new set: the window from its menu command, 新增 by its key, the entry by the menu's
// letters, the picker's 汇总 by Alt+H and the bill by Ctrl+Enter; only what a user enters first
// (the department with its customer number, suppliers with their platform ids, one medicine, the
// wholesaler's address) is on the set.
#include "BuyerLogin.h"
#include "CG_RKDForm.h"
#include "CX_SK_CKDForm.h"
#include "CX_UperBillForm.h"
#include "PurchasingWindows.h"

#include "DataModuleTest.h"
#include "catalogue/AccountSetBuilder.h"
#include "FakeWebPeer.h"
#include "KeysIntoFocus.h"
#include "Modal.h"
#include "db/Db.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

namespace {

using purchasing::TFormCG_RKD;

class UpstreamBillWalkTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // The starting rows a new set gets (the test templates leave them out).
        AccountSetBuilder builder(conn(), Catalogue::builtIn(), [](const QString&) { return false; });
        for (const QString& table : AccountSetBuilder::StartingTables())
            builder.LoadTableBaseData(table, false);
        LogInAsBuyer(*dm);
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW, DWBH) values "
                         "('PD1', '采购部', '*', 0, '自营', 'T', '', 'KH01')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'PD1', '库管岗')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX, QY_FLAG, JYFW, DWBH) values "
                         "('G1', '甲供货商', 'JGHS', 1, 'T', '', 'S-1'), ('G2', '乙供货商', 'YGHS', 1, 'T', '', 'S-2')");
        db::exec(conn(), "insert into BM_YP (BM, MC, TM, JP, QY_FLAG, JJ, LB, MJSL, YXQX, CB_FLAG, JG_FLAG, PFJ, LSJ, HYJ, "
                         "SKBM, PZWH, gtin, JYFL) values ('Y1', '阿莫西林', '690001', 'AMXL', 'T', 10, '01', 10, 24, 'A', "
                         "'T', 12, 15, 14, 'SK1', 'H1', '8123456', '')");
        RegisterPurchasingWindows();
    }
    // The stock-in as its menu command opens it, shown and active, a new document begun by Alt+A.
    std::unique_ptr<TFormCG_RKD> openNew()
    {
        std::unique_ptr<QWidget> made(WindowRegistry::Create("TFormCG_RKD", nullptr));
        auto* w = qobject_cast<TFormCG_RKD*>(made.get());
        if (!w)
            return nullptr;
        made.release();
        std::unique_ptr<TFormCG_RKD> window(w);
        if (!testkit::ShowActive(*window) || testkit::PressNew(*window).isEmpty())
            return nullptr;
        return window;
    }
    // 参考[&K] by Alt+K, then the entry's letter in the menu.
    static void referenceEntry(TFormCG_RKD& w, Qt::Key letter)
    {
        QTimer::singleShot(0, [letter] {
            if (QWidget* menu = QApplication::activePopupWidget())
                QTest::keyClick(menu, letter);
        });
        QTest::keyClick(&w, Qt::Key_K, Qt::AltModifier);
    }
    // In the picker: 汇总 by Alt+H, 'then' (answers for what comes after the choice), the first bill
    // by Ctrl+Enter; the text of the closing list into 'listed', the caption and the range shown.
    static void walkPicker(QWidget* dialog, std::function<void()> then, QString& listed, QString& title, QString& dates)
    {
        auto* picker = qobject_cast<purchasing::TUpstreamBillPicker*>(dialog);
        ASSERT_NE(picker, nullptr);
        title = picker->windowTitle();
        dates = picker->DateTimePicker1->date().toString("yyyy-MM-dd") + " " +
                picker->DateTimePicker2->date().toString("yyyy-MM-dd");
        // The menu that opened it is gone before the picker takes the keys.
        (void)QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 5000);
        QApplication::setActiveWindow(picker);
        (void)QTest::qWaitForWindowActive(picker);
        QTest::keyClick(picker->DateTimePicker1, Qt::Key_H, Qt::AltModifier);
        // the button's click is animated
        const bool shown = QTest::qWaitFor([&] { return picker->bills().count() > 0; }, 5000);
        EXPECT_TRUE(shown) << "汇总[&H] by its key";
        if (!shown) {
            picker->reject();
            return;
        }
        then();
        testkit::onNextModal([&listed](QWidget* message) {
            if (auto* text = message->findChild<QTextEdit*>())
                listed = text->toPlainText();
            qobject_cast<QDialog*>(message)->accept();
        });
        QTest::keyClick(picker->DBGridEh1->view(), Qt::Key_Return, Qt::ControlModifier);
    }
    QVariant line(TFormCG_RKD& w, int row, const char* field) { return w.document().lines().value(row, field); }
};

}  // namespace

// A 时空软件 bill: the entry waits for the wholesaler's address; the bills of the department's
// customer number, the chosen one's rows matched by SKBM; what the catalogue lacks is named.
TEST_P(UpstreamBillWalkTest, AWholesalerBillByKeys)
{
    {
        auto before = openNew();
        ASSERT_TRUE(before);
        EXPECT_FALSE(before->PopupMenu1_SK_CKD->isEnabled()) << "no wholesaler address yet";
        EXPECT_TRUE(before->PopupMenu1_UP_CKD->isEnabled());
        before->document().Close();
    }
    testkit::FakeWebPeer peer;
    peer.route(QStringLiteral(".test"));
    dm->IniDefault->WriteString("SK", "ServerAddr", "sk.test");
    auto w = openNew();
    ASSERT_TRUE(w);
    ASSERT_TRUE(w->PopupMenu1_SK_CKD->isEnabled());
    peer.answer("/webService/GetAll", {200, R"([{"djbh":"CK2","rq":"2024-05-06"},{"djbh":"CK1","rq":"2024-05-06"}])"});
    QString listed, title, dates, limit;
    testkit::onNextModal([&](QWidget* dialog) {
        walkPicker(
            dialog,
            [&] {
                limit = QJsonDocument::fromJson(peer.last().body).object().value("limit").toString();
                peer.answer("/webService/GetAll",
                            {200, R"([{"spid":"SK1","pihao":"P7","baozhiqi":"2024-01-02","sxrq":"2026-01-01","shl":"20","dj":"9.5"},)"
                                  R"({"spid":"SK9","spmch":"外来药","shl":"1","dj":"1"}])"});
            },
            listed, title, dates);
    });
    referenceEntry(*w, Qt::Key_S);
    EXPECT_EQ(title, "参考时空软件上游企业出库单");
    const QStringList range = dates.split(' ');
    ASSERT_EQ(range.size(), 2);
    EXPECT_EQ(limit, "dwbh='KH01' and rq between '" + range[0] + "' and '" + range[1] + "'");
    EXPECT_TRUE(peer.last().body.contains("djbh='CK1'")) << "the first by number: " << peer.last().body.toStdString();
    ASSERT_EQ(w->document().lines().count(), 1);
    EXPECT_EQ(line(*w, 0, "YPBM").toString(), "Y1");
    EXPECT_EQ(line(*w, 0, "SCPH").toString(), "P7");
    EXPECT_EQ(line(*w, 0, "SL").toDouble(), 20);
    EXPECT_EQ(line(*w, 0, "JS").toDouble(), 2) << "the packages follow";
    EXPECT_EQ(line(*w, 0, "ZK").toDouble(), 100);
    EXPECT_EQ(line(*w, 0, "DJ").toDouble(), 9.5);
    EXPECT_EQ(line(*w, 0, "JE").toDouble(), 190);
    EXPECT_EQ(line(*w, 0, "LSJ").toDouble(), 15);
    EXPECT_EQ(w->document().headerValue("DWBM").toString(), "G1") << "the supplier stays";
    EXPECT_EQ(w->document().headerValue("ZJE").toDouble(), 190);
    EXPECT_EQ(listed, "药品名称：外来药\n药品编码：SK9");
    w->document().Close();
}

// A 码上放心 bill: the bills the supplier's platform id sent, the chosen one's items matched by
// approval number and trace-code prefix, each code booked on its line, the sender the supplier
// afterwards; the item without medicine named.
TEST_P(UpstreamBillWalkTest, ATraceBillByKeys)
{
    testkit::FakeWebPeer peer;
    useFakeCloud(peer);
    peer.answerJson("/api/DrugTrace/GetUpoutBills",
                    R"({"code":200,"data":[{"bill_no":"U1","bill_date":"2024-05-06","from_user_id":"S-2","from_user_name":"乙"}]})");
    peer.answerJson("/api/DrugTrace/GetUpoutDetail",
                    R"({"code":200,"data":[)"
                    R"({"approvalNo":"H1","prodName":"阿莫西林","produceBatchNo":"T1","produceDate":"2024-01-01",)"
                    R"("validEndDate":"2026-06-30","leastPkgAmount":20,"codeInfoListDtoList":)"
                    R"([{"code":"81234560000000000001"},{"code":"81234560000000000002"}]},)"
                    R"({"approvalNo":"H9","prodName":"无此药","codeInfoListDtoList":[{"code":"99999990000000000001"}]}]})");
    auto w = openNew();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->document().headerValue("DWBM").toString(), "G1");
    QString listed, title, dates, billsAsked;
    testkit::onNextModal([&](QWidget* dialog) {
        walkPicker(dialog, [&] { billsAsked = peer.last().query; }, listed, title, dates);
    });
    referenceEntry(*w, Qt::Key_U);
    EXPECT_EQ(title, "<<码上放心>>上游企业出库单");
    EXPECT_TRUE(billsAsked.contains("from_user_id=S-1")) << "the supplier's platform id: " << billsAsked.toStdString();
    EXPECT_TRUE(peer.last().query.contains("from_user_id=S-2")) << peer.last().query.toStdString();
    ASSERT_EQ(w->document().lines().count(), 1);
    EXPECT_EQ(line(*w, 0, "YPBM").toString(), "Y1");
    EXPECT_EQ(line(*w, 0, "SCPH").toString(), "T1");
    EXPECT_EQ(line(*w, 0, "SL").toDouble(), 20);
    EXPECT_EQ(line(*w, 0, "DJ").toDouble(), 10) << "no last price of G1: the medicine's JJ";
    EXPECT_EQ(line(*w, 0, "JE").toDouble(), 200);
    RowSet& codes = w->traceCodes();
    ASSERT_EQ(codes.count(), 2);
    const QString uid = line(*w, 0, "UID").toString();
    EXPECT_FALSE(uid.isEmpty());
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(codes.value(r, "UID").toString(), uid) << r;
        EXPECT_EQ(codes.value(r, "CODE").toString(), QString("8123456000000000000%1").arg(r + 1)) << r;
    }
    EXPECT_EQ(w->document().headerValue("DWBM").toString(), "G2") << "the sender's partner";
    EXPECT_EQ(listed, "药品名称：无此药\n批准文号：H9\n追溯码前7位：9999999");
    w->document().Close();
}

INSTANTIATE_BOTH_KINDS(UpstreamBillWalkTest);
