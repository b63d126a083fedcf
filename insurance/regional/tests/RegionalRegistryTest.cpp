// Which module the configured vendor gets: the exact name only, one live module (the earlier one
// freed first), a throwing module logged by its vendor's name, and a card key without a module told
// the vendor's name.
#include "RegionalInsurance.h"
#include "YB_ArmyForm.h"
#include "YB_HuaBeiForm.h"
#include "YB_NeimengguForm.h"
#include "YB_WondersForm.h"
#include "YB_YinhaiForm.h"

#include "DataModuleTest.h"
#include "LogFolder.h"
#include "session/InsuranceModules.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Switches the configured vendor on a live data module and checks which module dm->Insurance()
// then holds. choose() is the way in: it writes the setting and starts the module, and a failure
// shows as a null Insurance(), not as a result. Counted keeps the number of its live instances in
// the test's own variable, which shows whether an earlier module was freed.
struct Counted : InsuranceModule {
    explicit Counted(int& alive) : alive_(alive) { ++alive_; }
    ~Counted() override { --alive_; }
    bool ReadCard(QWidget*, QString&, QString&, int) override { return true; }
    int& alive_;
};

class RegionalRegistry : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        RegisterRegionalInsurance();
    }
    void choose(const QString& vendor)
    {
        dm->Settings.InsuranceVendor = vendor;
        dm->StartInsuranceModule();
    }
};

TEST_P(RegionalRegistry, OnlyTheExactNameStartsAModuleAndTheCardKeyNamesAMissingOne)
{
    struct Case {
        QString vendor;
        bool yinhai;
        QString told;  // the card key's message; empty: none
    };
    // A blank before or after the name is enough to miss, and the message quotes the name with its
    // blank. With 无 the card key fails without a word.
    const Case cases[] = {
        {QStringLiteral("银海"), true, {}},
        {QStringLiteral(" 银海"), false, QStringLiteral("医保接口[ 银海]没有启动！")},
        {QStringLiteral("银海 "), false, QStringLiteral("医保接口[银海 ]没有启动！")},
        {QStringLiteral("东软(重庆) "), false, QStringLiteral("医保接口[东软(重庆) ]没有启动！")},
        {QStringLiteral("无"), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vendor.toStdString());
        // Starting 银海 first gives every case a live module, which a failed lookup could otherwise
        // leave in place unnoticed.
        choose(QStringLiteral("银海"));
        ASSERT_NE(dm->Insurance(), nullptr);
        choose(c.vendor);
        // dynamic_cast of a null pointer is null, so a case without a module needs no check of its
        // own here.
        EXPECT_EQ(dynamic_cast<TFormYB_Yinhai*>(dm->Insurance()) != nullptr, c.yinhai);
        if (c.yinhai)
            continue;
        EXPECT_EQ(dm->Insurance(), nullptr) << "the earlier vendor's module does not answer for this one";
        prompter.clear();
        QString member, card;
        EXPECT_FALSE(dm->ReadInsuranceCard(nullptr, member, card, 1));
        EXPECT_EQ(prompter.texts(), c.told.isEmpty() ? QStringList() : QStringList{c.told});
    }
    choose(QStringLiteral("万达"));
    EXPECT_NE(dynamic_cast<TFormYB_Wonders*>(dm->Insurance()), nullptr);
    // 华倍 reads no card and needs no module for it.
    choose(QStringLiteral("华倍"));
    QString member, card;
    EXPECT_TRUE(dm->ReadInsuranceCard(nullptr, member, card, 1));
}

TEST_P(RegionalRegistry, TheBridgeVendorsGetTheirModules)
{
    choose(QStringLiteral("东软(兵团)"));
    EXPECT_NE(dynamic_cast<TFormYB_Army*>(dm->Insurance()), nullptr);
    // The two 东软 names differ only inside the brackets, yet lead to different classes.
    choose(QStringLiteral("东软(赤峰)"));
    EXPECT_NE(dynamic_cast<TFormYB_Neimenggu*>(dm->Insurance()), nullptr);
    choose(QStringLiteral("华倍"));
    EXPECT_NE(dynamic_cast<TFormYB_HuaBei*>(dm->Insurance()), nullptr);
}

TEST_P(RegionalRegistry, OneLiveModuleAndAThrowingOneIsLoggedByName)
{
    testkit::LogFolder log;
    int alive = 0;
    InsuranceModules::Register(QStringLiteral("测试甲"), [&alive] { return std::make_unique<Counted>(alive); });
    // The return type is spelled out because a body that only throws would be deduced as void.
    InsuranceModules::Register(QStringLiteral("测试乙"),
                               []() -> std::unique_ptr<InsuranceModule> { throw std::runtime_error("no library"); });
    choose(QStringLiteral("测试甲"));
    EXPECT_EQ(alive, 1);
    choose(QStringLiteral("测试甲"));
    EXPECT_EQ(alive, 1) << "the earlier instance is freed";
    choose(QStringLiteral("测试乙"));
    // Down from 1: the earlier module goes even though its successor never came to life.
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(dm->Insurance(), nullptr) << "a module that failed to start leaves none, not the earlier vendor's";
    EXPECT_TRUE(log.today().contains(QStringLiteral("测试乙"))) << log.today().toStdString();
    EXPECT_TRUE(log.today().contains(QStringLiteral("no library")));
    // The factory of 测试甲 refers to alive, a local of this test, so it must not stay registered
    // afterwards. The checks above are EXPECTs, which let the test reach these lines after a
    // failure.
    InsuranceModules::Unregister(QStringLiteral("测试甲"));
    InsuranceModules::Unregister(QStringLiteral("测试乙"));
}

INSTANTIATE_BOTH_KINDS(RegionalRegistry);

}  // namespace
