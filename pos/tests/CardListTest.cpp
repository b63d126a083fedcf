// The card list on both kinds: pages keyed by card number, the count under a search and under
// the operator's departments, the page size setting, deletion and the reader.
#include "members/HY_Card_ListForm.h"

#include "DataModuleTest.h"

#include "base/IniFile.h"
#include "db/Db.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>

#include "ui/DataGrid.h"

namespace {

// Runs the member card list window against a real test database and checks what it shows, counts,
// remembers and deletes. The fixture fills a fixed set of cards and members, so the expected
// counts follow from simple arithmetic on the card index. Each test puts settings and rights into
// the data module first and builds the window afterwards, because the window takes its page size
// and rows while it is constructed. Results are then read back from the window, the settings, the
// recorded prompts and the tables.
class CardListTest : public testkit::DataModuleTest {
protected:
    CardListTest() : DataModuleTest(testkit::Contents::BaseData) {}
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2024, 3, 1);
        // The base data's own cards and its members (DWLX 3) must go first, or the exact counts in
        // the tests would not hold.
        db::exec(conn(), "delete from HY_CARD");
        db::exec(conn(), "delete from BM_WLDW where DWLX=3");
        // Members in departments 01 and 02; 95 cards, numbered out of insertion order.
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM) values ('M1', '王一', 3, 'T', '01'), "
                         "('M2', '李二', 3, 'T', '02')");
        // Going down from 95 makes a list in insertion order start with K095, so a missing sort
        // shows. Multiples of 3 give M2 31 cards and leave M1 64; multiples of 10 give 9 cards the
        // second state.
        for (int i = 95; i >= 1; --i)
            db::exec(conn(), "insert into HY_CARD (CARD, KHBM, STATE) values (:card, :member, :state)",
                     {{"card", QString("K%1").arg(i, 3, 10, QChar('0'))},
                      {"member", i % 3 == 0 ? "M2" : "M1"},
                      {"state", i % 10 == 0 ? QString("挂失") : QString("在用")}});
        // A card of a member that no longer exists is not listed.
        db::exec(conn(), "insert into HY_CARD (CARD, KHBM, STATE) values ('K000', 'M9', '在用')");
    }
    static QStringList numbers(TFormHY_Card_List& w)
    {
        // Rows() holds just the loaded page, so this returns the numbers of one page in display
        // order.
        QStringList r;
        for (int i = 0; i < w.Rows().count(); ++i)
            r << w.Rows().value(i, "CARD").toString();
        return r;
    }
    static QString card(int i) { return QString("K%1").arg(i, 3, 10, QChar('0')); }
};

}  // namespace

TEST_P(CardListTest, PagesFollowTheCardNumberAndTheCountsTheRows)
{
    dm->IniDefault->WriteInteger("FormHY_Card_List", "PageSize", 20);
    TFormHY_Card_List w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), "会员卡清单");
    EXPECT_EQ(w.pageSize(), 20);
    EXPECT_EQ(w.recordCount(), 95);
    // 95 cards at 20 a page make four full pages and a fifth with 15.
    EXPECT_EQ(w.pageCount(), 5);
    EXPECT_EQ(numbers(w).first(), card(1));
    w.LoadPage(3);
    ASSERT_EQ(w.Rows().count(), 20);
    EXPECT_EQ(numbers(w).first(), card(41)) << "after the 40th card";
    EXPECT_EQ(numbers(w).last(), card(60));
    w.btLast->click();
    EXPECT_EQ(w.pageNo(), 5);
    EXPECT_EQ(numbers(w), (QStringList{card(81), card(82), card(83), card(84), card(85), card(86), card(87), card(88),
                                       card(89), card(90), card(91), card(92), card(93), card(94), card(95)}));
    // Card 81 is a multiple of 3, so it belongs to M2.
    EXPECT_EQ(w.Rows().value(0, "MC").toString(), "李二") << "with its member";

    // A search: the state field, page 1 again.
    w.Combo_Field->setCurrentIndex(w.Combo_Field->findText("状态"));
    // Setting the text is enough to search, with no button pressed. The window was on page 5,
    // which the 9 matches do not have, so it must return to page 1.
    w.Edit_Filter->setText("挂失");
    EXPECT_EQ(w.pageNo(), 1);
    EXPECT_EQ(w.recordCount(), 9);
    EXPECT_EQ(w.pageCount(), 1);
    // Another field clears the text; the card number field.
    w.Combo_Field->setCurrentIndex(w.Combo_Field->findText("卡号"));
    EXPECT_EQ(w.Edit_Filter->text(), "");
    EXPECT_EQ(w.recordCount(), 95);
    w.Edit_Filter->setText("K05");
    EXPECT_EQ(numbers(w), (QStringList{card(50), card(51), card(52), card(53), card(54), card(55), card(56), card(57),
                                       card(58), card(59)}));
    // A typed quote is a character.
    w.Edit_Filter->setText("K0' or '1'='1");
    // No card number contains this text, so the quotes must produce neither an SQL error nor a
    // wider match.
    EXPECT_EQ(w.recordCount(), 0);
    EXPECT_EQ(w.Rows().count(), 0);

    // The page size box: a number pages, anything else shows all; the size is kept at close.
    w.Edit_Filter->clear();
    w.Edit_PageSize->setText("x");
    // Size 0 stands for no paging.
    EXPECT_EQ(w.pageSize(), 0);
    EXPECT_EQ(w.Rows().count(), 95);
    w.Edit_PageSize->setText("50");
    EXPECT_EQ(w.pageCount(), 2);
    w.reject();
    // The default of 0 differs from 50, so a size that was not stored would fail here.
    EXPECT_EQ(dm->IniDefault->ReadInteger("FormHY_Card_List", "PageSize", 0), 50);
}

TEST_P(CardListTest, TheForcedPageSizeAndTheOperatorsDepartments)
{
    // Under force the cap replaces a larger size and also 0, which would show all; a smaller size
    // such as 20 stays. Without force the stored size is used whatever the cap.
    const struct {
        int stored, cap;
        bool force;
        int size;
    } sizes[] = {{0, 30, true, 30}, {80, 30, true, 30}, {20, 30, true, 20}, {0, 30, false, 0}, {80, 30, false, 80}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.stored);
        dm->IniDefault->WriteInteger("FormHY_Card_List", "PageSize", s.stored);
        dm->Settings.ForcePage = s.force;
        dm->Settings.PageSize6 = s.cap;
        TFormHY_Card_List w(nullptr, *dm);
        EXPECT_EQ(w.pageSize(), s.size);
    }

    // Without SEE_ALL_HY only the cards of members in the operator's departments; the count agrees.
    dm->Settings.ForcePage = false;
    dm->IniDefault->WriteInteger("FormHY_Card_List", "PageSize", 10);
    dm->LoginName = "clerk";
    // The rights are lists of quoted codes separated by commas. Department 02 holds only M2, hence
    // 31 cards and, at 10 a page, 4 pages with one card on the last.
    dm->OtherRights = "'HY_SEE'";
    dm->DeptRights = "'02'";
    {
        TFormHY_Card_List w(nullptr, *dm);
        EXPECT_EQ(w.recordCount(), 31);
        EXPECT_EQ(w.pageCount(), 4);
        int rows = 0;
        for (int p = 1; p <= w.pageCount(); ++p) {
            w.LoadPage(p);
            for (int i = 0; i < w.Rows().count(); ++i)
                EXPECT_EQ(w.Rows().value(i, "BM").toString(), "M2");
            rows += w.Rows().count();
        }
        // Adding up the pages shows that the page query and the count query apply the same
        // department condition.
        EXPECT_EQ(rows, w.recordCount());
    }
    // With it, every member's cards; the members window's condition is kept.
    dm->OtherRights = "'HY_SEE','SEE_ALL_HY'";
    TFormHY_Card_List all(nullptr, *dm);
    EXPECT_EQ(all.recordCount(), 95);
    TFormHY_Card_List kept(nullptr, *dm, SqlFilter{"B.MC=:mc", {{"mc", QString("王一")}}});
    // The passed condition keeps only M1's cards: 95 less the 31 of M2.
    EXPECT_EQ(kept.recordCount(), 64);
}

TEST_P(CardListTest, DeletingNeedsTheRightAndSavingWritesIt)
{
    dm->LoginName = "clerk";
    dm->OtherRights = "'HY_SEE'";
    dm->DeptRights = "'01','02'";
    // With paging off all 95 rows are loaded, so row 0 is K001 and the row counts below cover the
    // whole list.
    dm->IniDefault->WriteInteger("FormHY_Card_List", "PageSize", 0);
    TFormHY_Card_List w(nullptr, *dm);
    w.Grid->view()->setCurrentIndex(w.Grid->model()->index(0, 0));
    w.DeleteCard();
    EXPECT_EQ(prompter.count(), 1) << "the missing right told";
    EXPECT_EQ(w.Rows().count(), 95);

    // The same window is used again, so the right has to be looked up at each deletion and not
    // once at construction.
    dm->OtherRights = "'HY_SEE','HY_Delete'";
    prompter.clear();
    w.DeleteCard();
    EXPECT_EQ(w.Rows().count(), 94);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from HY_CARD where CARD='K001'").toInt(), 1) << "until saved";
    EXPECT_TRUE(w.Save());
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(db::scalar(conn(), "select count(*) from HY_CARD where CARD='K001'").toInt(), 0);
    // The table started with 96 cards including the unlisted K000, so exactly one row was deleted.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from HY_CARD").toInt(), 95);
}

INSTANTIATE_BOTH_KINDS(CardListTest);
