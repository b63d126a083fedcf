// The settlement reports' walks: a new set, the administrator logged in, the settlement windows
// registered, and the back office's main window holding them.
#pragma once

#include "SettlementWindows.h"

#include "NewSet.h"
#include "app/MainForm.h"

#include "ChildTabs.h"

#include <memory>

namespace newset {

class SettlementWalkTest : public WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        LogInAdministrator(*dm);
        RegisterSettlementWindows();
        tabs = std::make_unique<testkit::ChildTabs>(*dm);
        main = std::make_unique<TFormMain>();
        dm->MainForm = main.get();
    }
    // The main window and its tabs go before the data module they live on.
    void TearDown() override
    {
        main.reset();
        tabs.reset();
        WalkTest::TearDown();
    }
    std::unique_ptr<testkit::ChildTabs> tabs;
    std::unique_ptr<TFormMain> main;
};

}  // namespace newset
