// The trace-code upload as a quality officer walks it, for the walks that end there: a recording
// insurance module started, then from the GSP menu 追溯码上传, Alt+S, the rows listed, Alt+U, Esc.
#pragma once

#include "GSP_TraceCodeUploadForm.h"
#include "GspApprovalWindows.h"

#include "app/MainForm.h"

#include "ChildTabs.h"
#include "FakeInsurance.h"
#include "Modal.h"
#include "NewSet.h"

#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

namespace newset {

struct TraceCodeUploadByKeys {
    TFormDM& dm;
    testkit::ScriptedPrompter& prompter;
    testkit::FakeInsurance fake{QStringLiteral("测试医保")};

    TraceCodeUploadByKeys(TFormDM& d, testkit::ScriptedPrompter& p) : dm(d), prompter(p)
    {
        dm.Settings.InsuranceVendor = QStringLiteral("测试医保");
        dm.StartInsuranceModule();
        RegisterGspApprovalWindows();
    }
    // "kind number" of each row 汇总 listed; the upload's arguments are in fake.script.
    QStringList run()
    {
        testkit::ChildTabs tabs(dm);
        TFormMain main;
        dm.MainForm = &main;
        QStringList listed;
        EXPECT_TRUE(main.Item("GSP_Export")->isEnabled());
        testkit::onNextModal([&](QWidget* m) {
            LeaveModal leave{m, prompter};
            EXPECT_TRUE(raised(m));
            auto* w = qobject_cast<gsp::TFormGSP_TraceCodeUpload*>(m);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->windowTitle(), QStringLiteral("追溯码上传"));
            QTest::keyClick(focusIn(w), Qt::Key_S, Qt::AltModifier);
            for (int r = 0; r < w->rows().count(); ++r)
                listed << w->rows().value(r, "DJMC").toString() + u' ' + w->rows().value(r, "DJID").toString();
            QTest::keyClick(focusIn(w), Qt::Key_U, Qt::AltModifier);
            QTest::keyClick(focusIn(w), Qt::Key_Escape);
        });
        main.RunCommand("GSP_Export");
        dm.MainForm = nullptr;
        return listed;
    }
};

}  // namespace newset
