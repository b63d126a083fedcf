// The till's parameters window, offscreen, on a store set of each kind: what it shows, saves and
// reloads, the drawer test over a pseudo-terminal pair, and the insurance module that follows.
#include "FrontDeskSet.h"
#include "FrontDeskWindows.h"
#include "PosMainForm.h"
#include "tillsetup/SetupPosCSForm.h"
#include "till/XS_XSD_POSForm.h"

#include "FakeInsurance.h"
#include "KeysIntoFocus.h"
#include "Modal.h"
#include "PtyPair.h"
#include "base/IniFile.h"
#include "devices/CashDrawer.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using frontdesk_test::FrontDeskSet;

namespace {

const QString kNational = QStringLiteral("中国医疗保障信息平台");

class SetupPosCSWindow : public FrontDeskSet {
protected:
    void prepare() override
    {
        FrontDeskSet::prepare();
        RegisterFrontDeskWindows();
    }
    void TearDown() override
    {
        WindowRegistry::Unregister("TFormSetupPosCS");
        WindowRegistry::Unregister("TFormZT_Up_DownData");
        FrontDeskSet::TearDown();
    }
    QByteArray iniBytes()
    {
        QFile f(dm->IniDefault->FileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

// Opening shows the logged-in values and the switches' defaults; the settlement methods are the
// enabled ones with the chosen one's name beside the box.
TEST_P(SetupPosCSWindow, OpensOnTheLoggedInSettings)
{
    db::exec(conn(), "delete from BM_JSFS");
    db::exec(conn(), "insert into BM_JSFS (BM, MC, QY_FLAG) values ('01', '现金', 'T'), ('02', '停用的', 'F'), ('03', '银行卡', 'T')");
    dm->IniDefault->WriteString("Public", "QXFS", "COM2");
    dm->IniDefault->WriteString("Public", "CardPort", "USB");
    dm->IniDefault->WriteString("Public", "JSFS", "03");
    dm->IniDefault->WriteBool("POS", "LJ", true);
    dm->LoadSystemSettings();
    TFormSetupPosCS w(nullptr, *dm);
    EXPECT_EQ(w.ComboBox_QX_FS->currentText(), "COM2");
    EXPECT_EQ(w.ComboBox_QX_BTL->currentText(), "9600");
    EXPECT_EQ(w.ComboBox_Card_DK->currentText(), "USB");
    EXPECT_EQ(w.ComboBox_YB->currentText(), "无");
    EXPECT_EQ(w.ComboBox_srf->currentText(), "");
    EXPECT_EQ(w.ComboBox_QX_KZF->count(), 7);
    EXPECT_EQ(w.ComboBox_YB->count(), 13);
    EXPECT_EQ(w.ComboBox_YB->itemText(12), "") << "the empty line last";
    EXPECT_EQ(w.DBLookupComboboxEh_JSFS->currentData().toString(), "03");
    EXPECT_EQ(w.st_jsfsmc->text(), "银行卡");
    EXPECT_EQ(w.DBLookupComboboxEh_JSFS->count(), 3) << "none, 01 and 03";
    w.DBLookupComboboxEh_JSFS->setCurrentIndex(w.DBLookupComboboxEh_JSFS->findData("01"));
    EXPECT_EQ(w.st_jsfsmc->text(), "现金");
    const bool expected[] = {true, false, false, true, false};
    QCheckBox* boxes[] = {w.CheckBox1, w.CheckBox2, w.CheckBox3, w.CheckBox4, w.CheckBox5};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(boxes[i]->isChecked(), expected[i]) << i;
}

// Closing without a save leaves the file as it was and still reloads the saved settings, whichever
// way the window is closed.
TEST_P(SetupPosCSWindow, ClosingUnsavedChangesNoFileAndReloads)
{
    dm->IniDefault->WriteString("Public", "QXFS", "COM4");
    const QByteArray before = iniBytes();
    for (const char* how : {"exit button", "Esc", "close box"}) {
        SCOPED_TRACE(how);
        dm->Settings.QXFS = "changed in memory";
        TFormSetupPosCS w(nullptr, *dm);
        ASSERT_TRUE(testkit::ShowActive(w));
        w.ComboBox_QX_FS->setEditText("LPT1");
        w.CheckBox1->setChecked(false);
        if (std::string(how) == "exit button")
            w.BitBtn2->click();
        else if (std::string(how) == "Esc")
            QTest::keyClick(w.ComboBox_QX_FS, Qt::Key_Escape);
        else
            w.close();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(iniBytes(), before);
        EXPECT_EQ(dm->Settings.QXFS, "COM4") << "the saved port is the logged-in one again";
    }
    EXPECT_TRUE(prompter.texts().isEmpty());
}

// Saving writes every box's typed text and the switches, tells it, and the window stays; the
// settings in effect change only with the close.
TEST_P(SetupPosCSWindow, SavingWritesTheTypedTextsAndTheWindowStays)
{
    db::exec(conn(), "delete from BM_JSFS");
    db::exec(conn(), "insert into BM_JSFS (BM, MC, QY_FLAG) values ('01', '现金', 'T')");
    TFormSetupPosCS w(nullptr, *dm);
    ASSERT_TRUE(testkit::ShowActive(w));
    const QList<QPair<QComboBox*, QString>> typed = {
        {w.ComboBox_QX_FS, "COM9"},       {w.ComboBox_QX_BTL, "38400"},  {w.ComboBox_QX_KZF, "05:own"},
        {w.ComboBox_GX_XH, "MY-DISPLAY"}, {w.ComboBox_GX_DK, "COM12"},   {w.ComboBox_Card_XH, "OTHER"},
        {w.ComboBox_Card_DK, "USB2"},     {w.ComboBox_srf, "五笔"},      {w.ComboBox_YB, "东软二维码"},
    };
    for (const auto& [box, text] : typed)
        box->setEditText(text);
    w.DBLookupComboboxEh_JSFS->setCurrentIndex(w.DBLookupComboboxEh_JSFS->findData("01"));
    w.CheckBox1->setChecked(false);
    w.CheckBox5->setChecked(true);
    w.BitBtn1->click();
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, "保存成功！");
    EXPECT_EQ(prompter.last().caption, "提示：");
    IniFile& ini = *dm->IniDefault;
    const QList<QPair<const char*, QString>> publicKeys = {
        {"QXFS", "COM9"}, {"QXBTL", "38400"}, {"QXSTR", "05:own"}, {"GXType", "MY-DISPLAY"}, {"GXPort", "COM12"},
        {"CardType", "OTHER"}, {"CardPort", "USB2"}, {"SRF", "五笔"}, {"JSFS", "01"},
    };
    for (const auto& [key, value] : publicKeys)
        EXPECT_EQ(ini.ReadString("Public", key, "missing"), value) << key;
    EXPECT_EQ(ini.ReadString("YB", "InterfaceType", "missing"), "东软二维码");
    EXPECT_FALSE(ini.ReadBool("POS", "DH", true)) << "the sale reads this at its next opening";
    EXPECT_TRUE(ini.ReadBool("POS", "BX", false));
    EXPECT_FALSE(ini.ReadBool("POS", "QX", true));
    EXPECT_NE(dm->Settings.QXFS, "COM9") << "not in effect before the close";
    w.BitBtn2->click();
    EXPECT_EQ(dm->Settings.QXFS, "COM9");
    EXPECT_EQ(dm->Settings.JSFS, "01");

    // No method chosen saves the empty code.
    TFormSetupPosCS again(nullptr, *dm);
    again.DBLookupComboboxEh_JSFS->setCurrentIndex(0);
    again.BitBtn1->click();
    EXPECT_EQ(ini.ReadString("Public", "JSFS", "missing"), "");
}

// The drawer test sends the typed port's preset bytes without saving; after the close the drawer
// is on the saved port again.
TEST_P(SetupPosCSWindow, TheDrawerTestUsesTheTypedPortUntilTheClose)
{
    testkit::PtyPair typedPort(folder.path(), "typed");
    testkit::PtyPair savedPort(folder.path(), "saved");
    ASSERT_TRUE(typedPort.started && savedPort.started) << "socat";
    dm->IniDefault->WriteString("Ports", "COM3", typedPort.a);
    dm->IniDefault->WriteString("Ports", "COM4", savedPort.a);
    dm->IniDefault->WriteString("Public", "QXFS", "COM4");
    dm->IniDefault->WriteString("Public", "QXSTR", "01:chr(27)+'p'+chr(7)");
    dm->LoadSystemSettings();
    const QByteArray before = iniBytes();
    {
        TFormSetupPosCS w(nullptr, *dm);
        w.ComboBox_QX_FS->setEditText("COM3");
        w.ComboBox_QX_KZF->setCurrentIndex(4);
        w.ComboBox_QX_BTL->setEditText("19200");
        w.BitBtn_Test->click();
        EXPECT_EQ(typedPort.read(5), QByteArray("\x1B\x70\x00\x3C\xFF", 5));
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('\n').toStdString();
        EXPECT_TRUE(savedPort.read(1, 300).isEmpty());
        w.BitBtn2->click();
    }
    EXPECT_EQ(iniBytes(), before) << "nothing saved";
    OpenCashDrawer(*dm);
    EXPECT_EQ(savedPort.read(3), QByteArray("\x1B\x70\x07", 3)) << "the saved port and preset";
    EXPECT_TRUE(typedPort.read(1, 300).isEmpty());

    // A port that cannot be opened: the drawer's own message, the window stays.
    TFormSetupPosCS w(nullptr, *dm);
    ASSERT_TRUE(testkit::ShowActive(w));
    w.ComboBox_QX_FS->setEditText("COM6");
    dm->IniDefault->WriteString("Ports", "COM6", folder.path() + "/no-such-tty");
    w.BitBtn_Test->click();
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_TRUE(w.isVisible());
}

// Button 9: the saved interface is the module of the next insurance call, without a new login;
// a name no module knows leaves none.
TEST_P(SetupPosCSWindow, TheSavedInterfaceIsTheNextInsuranceCallsModule)
{
    testkit::FakeInsurance national(kNational);
    testkit::FakeInsurance other(QStringLiteral("中软"));
    dm->IniDefault->WriteString("YB", "InterfaceType", "中软");
    dm->LoadSystemSettings();
    dm->StartInsuranceModule();
    ASSERT_NE(dm->Insurance(), nullptr);
    TFormPosMain m(nullptr, *dm);
    ASSERT_TRUE(testkit::ShowActive(m));
    const auto choose = [&](const QString& name) {
        testkit::onNextModal([name](QWidget* modal) {
            auto* w = qobject_cast<TFormSetupPosCS*>(modal);
            ASSERT_NE(w, nullptr);
            w->ComboBox_YB->setEditText(name);
            w->BitBtn1->click();
            w->BitBtn2->click();
        });
        m.BitBtn9->click();
    };
    choose(kNational);
    EXPECT_EQ(dm->Settings.InsuranceVendor, kNational);
    QString memberCard, cardNumber;
    EXPECT_TRUE(dm->ReadInsuranceCard(nullptr, memberCard, cardNumber, 0));
    EXPECT_EQ(national.script.calls, QStringList({"ReadCard:0"}));
    EXPECT_TRUE(other.script.calls.isEmpty());

    for (const QString& unknown : {QStringLiteral("东软二维码"), QString(), QStringLiteral("无")}) {
        SCOPED_TRACE(unknown.toStdString());
        choose(kNational);
        ASSERT_NE(dm->Insurance(), nullptr);
        choose(unknown);
        EXPECT_EQ(dm->Insurance(), nullptr) << "the previous vendor's module is not kept";
        national.script.calls.clear();
        EXPECT_FALSE(dm->ReadInsuranceCard(nullptr, memberCard, cardNumber, 0));
        EXPECT_TRUE(national.script.calls.isEmpty());
    }
}

// A cashier on a new set: 9 on the launcher, the drawer's port typed, Enter to the next boxes,
// the first switch cleared by its key, saved by Alt+O and the window left by Esc.
TEST_P(SetupPosCSWindow, ACashierSetsTheDrawerPortFromTheLauncher)
{
    TFormPosMain m(nullptr, *dm);
    ASSERT_TRUE(testkit::ShowActive(m));
    ASSERT_TRUE(m.BitBtn9->isEnabled());
    bool ran = false;
    testkit::onNextModal([&](QWidget* modal) {
        auto* w = qobject_cast<TFormSetupPosCS*>(modal);
        ASSERT_NE(w, nullptr);
        if (!testkit::ActivateModal(w))
            return;
        w->CheckBox1->setFocus();
        QTest::keyClick(w->CheckBox1, Qt::Key_Space);
        w->ComboBox_QX_FS->setFocus();
        w->ComboBox_QX_FS->lineEdit()->selectAll();
        QTest::keyClicks(w->ComboBox_QX_FS->lineEdit(), "COM2");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_NE(QApplication::focusWidget(), w->ComboBox_QX_FS->lineEdit()) << "Enter moved on";
        QTest::keyClick(w, Qt::Key_O, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return prompter.count() == 1; }, 10000));
        ran = true;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(w), Qt::Key_Escape);
    });
    QTest::keyClick(&m, Qt::Key_9);
    EXPECT_TRUE(ran);
    EXPECT_EQ(prompter.texts(), QStringList({"保存成功！"}));
    EXPECT_EQ(dm->IniDefault->ReadString("Public", "QXFS", ""), "COM2");
    EXPECT_FALSE(dm->IniDefault->ReadBool("POS", "DH", true));
    EXPECT_EQ(dm->Settings.QXFS, "COM2");
    EXPECT_TRUE(m.isVisible());
    // The next sale opens without its own number.
    TFormXS_XSD_POS sale(nullptr, *dm);
    EXPECT_FALSE(sale.sale().state().options.autoNumber);
    sale.reject();
}

INSTANTIATE_BOTH_KINDS(SetupPosCSWindow);

}  // namespace
