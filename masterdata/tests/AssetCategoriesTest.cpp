// The fixed-asset categories: codes from "01", a row without a code stopping the whole save, a
// typed code already stored refused, the columns and the close question of the window.
#include "AssetCategories.h"

#include "WindowTest.h"

using namespace masterdata;

namespace {

class AssetCategoriesTest : public testkit::WindowTest {};

}  // namespace

TEST_P(AssetCategoriesTest, CodesFromOneAndARowWithoutCodeStopsTheWholeSave)
{
    TFormFA_Type w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("固定资产分类"));
    CodeTable& t = w.form->table();
    EXPECT_EQ(t.rows().count(), 0);
    w.form->AddRow();
    EXPECT_EQ(t.rows().value(0, "BM").toString(), "01");
    EXPECT_EQ(t.rows().value(0, "QY_FLAG").toString(), "T");
    t.setValue(0, "MC", QStringLiteral("房屋"));
    ASSERT_TRUE(w.form->Save()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));

    // After 01 comes 02; a typed code already stored keeps the row's own.
    w.form->AddRow();
    EXPECT_EQ(t.rows().value(1, "BM").toString(), "02");
    PendingMessage refusal;
    EXPECT_FALSE(t.setCode(1, "01", refusal));
    EXPECT_EQ(refusal.text, QStringLiteral("该编码已存在!"));
    EXPECT_EQ(t.rows().value(1, "BM").toString(), "02");
    t.setValue(1, "MC", QStringLiteral("车辆"));
    w.form->AddRow();
    t.rows().setValue(2, "BM", QVariant());
    t.setValue(2, "MC", QStringLiteral("设备"));
    t.setValue(0, "MC", QStringLiteral("房屋及建筑物"));
    prompter.clear();
    EXPECT_FALSE(w.form->Save());
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("当前行[编码]还没有填呢！")});
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM FA_Type").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM FA_Type").toString(), QStringLiteral("房屋"));

    // Leaving with the changes unsaved asks in the window's words; No keeps it open.
    w.show();
    prompter.answerNo();
    w.reject();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(prompter.last().text, QStringLiteral("数据没有保存，您确信要退出吗"));
    prompter.answerYes();
    w.reject();
    EXPECT_FALSE(w.isVisible());
}

INSTANTIATE_BOTH_KINDS(AssetCategoriesTest);
