#include "app/CheckCenterForm.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <memory>

namespace {

// Purchase orders and delivery notes of May 2024; the review views are stand-ins that record the
// number they were opened at.
class CheckCenterTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2024, 5, 31);
        for (const char* table : {"DHD_ZB", "XSD_ZB"})
            for (const char* id : {"A1", "A2"})
                db::exec(conn(), QString("insert into %1 (ID, RQ, BMBM, SH, ZJE) values (:id, :rq, '01', 'F', 12.5)")
                                     .arg(table),
                         {{"id", id}, {"rq", QString("2024-05-%1 08:30:05").arg(id[1] == '1' ? "02" : "03")}});
        db::exec(conn(), "update XSD_ZB set ZCB=3");
        for (const char* c : {"TFormCG_DHD", "TFormXS_XSD"})
            WindowRegistry::RegisterReviewWindow(c, [this](QWidget*, const QString& id) {
                opened << id;
                auto* w = new QWidget;
                w->setObjectName("review");
                return w;
            });
    }
    void TearDown() override
    {
        for (const char* c : {"TFormCG_DHD", "TFormXS_XSD"})
            WindowRegistry::UnregisterReviewWindow(c);
        DataModuleTest::TearDown();
    }
    std::unique_ptr<TFormCheckCenter> centre(const QString& kind)
    {
        auto w = std::make_unique<TFormCheckCenter>(nullptr, *dm, kind, QStringLiteral("采购订货审核"),
                                                    QStringLiteral("审核[S]"));
        w->resize(1200, 500);
        w->show();
        return w;
    }
    QStringList listed(TFormCheckCenter& w)
    {
        QStringList ids;
        for (int r = 0; r < w.rows().count(); ++r)
            ids << w.rows().value(r, "ID").toString();
        return ids;
    }
    // The titles of the shown columns, left to right.
    QStringList shownTitles(TFormCheckCenter& w)
    {
        QStringList titles;
        QHeaderView* header = w.DBGridEh1->view()->horizontalHeader();
        for (int v = 0; v < header->count(); ++v) {
            const int i = header->logicalIndex(v);
            if (!header->isSectionHidden(i))
                titles << w.DBGridEh1->columns()[i].title;
        }
        return titles;
    }
    // Closes the open review view as its own close button would, and lets it be freed.
    void closeReview()
    {
        QWidget* review = QApplication::activeModalWidget();
        ASSERT_NE(review, nullptr);
        EXPECT_EQ(review->objectName(), "review");
        review->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QStringList opened;
};

}  // namespace

// Filled at once for the session year; the pickers, the department box ("全部" chosen) and the
// buttons as the kind's menu item gave them.
TEST_P(CheckCenterTest, OpensOnTheSessionYearForAllDepartments)
{
    auto w = centre("DHD");
    EXPECT_EQ(w->windowTitle(), QStringLiteral("采购订货审核"));
    EXPECT_EQ(w->btCheck->text(), QStringLiteral("审核[S]"));
    EXPECT_EQ(w->DateTimePicker1->date(), QDate(2024, 1, 1));
    EXPECT_EQ(w->DateTimePicker2->date(), QDate(2024, 5, 31));
    EXPECT_EQ(w->DBLookupComboboxEh_BM->currentData().toString(), "%");
    EXPECT_EQ(w->DBLookupComboboxEh_BM->findData("%"), 0);
    EXPECT_EQ(listed(*w), QStringList({"A1", "A2"}));

    // Enter moves on: in a box to the next control, in the grid to the next shown column.
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->DBLookupComboboxEh_BM->setFocus();
    QTest::keyClick(w->DBLookupComboboxEh_BM, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), w->btRetrieve);
    QTableView* view = w->DBGridEh1->view();
    view->setFocus();
    view->setCurrentIndex(w->DBGridEh1->model()->index(0, w->DBGridEh1->columnOf("RQ")));
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->currentIndex().column(), w->DBGridEh1->columnOf("ID"));
    EXPECT_EQ(view->currentIndex().row(), 0);
}

// The kind's columns only, with its titles in its order; amounts with two places; costs hidden
// from an operator without the cost right; the delivery note's date with its time.
TEST_P(CheckCenterTest, ShowsTheKindsColumnsInItsOrder)
{
    struct Case {
        const char* kind;
        bool hideCost;
        const char* firstTitles;
        const char* costTitle;
        bool costShown;
        const char* date;
    };
    const Case cases[] = {
        {"DHD", false, "单据日期 单据编号 部门 供货商 总数量 总金额", "总合计", true, "2024-05-02 08:30:05"},
        {"DHD", true, "单据日期 单据编号 部门 供货商 总数量 到货地点", "总合计", false, "2024-05-02 08:30:05"},
        {"XSD", true, "单据日期 单据编号 部门 客户 总数量 总金额", "总成本", false, "2024-05-02 08:30:05"},
        {"XSD", false, "单据日期 单据编号 部门 客户 总数量 总金额", "总成本", true, "2024-05-02 08:30:05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.kind).arg(c.hideCost).toStdString());
        dm->Settings.HideCost = c.hideCost;
        auto w = centre(c.kind);
        const QStringList titles = shownTitles(*w);
        EXPECT_EQ(titles.mid(0, 6).join(' '), QString::fromUtf8(c.firstTitles));
        EXPECT_EQ(titles.contains(QString::fromUtf8(c.costTitle)), c.costShown);
        EXPECT_FALSE(titles.contains("BMBM")) << "a column the kind does not show";
        const int zje = w->DBGridEh1->columnOf("ZJE");
        EXPECT_EQ(w->DBGridEh1->cellText(w->DBGridEh1->model()->index(0, zje)), "12.50");
        const int rq = w->DBGridEh1->columnOf("RQ");
        EXPECT_EQ(w->DBGridEh1->cellText(w->DBGridEh1->model()->index(0, rq)), QString::fromLatin1(c.date));
    }
}

// Nothing opens on an empty list; otherwise the current row's document opens in the kind's review
// view, and the list is read again once that is gone, without what was approved there.
TEST_P(CheckCenterTest, OpensTheCurrentRowAndReadsAgainAfterTheReview)
{
    auto w = centre("DHD");
    w->DateTimePicker1->setDate(QDate(2024, 1, 1));
    w->DateTimePicker2->setDate(QDate(2024, 1, 31));
    w->btRetrieveClick();
    ASSERT_TRUE(listed(*w).isEmpty());
    w->btCheck->click();
    QTest::mouseDClick(w->DBGridEh1->view()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    w->DateTimePicker2->setDate(QDate(2024, 5, 31));
    w->btRetrieveClick();
    const int id = w->DBGridEh1->columnOf("ID");
    QTableView* view = w->DBGridEh1->view();
    const QPoint at = view->visualRect(w->DBGridEh1->model()->index(1, id)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(opened, QStringList({"A2"}));
    db::exec(conn(), "update DHD_ZB set SH='T' where ID='A2'");
    EXPECT_EQ(listed(*w), QStringList({"A1", "A2"})) << "read again only when the review is gone";
    closeReview();
    EXPECT_EQ(listed(*w), QStringList({"A1"}));
}

// A read that fails is told with the normal cursor back, and the list keeps what it showed.
TEST_P(CheckCenterTest, AFailedReadKeepsTheListAndRestoresTheCursor)
{
    struct CursorPrompter : testkit::ScriptedPrompter {
        int showMessage(QWidget* owner, const QString& text, const QString& caption, unsigned flags) override
        {
            waitCursorAtBox = QApplication::overrideCursor() != nullptr;
            return ScriptedPrompter::showMessage(owner, text, caption, flags);
        }
        bool waitCursorAtBox = false;
    };
    auto w = centre("DHD");
    ASSERT_EQ(listed(*w), QStringList({"A1", "A2"}));
    db::exec(conn(), "alter table DHD_ZB rename to DHD_ZB_AWAY");
    CursorPrompter boxes;
    w->btRetrieve->click();
    db::exec(conn(), "alter table DHD_ZB_AWAY rename to DHD_ZB");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_FALSE(boxes.waitCursorAtBox);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(listed(*w), QStringList({"A1", "A2"}));
    EXPECT_EQ(w->DBGridEh1->model()->rowCount(), 2);
}

INSTANTIATE_BOTH_KINDS(CheckCenterTest);
