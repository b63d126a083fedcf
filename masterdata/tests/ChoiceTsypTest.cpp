// The special-medicine class picker: classes pre-ticked by the text they occur in, the ticked
// names returned in list order, nothing ticked never confirmed, the ticks never written.
#include "ChoiceTsypForm.h"

#include "lists/Pickers.h"
#include "Modal.h"
#include "WindowTest.h"
#include "ui/DataGrid.h"

#include <QPushButton>

namespace {

// Three enabled classes stand in list order as rows 0, 1 and 2. The name in row 1, 精神药品, is also
// the tail of the name in row 2, and the tick cases turn on that overlap.
class ChoiceTsypTest : public testkit::WindowTest {
protected:
    void prepare() override
    {
        WindowTest::prepare();
        // Emptied first so that the count of 3 asserted later doesn't depend on what the base
        // preparation left in the table.
        db::exec(conn(), "DELETE FROM BM_TSFL");
        db::exec(conn(), "INSERT INTO BM_TSFL (BM, MC, QY_FLAG) VALUES ('01', :a, 'T'), ('02', :b, 'T'), ('03', :c, 'T')",
                 {{"a", QStringLiteral("麻醉药品")}, {"b", QStringLiteral("精神药品")}, {"c", QStringLiteral("二类精神药品")}});
    }
};

}  // namespace

TEST_P(ChoiceTsypTest, TicksByTheTextAndReturnsTheTickedNamesInListOrder)
{
    const struct {
        QString text;
        QString ticks;  // XZ of 01, 02, 03
    } cases[] = {
        {QStringLiteral("麻醉药品、精神药品"), "TTF"},
        {QStringLiteral("二类精神药品"), "FTT"},  // the shorter name occurs in the longer one
        {QString(), "FFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TFormChoiceTsyp p(nullptr, *dm, c.text);
        ASSERT_EQ(p.rows().count(), 3);
        QString ticks;
        // Joins XZ from top to bottom into one string. "TTF" means 01 and 02 are ticked and 03 is
        // not.
        for (int r = 0; r < 3; ++r)
            ticks += p.rows().value(r, "XZ").toString();
        EXPECT_EQ(ticks, c.ticks);
    }

    TFormChoiceTsyp p(nullptr, *dm, QString());
    EXPECT_EQ(p.windowTitle(), QStringLiteral("<<特殊药品分类>>选择"));
    EXPECT_TRUE(p.DBGridEh1->columns()[p.DBGridEh1->columnOf("MC")].readOnly);
    EXPECT_FALSE(p.DBGridEh1->columns()[p.DBGridEh1->columnOf("XZ")].readOnly);
    p.show();
    p.tbChoice->click();
    EXPECT_TRUE(p.isVisible()) << "nothing ticked is not confirmed";
    // Ticked in reverse, row 2 before row 0, so the expected text can only come from list order
    // and not from the order of ticking.
    p.rows().setValue(2, "XZ", "T");
    p.rows().setValue(0, "XZ", "T");
    p.tbChoice->click();
    EXPECT_EQ(p.result(), int(QDialog::Accepted));
    EXPECT_EQ(p.ChosenText, QStringLiteral("麻醉药品、二类精神药品"));
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_TSFL WHERE XZ IS NOT NULL").toInt(), 0);

    // Through the registry; leaving by "退出" gives nothing.
    masterdata::RegisterSpecialClassPicker();
    Pickers::Request request;
    request.args.insert("text", QStringLiteral("精神药品"));
    // The handler has to be queued before Run, because Run doesn't return until the modal window
    // closes.
    testkit::onNextModal([](QWidget* w) { static_cast<TFormChoiceTsyp*>(w)->tbChoice->click(); });
    QVariantMap result;
    ASSERT_TRUE(Pickers::Run("TFormChoiceTsyp", request, &result));
    EXPECT_EQ(result.value("text").toString(), QStringLiteral("精神药品")) << "the longer name is not in the text";
    testkit::onNextModal([](QWidget* w) { static_cast<TFormChoiceTsyp*>(w)->tbExit->click(); });
    EXPECT_FALSE(Pickers::Run("TFormChoiceTsyp", request, &result));
    // The registration is made inside this test, so it is taken back here and not left for
    // whatever runs next.
    Pickers::Unregister("TFormChoiceTsyp");
}

INSTANTIATE_BOTH_KINDS(ChoiceTsypTest);
