/*
 * Checks that the table of characters and their initials, edited in its window, feeds the initials
 * computed elsewhere, and that the menu can open the medicine table windows. The first test edits
 * rows, refuses to leave, saves, and then reads the result through PinyinInitials, the makers
 * window and the export. The order matters: the new initials are expected only after Save. The
 * second test goes from menu item to class name to created window, relying on the registration
 * done at its start.
 */
#include "MasterDataWindows.h"
#include "PinyinTable.h"
#include "Regions.h"

#include "WindowTest.h"

#include "app/MainForm.h"
#include "lists/Pinyin.h"
#include "ui/WindowRegistry.h"

namespace {

class PinyinTableTest : public testkit::WindowTest {};

// Returns -1 when no row has the character, so callers check the index before they use it.
int rowOf(RowSet& rows, const QString& hz)
{
    for (int r = 0; r < rows.count(); ++r)
        if (rows.value(r, "HZ").toString() == hz)
            return r;
    return -1;
}

}  // namespace

TEST_P(PinyinTableTest, SavedRowsMakeTheNextInitials)
{
    db::exec(conn(), "DELETE FROM GG_HZ WHERE HZ IN (:a, :b)", {{"a", QStringLiteral("丂")}, {"b", QStringLiteral("丄")}});
    EXPECT_EQ(PinyinInitials(QStringLiteral("丂A"), &conn()), "A") << "a character without a row gives nothing";
    // The region that the makers window further down selects before it adds a row.
    db::exec(conn(), "INSERT INTO BM_DQ (BM, MC, FL, QY_FLAG) VALUES ('001', 'R', '*', 'T')");

    TFormZL_PY w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("拼音首字"));
    RowSet& rows = w.rows();
    EXPECT_GT(rows.count(), 1000) << "the shipped characters";
    // An existing row is changed and two are added, so the one save covers both updates and
    // inserts.
    const int changed = rowOf(rows, QStringLiteral("丅"));
    ASSERT_GE(changed, 0);
    rows.setValue(changed, "SZM", "Q");
    w.AddRow();
    rows.setValue(rows.count() - 1, "HZ", QStringLiteral("丂"));
    rows.setValue(rows.count() - 1, "SZM", "K");
    w.AddRow();
    rows.setValue(rows.count() - 1, "HZ", QStringLiteral("丄"));  // no initial at all

    // Closing with edits asks; No stays.
    prompter.answerNo();
    w.reject();
    EXPECT_EQ(prompter.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
    EXPECT_FALSE(rows.count() == 0);
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
    EXPECT_TRUE(db::scalar(conn(), "SELECT SZM FROM GG_HZ WHERE HZ=:h", {{"h", QStringLiteral("丄")}}).isNull());

    // Traced by character: 丂 gives K, 丅 the changed Q, 丄 nothing because its initial is null, and
    // A stands for itself, hence KQA.
    EXPECT_EQ(PinyinInitials(QStringLiteral("丂丅丄A"), &conn()), "KQA");
    // The code tables' initials read the table too.
    {
        TFormZL_SCCJ makers(nullptr, *dm);
        WindowTest::select(makers, "001");
        makers.AddRow();
        makers.table().setValue(0, "MC", QStringLiteral("丂丅厂"));
        EXPECT_EQ(makers.table().rows().value(0, "JP").toString(), "KQC");
        // The added maker is discarded before closing, so no unsaved row is left in that window.
        makers.table().rows().CancelUpdates();
        makers.close();
    }

    // The export is titled with the caption.
    const QString strings = exportedStrings([&] { w.Export(); });
    EXPECT_TRUE(strings.contains(QStringLiteral("拼音首字")));
    EXPECT_TRUE(strings.contains(QStringLiteral("丂")));
    w.reject();
}

// The menu's commands of the medicine tables find their windows, so none stays disabled.
TEST_P(PinyinTableTest, TheMenuOpensTheMedicineTablesWindows)
{
    RegisterMasterDataWindows();
    for (const char* item : {"ZL_YPZL", "ZL_YPLB", "ZL_DQ", "ZL_SCCJ", "ZL_PY"}) {
        QString cls;
        for (const MenuEntry& e : MainMenuEntries())
            if (e.Item == QLatin1String(item))
                cls = e.Class;
        ASSERT_FALSE(cls.isEmpty()) << item;
        ASSERT_TRUE(WindowRegistry::Has(cls)) << item;
        // The window is created without a parent, so the unique_ptr owns it and destroys it at the
        // end of each pass.
        std::unique_ptr<QWidget> w(WindowRegistry::Create(cls, nullptr, {}));
        ASSERT_NE(w, nullptr) << item;
        EXPECT_EQ(QLatin1String(w->metaObject()->className()), cls) << item;
    }
    std::unique_ptr<QWidget> py(WindowRegistry::Create("TFormZL_PY", nullptr, {}));
    EXPECT_EQ(py->windowTitle(), QStringLiteral("拼音首字"));
}

INSTANTIATE_BOTH_KINDS(PinyinTableTest);
