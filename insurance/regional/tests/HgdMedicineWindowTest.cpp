// The medicine window with the 哈工大 module: its button "&7.三项目录新增" files every enabled medicine
// matched in YB_YPXX, and a double click on a medicine, once confirmed, files that one dated with
// the server's day at midnight; each run ends with "三项目录新增完毕!".
#include "HgdStandIn.h"
#include "MedicineForm.h"

#include "WindowTest.h"

#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QDateTime>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

using hgdtest::InPlace;
using hgdtest::Script;

namespace {

class HgdMedicineWindow : public testkit::WindowTest {
protected:
    void prepare() override
    {
        WindowTest::prepare();
        db::exec(conn(), "INSERT INTO BM_YPLB (BM, MC, FL, CC, QY_FLAG) VALUES ('01', '西药', '*', 0, 'T')");
        db::exec(conn(), "INSERT INTO BM_YP (BM, LB, MC, QY_FLAG, CB_FLAG, YBBM, LSJ) VALUES "
                         "('01001', '01', '阿司匹林', 'T', 'A', 'YB1', 5), ('01002', '01', '布洛芬', 'T', 'A', 'YB2', 8), "
                         "('01003', '01', '维生素C', 'T', 'A', 'YB9', 2)");
        db::exec(conn(), "INSERT INTO YB_YPXX (ID, YbCode, YbName) VALUES ('1', 'YB1', 'a'), ('2', 'YB2', 'b')");
        InsuranceModules::Register(QStringLiteral("哈工大"), [this] { return std::make_unique<TFormYB_Hgd>(*dm); });
        dm->Settings.InsuranceVendor = QStringLiteral("哈工大");
        dm->StartInsuranceModule();
    }
    void TearDown() override
    {
        if (dm)
            dm->Settings.InsuranceVendor.clear();
        WindowTest::TearDown();
        InsuranceModules::Unregister(QStringLiteral("哈工大"));
    }
    Script script;
    InPlace inPlace{script};
};

TEST_P(HgdMedicineWindow, TheButtonAndTheDoubleClickFileTheThreeItemCatalogue)
{
    TFormZL_YP w(nullptr, *dm);
    select(w, "01");
    QPushButton* button = w.sideButtons[6];
    EXPECT_EQ(button->text(), "&7.三项目录新增");
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(script.codes(), (QStringList{"0505", "0503", "0505", "0503"}));
    EXPECT_TRUE(script.calls[2].second.startsWith("<parm>1</parm><parm>01002</parm>"));
    EXPECT_EQ(prompter.texts(), QStringList{"三项目录新增完毕!"});

    script.calls.clear();
    prompter.clear();
    w.setCurrentRow(2);
    QTableView* view = w.DBGridEh1->view();
    // No: nothing sent.
    prompter.answerNo();
    Q_EMIT view->doubleClicked(view->model()->index(2, 0));
    EXPECT_TRUE(script.calls.isEmpty());
    prompter.answerYes();
    Q_EMIT view->doubleClicked(view->model()->index(2, 0));
    const QString day = QDate::currentDate().toString("yyyy-MM-dd") + " 00:00:00";
    EXPECT_EQ(script.codes(), (QStringList{"0505", "0503"}));
    EXPECT_EQ(script.calls[0].second, "<parm>1</parm><parm>01003</parm><parm>" + day + "</parm>" + hgd::kInsuranceKind);
    EXPECT_EQ(prompter.texts(), (QStringList{"您确信要新增三项目录吗?", "您确信要新增三项目录吗?", "三项目录新增完毕!"}));

    // The module gone since the window opened: the button tells so by name and sends nothing.
    InsuranceModules::Unregister(QStringLiteral("哈工大"));
    dm->StartInsuranceModule();
    script.calls.clear();
    prompter.clear();
    button->click();
    EXPECT_TRUE(script.calls.isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{"医保接口[哈工大]没有启动！"});
}

INSTANTIATE_BOTH_KINDS(HgdMedicineWindow);

}  // namespace
