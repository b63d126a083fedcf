// The asset card's window: opened by its class with the menu's words, the modes' layout, a
// depreciated asset's financial boxes locked, a refused code emptied, a failed check on its page,
// the categories read again after "＋", the attachment navigator, and a deletion's question.
#include "assets/FA_ChangeForm.h"

#include "BookkeepingWindows.h"
#include "DataModuleTest.h"
#include "FakePickers.h"
#include "Modal.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace assets;

namespace {

// Tests drive the real window without a user: open makes it, type and choose send the signals that
// a person's typing or picking would send, and prompter records the messages. storeAsset and day
// reach the stored rows through code A001.
class AssetCardWindowTest : public testkit::DataModuleTest {
protected:
    // The base prepare comes first because dm and the connection are used right after it. The
    // session date is fixed, so "today" in the window is 2026-03-15 whatever the clock says. One
    // category is enabled and one is not, so a drop-down that offers a single entry shows that the
    // flag was applied.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 3, 15);
        RegisterBookkeepingWindows();
        db::exec(conn(), "INSERT INTO FA_Type (BM, MC, QY_FLAG) VALUES ('01', :a, 'T'), ('02', :b, 'F')",
                 {{"a", QStringLiteral("车辆")}, {"b", QStringLiteral("停用")}});
    }
    // The window comes from the registry by class name with the arguments {word, code}; an empty
    // code opens a blank card. The cast turns a missing window, or one of another class, into
    // null, which a caller can test for. With no parent given, the returned pointer is the owner.
    std::unique_ptr<TFormFA_Change> open(const QString& word, const QString& code = {})
    {
        return std::unique_ptr<TFormFA_Change>(
            qobject_cast<TFormFA_Change*>(WindowRegistry::Create("TFormFA_Change", nullptr, {word, code})));
    }
    // setText sends neither textEdited nor editingFinished, which Qt keeps for a user's typing, so
    // both are emitted by hand, in the order of typing and then leaving the box.
    static void type(QLineEdit* box, const QString& text)
    {
        box->setText(text);
        Q_EMIT box->textEdited(text);
        Q_EMIT box->editingFinished();
    }
    // Fills the card directly instead of through its boxes, with enough values for the save's
    // checks to pass. ASSERT_TRUE needs a function returning void, so there is no result to look
    // at; a refused save prints the messages shown.
    void storeAsset()
    {
        auto w = open(QStringLiteral("增加"), "A001");
        AssetCard& card = w->card();
        card.setValue("TypeCode", "01");
        card.setValue("UseDept", QStringLiteral("总店"));
        // Each role gets an account built from its own class: class "5" gives the code "5601".
        for (const AccountRole& role : AccountRoles())
            card.setAccount(role, role.accountClass + "601", role.searchText);
        card.setValue("OrgValue", 10000.0);
        card.setValue("LifeSpan", 60.0);
        ASSERT_TRUE(w->SaveFA(true)) << prompter.texts().join("|").toStdString();
    }
    // A stored date-time's day as text, alike on both kinds.
    QString day(const char* sql)
    {
        // The query must name its parameter :c, which is bound to A001 here. The first ten
        // characters hold the date, so "2026-03-01" compares equal whatever time follows it.
        return db::scalar(conn(), QString::fromUtf8(sql), {{"c", QStringLiteral("A001")}}).toString().left(10);
    }
    // setCurrentIndex does not send activated, so that signal is emitted as well. The check stops
    // before an index of -1, which would clear the selection instead of choosing the text.
    static void choose(QComboBox* box, const QString& text)
    {
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
};

}  // namespace

TEST_P(AssetCardWindowTest, TheModesLayTheCardOutAndADepreciatedAssetKeepsItsFinancialBoxesLocked)
{
    // A word that is none of the three modes yields no window at all, not a blank card.
    EXPECT_EQ(open("其它"), nullptr);
    auto add = open(QStringLiteral("增加"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->windowTitle(), QStringLiteral("固定资产增加"));
    EXPECT_EQ(add->cbType->count(), 1) << "enabled categories only";
    EXPECT_EQ(add->PageControl1->currentIndex(), 0);
    EXPECT_EQ(add->pcInOut->currentIndex(), 0);
    EXPECT_TRUE(add->btVoucher->isEnabled());
    // A new code starts an asset with today in both pickers.
    type(add->Edit_Code, "A001");
    ASSERT_TRUE(add->card().loaded());
    EXPECT_EQ(add->dtInDate->date(), QDate(2026, 3, 15));
    EXPECT_EQ(add->dtUseDate->date(), QDate(2026, 3, 15));
    EXPECT_EQ(add->choice("AddMode")->currentText(), QStringLiteral("购入"));
    // Typed figures follow the rules at once.
    type(add->box("OrgValue"), "10000");
    type(add->box("NetValue"), "400");
    type(add->box("LifeSpan"), "60");
    // Worked through: (10000 - 400) / 60 = 160.00 for a period, 160 of the 9600 to be written off
    // is 1.67 percent, and 400 of 10000 is 4.00 percent.
    EXPECT_EQ(add->box("PerValue")->text(), "160.00");
    EXPECT_EQ(add->box("PerRate")->text(), "1.67");
    EXPECT_EQ(add->box("NetRate")->text(), "4.00");
    // The method's labels.
    add->choice("DepMode")->setCurrentText(kWorkLoad);
    Q_EMIT add->choice("DepMode")->activated(2);
    EXPECT_EQ(add->lbLife->text(), QStringLiteral("从入账日期起预计使用工作量："));
    // isHidden is asked, not isVisible: this window is never shown, so isVisible would be false
    // for its children in either case.
    EXPECT_FALSE(add->choice("WorkUnit")->isHidden());
    // The first failed check shows its page and its message.
    add->cbType->setCurrentIndex(0);
    Q_EMIT add->cbType->activated(0);
    // The drop-down shows the category's name while the card keeps its code.
    EXPECT_EQ(add->card().value("TypeCode").toString(), "01");
    EXPECT_FALSE(add->SaveFA(false));
    EXPECT_EQ(prompter.last().text, QStringLiteral("还没有填写[使用部门]呢！"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(add->PageControl1->tabText(add->PageControl1->currentIndex()), QStringLiteral("折旧信息"));
    // The navigator of the attachments: only on their page.
    EXPECT_TRUE(add->navigator->isHidden());
    add->PageControl1->setCurrentIndex(2);
    EXPECT_FALSE(add->navigator->isHidden());
    add->nvInsert->click();
    add->nvInsert->click();
    // Serial numbers start at 1, so the second row, index 1, carries 2.
    EXPECT_EQ(add->card().attachments().value(1, "SN").toInt(), 2);
    // Nothing was stored by this window, since its only save was refused; the code A001 is still
    // free for storeAsset.
    add.reset();

    storeAsset();
    // A code already stored is refused in mode "增加" and the box emptied.
    auto again = open(QStringLiteral("增加"));
    prompter.clear();
    type(again->Edit_Code, "A001");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("该[固定资产编号]已存在！")});
    EXPECT_TRUE(again->Edit_Code->text().isEmpty());
    EXPECT_FALSE(again->card().loaded());

    // Mode "减少": the reduction page, the groups and the grid read-only, the figures at retirement shown.
    auto cut = open(QStringLiteral("减少"), "A001");
    EXPECT_EQ(cut->pcInOut->currentIndex(), 1);
    EXPECT_FALSE(cut->box("Name")->isEnabled());
    EXPECT_FALSE(cut->box("OrgValue")->isEnabled());
    EXPECT_FALSE(cut->dtUseDate->isEnabled());
    EXPECT_TRUE(cut->choice("CutMode")->isEnabled());
    EXPECT_FALSE(cut->reductionOnly.first()->isHidden());
    cut->PageControl1->setCurrentIndex(2);
    // The attachments' page alone is not enough to show the navigator: in a reduction it stays
    // hidden there too.
    EXPECT_TRUE(cut->navigator->isHidden());
    cut.reset();

    // Mode "修改" of a depreciated asset: the descriptive boxes open, the financial ones locked.
    db::exec(conn(), "UPDATE FA_Info SET AccDepValue=320, AccDepPerid=2 WHERE Code='A001'");
    auto edit = open(QStringLiteral("修改"), "A001");
    ASSERT_TRUE(edit->card().loaded());
    EXPECT_EQ(edit->pcInOut->currentIndex(), 0);
    // The columns come from the program's own lists, so a column added to either list is checked
    // here without a change to the test.
    for (const QString& column : DescriptiveColumns())
        EXPECT_TRUE(edit->editorOf(column)->isEnabled()) << column.toStdString();
    for (const QString& column : FinancialColumns())
        EXPECT_FALSE(edit->editorOf(column)->isEnabled()) << column.toStdString();
    for (QPushButton* b : edit->btAccounts)
        EXPECT_FALSE(b->isEnabled());
    EXPECT_FALSE(edit->btEditType->isEnabled());
    EXPECT_TRUE(edit->reductionOnly.first()->isHidden());
    prompter.clear();
    edit->btDeleteClick();
    // Comparing the whole list shows that the refusal comes alone, with no question asked before
    // it.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("该固定资产已计提折旧，不能删除！")});
}

TEST_P(AssetCardWindowTest, PlusOpensTheCategoriesAndTheAccountButtonsFillTheAsset)
{
    auto w = open(QStringLiteral("增加"), "A001");
    // The category window missing is named.
    WindowRegistry::Unregister("TFormFA_Type");
    w->btEditType->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("[固定资产分类]窗口尚未提供！"));
    // A category added there is offered when it closes.
    WindowRegistry::Register("TFormFA_Type", [this](QWidget* owner, const QStringList&) -> QWidget* {
        db::exec(conn(), "INSERT INTO FA_Type (BM, MC, QY_FLAG) VALUES ('03', :m, 'T')", {{"m", QStringLiteral("房屋")}});
        return new QDialog(owner);
    });
    // Set before the click, because the click does not return until the modal dialog has closed.
    // The dialog is rejected, so the categories must be read again whatever result it closes with.
    testkit::onNextModal([](QWidget* d) { static_cast<QDialog*>(d)->reject(); });
    w->btEditType->click();
    EXPECT_EQ(w->cbType->count(), 2);
    EXPECT_EQ(w->cbType->itemText(1), QStringLiteral("房屋"));
    // The registered function captures this test object and must not stay in the registry after
    // the test ends.
    WindowRegistry::Unregister("TFormFA_Type");

    testkit::PickerScript picker("TFormChoiceKM");
    // The picker answers with the path of codes from the top account down. The card keeps the last
    // one, 1601001, and the name box shows the full name.
    picker.result = {{"ID", "1601,1601001"}, {"QC", QStringLiteral("固定资产 - 车辆")}};
    w->btAccounts[2]->click();
    EXPECT_EQ(picker.args.value("AccountClass").toString(), "5");
    EXPECT_EQ(picker.args.value("SearchText").toString(), QStringLiteral("营业费用"));
    EXPECT_EQ(w->card().value("DepExpSubCode").toString(), "1601001");
    EXPECT_EQ(w->box("DepExpSubName")->text(), QStringLiteral("固定资产 - 车辆"));
}

TEST_P(AssetCardWindowTest, ADeletionAsksFirstAndBlanksTheCard)
{
    storeAsset();
    auto w = open(QStringLiteral("修改"), "A001");
    prompter.answerNo();
    w->btDeleteClick();
    EXPECT_EQ(prompter.last().text, QStringLiteral("您确信要删除该固定资产吗?"));
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM FA_Info").toInt(), 1);
    prompter.clear();
    prompter.answerYes();
    w->btDeleteClick();
    // The question is text 0 and the success message text 1. value(1) gives an empty string if
    // there is no second message, so the check fails instead of reading past the end.
    EXPECT_EQ(prompter.texts().value(1), QStringLiteral("删除成功！"));
    EXPECT_TRUE(w->Edit_Code->text().isEmpty());
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM FA_Info").toInt(), 0);
}

TEST_P(AssetCardWindowTest, OfTwoWindowsSavingOneAssetTheSecondIsToldItsSaveFailed)
{
    storeAsset();
    auto first = open(QStringLiteral("修改"), "A001");
    // Both windows load the asset before either saves, so the second one works from values that
    // the first one's save replaces.
    auto second = open(QStringLiteral("修改"), "A001");
    type(first->box("Name"), QStringLiteral("货车"));
    type(second->box("Name"), QStringLiteral("轿车"));
    ASSERT_TRUE(first->SaveFA(false));
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
    EXPECT_FALSE(second->SaveFA(false));
    // Only the start is compared; the reason that follows is left open.
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("保存失败！原因："))) << prompter.last().text.toStdString();
    EXPECT_EQ(prompter.last().flags & mb::IconWarning, mb::IconWarning);
    // The second window keeps its edit; nothing of it reached the asset or its change row.
    EXPECT_EQ(second->box("Name")->text(), QStringLiteral("轿车"));
    EXPECT_TRUE(second->card().hasPendingUpdates());
    EXPECT_EQ(db::scalar(conn(), "SELECT Name FROM FA_Info").toString(), QStringLiteral("货车"));
    // storeAsset sets no name, so this one came with the first window's save, which carries an
    // edited name into the change row as well.
    EXPECT_EQ(db::scalar(conn(), "SELECT FaName FROM FA_Change").toString(), QStringLiteral("货车"));
}

TEST_P(AssetCardWindowTest, APickedDateStaysThroughTheCardsRedrawsAndItsSaves)
{
    // An entry date picked, then an account picked (the card redrawn) and the asset saved twice.
    {
        auto w = open(QStringLiteral("增加"), "A001");
        // Both dates differ from the session date and from each other, so a fall back to today or
        // a mix-up of the two would show.
        w->dtInDate->setDate(QDate(2026, 3, 1));
        w->dtUseDate->setDate(QDate(2026, 3, 5));
        testkit::PickerScript picker("TFormChoiceKM");
        picker.result = {{"ID", "1601"}, {"QC", QStringLiteral("固定资产")}};
        w->btAccounts[0]->click();
        ASSERT_EQ(w->card().value("FaSubCode").toString(), "1601");
        EXPECT_EQ(w->dtInDate->date(), QDate(2026, 3, 1));
        AssetCard& card = w->card();
        card.setValue("TypeCode", "01");
        card.setValue("UseDept", QStringLiteral("总店"));
        // With no depreciation the save passes without a value, a life span or the other accounts.
        card.setValue("DepMode", kNoDepreciation);
        ASSERT_TRUE(w->SaveFA(true)) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(w->dtInDate->date(), QDate(2026, 3, 1)) << "after the save";
        // Gives the second save a change to write.
        type(w->box("Name"), QStringLiteral("货车"));
        ASSERT_TRUE(w->SaveFA(true));
    }
    EXPECT_EQ(day("SELECT InDate FROM FA_Info WHERE Code=:c"), "2026-03-01");
    EXPECT_EQ(day("SELECT UseDate FROM FA_Info WHERE Code=:c"), "2026-03-05");
    // The addition's change row takes the entry date, not the date of use or the session date.
    EXPECT_EQ(day("SELECT ChangeDate FROM FA_Change WHERE FaCode=:c"), "2026-03-01");

    // A reduction date picked, then the reduction way chosen.
    auto cut = open(QStringLiteral("减少"), "A001");
    ASSERT_TRUE(cut->card().loaded());
    cut->dtCutDate->setDate(QDate(2026, 4, 30));
    choose(cut->choice("CutMode"), QStringLiteral("报废"));
    EXPECT_EQ(cut->dtCutDate->date(), QDate(2026, 4, 30));
    ASSERT_TRUE(cut->SaveFA(true)) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(day("SELECT CutDate FROM FA_Info WHERE Code=:c"), "2026-04-30");
    // The asset now has an addition and a reduction row, so the type must be named. It joins the
    // mode's word and the chosen way with a colon.
    EXPECT_EQ(db::scalar(conn(), "SELECT ChangeDate FROM FA_Change WHERE FaCode='A001' AND ChangeType=:t",
                         {{"t", QStringLiteral("减少:报废")}})
                  .toString()
                  .left(10),
              "2026-04-30");
}

TEST_P(AssetCardWindowTest, TextTypedIntoAnEditableDropDownIsSavedByAltS)
{
    storeAsset();
    auto w = open(QStringLiteral("修改"), "A001");
    ASSERT_TRUE(w->card().loaded());
    // Keyboard focus and shortcuts need a window that is shown and active, so the test waits for
    // that before it types.
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    struct Case {
        const char* column;
        int page;
        const char* typed;
    };
    choose(w->choice("DepMode"), kWorkLoad);  // the work unit shows with its method
    for (const Case& c : {Case{"Unit", 0, "box"}, Case{"WorkUnit", 1, "hour"}}) {
        // The box can take the focus only while its page is the current one.
        w->PageControl1->setCurrentIndex(c.page);
        QComboBox* box = w->choice(c.column);
        box->setFocus();
        box->lineEdit()->clear();
        QTest::keyClicks(box, QString::fromUtf8(c.typed));
        prompter.clear();
        // The key goes to the widget that has the focus, as a real key press would. The focus does
        // not leave the box first, so the save itself has to take up the typed text.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.get(), Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")}) << c.column;
        // A column name cannot be bound as a parameter, so it is put into the text; it comes from
        // the fixed cases above.
        EXPECT_EQ(db::scalar(conn(), QStringLiteral("SELECT %1 FROM FA_Info").arg(QLatin1String(c.column))).toString(),
                  QString::fromUtf8(c.typed));
    }
}

TEST_P(AssetCardWindowTest, ABlankCardTakesNoTypingUntilAnAssetIsLoaded)
{
    storeAsset();
    for (const char* word : {"增加", "减少", "修改"}) {
        auto w = open(QString::fromUtf8(word));
        ASSERT_FALSE(w->card().loaded());
        for (const QString& column : DescriptiveColumns() + FinancialColumns() + QStringList{"CutMode", "CutDate", "UseDate"})
            EXPECT_FALSE(w->editorOf(column)->isEnabled()) << word << ' ' << column.toStdString();
        for (QPushButton* b : w->btAccounts)
            EXPECT_FALSE(b->isEnabled()) << word;
        // The code box stays open in each mode, being the way to load an asset into a blank card.
        EXPECT_TRUE(w->Edit_Code->isEnabled()) << word;
    }
    // Loaded, the mode's editors open.
    auto add = open(QStringLiteral("增加"));
    // A002 is not stored, so typing it starts a new asset; the reduction below needs a stored code
    // and takes A001.
    type(add->Edit_Code, "A002");
    ASSERT_TRUE(add->card().loaded());
    EXPECT_TRUE(add->box("Name")->isEnabled());
    EXPECT_TRUE(add->dtUseDate->isEnabled());
    auto cut = open(QStringLiteral("减少"));
    type(cut->Edit_Code, "A001");
    ASSERT_TRUE(cut->card().loaded());
    EXPECT_TRUE(cut->choice("CutMode")->isEnabled());
    EXPECT_TRUE(cut->dtCutDate->isEnabled());
    EXPECT_FALSE(cut->box("Name")->isEnabled());
}

TEST_P(AssetCardWindowTest, AListThatCannotBeReadIsNamedAndTheCardStillOpens)
{
    // The categories, the departments: each table out of the way in turn.
    for (const QString& table : {QStringLiteral("FA_Type"), QStringLiteral("BM_BM")}) {
        SCOPED_TRACE(table.toStdString());
        // Renaming the table makes its read fail with a real database error. It gets its name back
        // at the end of the turn, so one list at a time is unreadable and exactly one message is
        // expected.
        db::exec(conn(), QStringLiteral("ALTER TABLE %1 RENAME TO %1_gone").arg(table));
        prompter.clear();
        auto w = open(QStringLiteral("增加"));
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
        EXPECT_EQ(prompter.last().flags & mb::IconWarning, mb::IconWarning);
        // The list that could be read is there.
        EXPECT_EQ(w->cbType->count(), table == QLatin1String("FA_Type") ? 0 : 1);
        db::exec(conn(), QStringLiteral("ALTER TABLE %1_gone RENAME TO %1").arg(table));
    }
}

// Runs each test above once for each database kind; parameterized tests do not run without it.
INSTANTIATE_BOTH_KINDS(AssetCardWindowTest);
