// The main window's tab strip (with the navigator's tab 0) and child area, lent to a test's data
// module for tests that open child windows as tabs; taken back when it goes.
#pragma once

#include "session/DMForm.h"

#include <QStackedWidget>
#include <QTabBar>

namespace testkit {

struct ChildTabs {
    explicit ChildTabs(TFormDM& dm) : dm_(dm)
    {
        tabs.addTab(QStringLiteral("导航窗口"));
        dm.MainPageControl = &tabs;
        dm.ChildArea = &area;
    }
    ~ChildTabs()
    {
        dm_.MainPageControl = nullptr;
        dm_.ChildArea = nullptr;
    }
    ChildTabs(const ChildTabs&) = delete;
    ChildTabs& operator=(const ChildTabs&) = delete;

    QTabBar tabs;
    QStackedWidget area;

private:
    TFormDM& dm_;
};

}  // namespace testkit
