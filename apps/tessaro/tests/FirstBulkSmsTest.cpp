// A new account set to its first bulk text: a member entered through the partner windows, then
// the bulk SMS window opened from the back office's menu, the member group chosen by the arrow
// keys, every row ticked, its number taken, the text typed and sent by keys, to the fake provider.
#include "TreeNodes.h"
#include "PartnerCategories.h"
#include "Partners.h"
#include "PickerWindows.h"

#include "PosWindows.h"
#include "sms/SendSMSForm.h"
#include "sms/SmsService.h"

#include "NewSet.h"
#include "app/MainForm.h"
#include "ui/WindowRegistry.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

using namespace masterdata;
using testkit::ScriptedReply;

class FirstBulkSmsTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        RegisterPickerWindows();
        sms::State() = {};
        // The account as its settings window leaves it, on the fake provider A and the fake cloud.
        useFakeCloud(cloud);
        cloud.answer("/api/erp/GetSmsUserID", ScriptedReply{200, "U77"});
        provider.answerAll(ScriptedReply{200, "1:ok"});
        IniFile& ini = *dm->IniDefault;
        ini.WriteString("Install", "SmsAddressA", QStringLiteral("http://127.0.0.1:%1").arg(provider.port()));
        ini.WriteString("SMS", "UserId", "corp1");
        ini.WriteString("SMS", "UserName", "store1");
        WriteSecretKey(ini, "SMS", "Pwd", "pw");
        ini.WriteInteger("SMS", "ProviderType", 0);
    }
    void TearDown() override
    {
        sms::State() = {};
        DataModuleTest::TearDown();
    }
    static void type(DataGrid& grid, RowSet& rows, int row, const char* column, const QVariant& value)
    {
        RowSetModel* m = grid.model();
        ASSERT_GE(rows.columnIndex(column), 0) << column;
        m->setData(m->index(row, rows.columnIndex(column)), value, Qt::EditRole);
    }
    void saved(TCodeTableForm& w)
    {
        prompter.clear();
        EXPECT_TRUE(w.Save()) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    }

    testkit::FakeWebPeer cloud;
    testkit::FakeWebPeer provider;
};

}  // namespace

TEST_P(FirstBulkSmsTest, ANewSetTextsItsMembers)
{
    // A member with a mobile, under the member categories.
    TFormZL_DWLB partnerKinds(nullptr, *dm);
    saved(partnerKinds);
    TFormZL_WLDW partners(nullptr, *dm);
    partners.RB1Click(3);
    ASSERT_NE(testnodes::node(partners.tv, "301"), nullptr);
    testnodes::select(partners.tv, "301");
    partners.AddRow();
    const int p = partners.table().rows().count() - 1;
    ASSERT_GE(p, 0) << prompter.texts().join("|").toStdString();
    type(*partners.DBGridEh1, partners.table().rows(), p, "MC", QStringLiteral("李四"));
    type(*partners.DBGridEh1, partners.table().rows(), p, "SJ", "0571 13912345678");
    saved(partners);

    newset::LogInAdministrator(*dm);
    RegisterPosWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("FZ_SendSMS")->isEnabled());
    auto* w = newset::OpenFromMenu<TFormSendSMS>(*dm, main, "FZ_SendSMS");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("短信群发"));

    // 供货商 is chosen at opening; two down is VIP会员.
    w->tv1->setFocus();
    QTest::keyClick(w->tv1, Qt::Key_Down);
    QTest::keyClick(w->tv1, Qt::Key_Down);
    ASSERT_EQ(w->tv1->currentItem()->text(0), QStringLiteral("VIP会员"));
    ASSERT_EQ(w->Rows().count(), 1) << prompter.texts().join("|").toStdString();
    w->btSelectAll->setFocus();
    QTest::keyClick(w->btSelectAll, Qt::Key_Space);
    w->btAddMobiles->setFocus();
    QTest::keyClick(w->btAddMobiles, Qt::Key_Space);
    EXPECT_EQ(w->GroupBox_Receivers->title(), QStringLiteral("接收短信号码(1个)"));
    w->Memo_Content->setFocus();
    QTest::keyClicks(w->Memo_Content, "VIP day: 20 off");

    prompter.clear();
    prompter.answerYes();
    w->btSend->setFocus();
    QTest::keyClick(w->btSend, Qt::Key_Space);
    const auto sent = provider.requests();
    ASSERT_EQ(sent.size(), 1) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(testkit::GbkFormField(sent[0].query, "MOBILE"), "13912345678");
    EXPECT_EQ(testkit::GbkFormField(sent[0].query, "CONTENT"), "VIP day: 20 off");
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("您确信要发送短信吗?"), QStringLiteral("恭喜你第1次成功发送1条短信！")}));

    // Its close box writes the page size back and takes the tab away.
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(dm->IniDefault->ReadInteger("FormSendSMS", "PageSize", -1), 0);
    dm->MainForm = nullptr;
    WindowRegistry::Unregister("TFormSendSMS");
}

INSTANTIATE_BOTH_KINDS(FirstBulkSmsTest);
