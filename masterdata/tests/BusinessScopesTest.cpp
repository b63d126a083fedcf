/*
 * Exercises the business-scope list form and the scope picker against BM_JYFW. Rows are put in
 * with scope() and the form is driven through AddRow, Save, reject or the choice button; then the
 * rows, the last prompt and the stored data are compared. A scope inserted while a form is open
 * needs reopen() before the form's rows include it, and an answer to a question is set before the
 * step that asks it.
 */
#include "BusinessScopes.h"

#include "lists/Pickers.h"
#include "Modal.h"
#include "WindowTest.h"

#include <QPushButton>

using namespace masterdata;

namespace {

class BusinessScopesTest : public testkit::WindowTest {
protected:
    void scope(const QString& bm, const QString& mc, const QString& qy = "T")
    {
        db::exec(conn(), "INSERT INTO BM_JYFW (BM, MC, LX, QY_FLAG) VALUES (:b, :m, 3, :q)", {{"b", bm}, {"m", mc}, {"q", qy}});
    }
};

}  // namespace

TEST_P(BusinessScopesTest, NewScopesAreNumberedOverTheTable)
{
    TFormZL_Jyfw w(nullptr, *dm);
    CodeTable& t = w.form->table();
    w.form->AddRow();
    ASSERT_EQ(t.rows().count(), 1);
    EXPECT_EQ(t.rows().value(0, "BM").toString(), "01") << "the first scope";
    EXPECT_EQ(t.rows().value(0, "LX").toInt(), 3);
    EXPECT_EQ(t.rows().value(0, "QY_FLAG").toString(), "T");
    // Save refuses a row without a code and leaves it pending. It is cancelled afterwards so that
    // the stored 09 becomes row 0 and the next added row is row 1.
    t.rows().setValue(0, "BM", QVariant());
    EXPECT_FALSE(w.form->Save());
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行[编码]还没有填呢！"));
    t.rows().CancelUpdates();

    scope("09", QStringLiteral("中药饮片"));
    t.reopen();
    w.form->AddRow();
    EXPECT_EQ(t.rows().value(1, "BM").toString(), "10") << "after 09";
    ASSERT_TRUE(w.form->Save());

    // Closing with unsaved edits asks; No keeps the dialog.
    w.show();
    w.form->AddRow();
    prompter.answerNo();
    w.reject();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(prompter.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
    prompter.answerYes();
    w.reject();
    EXPECT_FALSE(w.isVisible());
    // The two rows are 09 and 10; the third row was dropped when leaving was answered with Yes.
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_JYFW").toInt(), 2);
}

TEST_P(BusinessScopesTest, ThePickerTicksByNameAndReturnsTheTickedNames)
{
    scope("01", "X");
    scope("02", "XY");
    scope("03", "Z", "F");
    const struct {
        const char* text;
        QString ticks;  // XZ of 01, 02, 03
    } cases[] = {
        {"XY", "TTF"},  // X occurs in XY
        {"Z", "FFT"},   // a stopped scope is offered and ticked
        {"", "FFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The text is searched for each scope's name, not split into names: "XY" contains both "X"
        // and "XY", so 01 and 02 are ticked and 03 is not.
        TFormChoiceJyfw p(nullptr, *dm, QString::fromUtf8(c.text));
        ASSERT_EQ(p.rows().count(), 3);
        QString ticks;
        for (int r = 0; r < 3; ++r)
            ticks += p.rows().value(r, "XZ").toString();
        EXPECT_EQ(ticks, c.ticks);
    }

    // Nothing ticked: not confirmed; then the ticked names in code order.
    TFormChoiceJyfw p(nullptr, *dm, "");
    p.show();
    p.tbChoice->click();
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(p.result(), 0);
    // Row 2 is ticked before row 0 on purpose: the result "X、Z" shows that the order comes from
    // the rows and not from the ticking.
    p.rows().setValue(2, "XZ", "T");
    p.rows().setValue(0, "XZ", "T");
    p.tbChoice->click();
    EXPECT_EQ(p.result(), int(QDialog::Accepted));
    EXPECT_EQ(p.ChosenText, QStringLiteral("X、Z"));
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_JYFW WHERE XZ IS NOT NULL").toInt(), 0) << "XZ is never written";

    // Through the registry, as the department window and the approvals call it.
    RegisterBusinessScopePicker();
    Pickers::Request request;
    request.args.insert("text", QStringLiteral("XY"));
    // Set before Run, which does not return until the dialog is closed. Clicking at once accepts
    // the ticks made from the request's text.
    testkit::onNextModal([](QWidget* w) { static_cast<TFormChoiceJyfw*>(w)->tbChoice->click(); });
    QVariantMap result;
    ASSERT_TRUE(Pickers::Run("TFormChoiceJyfw", request, &result));
    EXPECT_EQ(result.value("text").toString(), QStringLiteral("X、XY"));
    Pickers::Unregister("TFormChoiceJyfw");
}

INSTANTIATE_BOTH_KINDS(BusinessScopesTest);
