/*
 * Exercises the reference document picker, TFormCX_CKDJ, against orders seeded in DHD_ZB. Some
 * tests build the window directly and read its grid through listed and shown; others go through
 * pick, which runs the modal PickReferenceDocument call and acts on the window from inside it. The
 * picker returns a number and, in one mode, a copy mark; the source's YY flag changes later, when
 * a GoodsDocument holding that mark is saved. Settings, rights and the session date are set on dm
 * before the window is built, because it opens with them.
 */
#include "CX_CKDJForm.h"
#include "PickerWindows.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "GoodsDocument.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using testkit::onNextModal;

namespace {

// Fixed, so that the seeded orders fall on the session's day or outside it no matter when the
// tests run.
const QDate kToday(2024, 5, 6);

class RefPickerTest : public testkit::DataModuleTest {
protected:
    // Seeds what the expected lists rely on: D1, D2 and D3 are dated kToday, D9 lies in the month
    // before, and D3 alone has YY set to T. Another order added here with today's date would show
    // up in those lists.
    void prepare() override
    {
        DataModuleTest::prepare();
        RegisterPickerWindows();
        dm->SessionDate = kToday;
        dm->OperatorName = "张三";
        // 0101 begins with 01 and counts as part of it, while 02 stands apart, so a pick of 01
        // covers D1 and D2 but not D3.
        for (const char* bm : {"01", "0101", "02"})
            db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values (:b, :m, '*', 0, '自营', 'T')",
                     {{"b", QString(bm)}, {"m", QStringLiteral("部") + bm}});
        order("D1", "01", "G1", "2024-05-06 10:00:00");
        order("D2", "0101", "G2", "2024-05-06 11:00:00");
        order("D3", "02", "G1", "2024-05-06 12:00:00", "T");
        order("D9", "01", "G1", "2024-04-01 12:00:00");
    }
    void TearDown() override
    {
        // The registration is held by Pickers under the class name, not by the fixture, so it is
        // taken back after each test; prepare makes it anew.
        Pickers::Unregister("TFormCX_CKDJ");
        DataModuleTest::TearDown();
    }
    void order(const QString& id, const QString& dept, const QString& partner, const QString& rq, const QString& yy = "F")
    {
        db::exec(conn(), "insert into DHD_ZB (ID, BMBM, DWBM, SH, RQ, YY, ZJE, ZHJ) values (:id, :bm, :dw, 'T', :rq, :yy, 10, 11)",
                 {{"id", id}, {"bm", dept}, {"dw", partner}, {"rq", rq}, {"yy", yy}});
    }
    static RefPickRequest request(RefPickMode mode, const QString& dept = {}, const QString& partner = {},
                                  RefSource source = RefSource::DHD)
    {
        return RefPickRequest{dept, partner, source,
                              {{"ID", "单号", 16}, {"DWBM", "供货商", 10}, {"ZJE", "金额", 10, 2}, {"ZHJ", "合计", 10, 2}},
                              mode};
    }
    // Reads the grid's own model in row order, so a comparison checks the sorting as well; a
    // closed list gives an empty result.
    static QStringList listed(TFormCX_CKDJ& w)
    {
        QStringList out;
        RowSetModel* m = w.DBGridEh1->model();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->rowSet().value(r, "ID").toString();
        return out;
    }
    static QStringList shown(TFormCX_CKDJ& w)
    {
        QStringList out;
        for (const GridColumn& c : w.DBGridEh1->columns())
            if (c.visible)
                out << c.field.toUpper();
        return out;
    }
    QString copied(const QString& id)
    {
        db::Query q(conn(), "select YY from DHD_ZB where ID=:id");
        q.bind("id", id).exec();
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    bool limitSaved() { return dm->IniDefault->ReadBool("Public", "LIMIT_WLDW", false); }
    // Picks the row of the number with the way given.
    RefPickResult pick(const RefPickRequest& r, const std::function<void(TFormCX_CKDJ&)>& act)
    {
        // The handler has to be in place before PickReferenceDocument is called, since that call
        // does not return until the modal window closes.
        onNextModal([&](QWidget* d) {
            auto* w = qobject_cast<TFormCX_CKDJ*>(d);
            ASSERT_NE(w, nullptr);
            act(*w);
            // The action may already have closed the window by choosing. If it is still open it is
            // rejected here, or the modal call would go on waiting; the result then has an empty
            // chosenId.
            if (w->isVisible())
                w->reject();
        });
        return PickReferenceDocument(nullptr, r);
    }
    static void standOn(TFormCX_CKDJ& w, const QString& id)
    {
        const int row = listed(w).indexOf(id);
        ASSERT_GE(row, 0) << id.toStdString();
        w.setCurrentRow(row);
    }
};

// A goods document kind of the tests that copies from orders: the caller of the picker.
DocKind copyingKind()
{
    DocKind k;
    k.K = "DHD";
    k.caption = "测试单";
    // New documents go into the same table that the picker lists, which lets a test put a row N1
    // there to stand in the way of the document of that number.
    k.headerTable = db::Name("DHD_ZB");
    k.linesTable = db::Name("DHD_MX");
    k.quantityLabel = "数量";
    k.quantityName = "SL";
    k.buyerLabel = "采购人";
    return k;
}

}  // namespace

// Each block opens a window of its own, but the blocks share the database and dm: D0 and the saved
// limit of the third block are still there in the fourth.
TEST_P(RefPickerTest, OpensWithTheCaptionDepartmentsTodayAndTheModesControls)
{
    {
        TFormCX_CKDJ w(nullptr, *dm, request(RefPickMode::Plain));
        EXPECT_EQ(w.windowTitle(), QStringLiteral("参考单据 - 采购订货单"));
        EXPECT_EQ(w.DBLookupComboboxEh_BM->currentData().toString(), "%") << "no department: all";
        EXPECT_EQ(w.DBLookupComboboxEh_BM->itemText(0), QStringLiteral("% 全部"));
        EXPECT_EQ(w.lbBM->text(), QStringLiteral("部    门："));
        EXPECT_EQ(w.DateTimePicker1->date(), kToday);
        EXPECT_EQ(w.DateTimePicker2->date(), kToday);
        EXPECT_TRUE(w.CheckBox1->isHidden()) << "no partner, no limit box";
        EXPECT_TRUE(w.CheckBox2->isHidden());
        EXPECT_FALSE(w.Panel2->isHidden());
        EXPECT_EQ(listed(w), (QStringList{"D1", "D2", "D3"}));
        EXPECT_EQ(shown(w), (QStringList{"ID", "DWBM", "ZJE", "ZHJ"}));
        EXPECT_GT(w.ComboBox_sd->count(), 1) << "the presets";
    }
    {
        TFormCX_CKDJ w(nullptr, *dm, request(RefPickMode::Unreferenced, "01", "G1"));
        EXPECT_EQ(w.DBLookupComboboxEh_BM->currentData().toString(), "01");
        EXPECT_FALSE(w.CheckBox1->isHidden());
        EXPECT_FALSE(w.CheckBox2->isHidden());
        EXPECT_TRUE(w.CheckBox2->isChecked());
        // D2 is of partner G2, so its presence shows that a partner in the request does not narrow
        // the list while CheckBox1 is unticked.
        EXPECT_EQ(listed(w), (QStringList{"D1", "D2"})) << "01 with 0101; D3 is copied and of 02";
        w.CheckBox2->setChecked(false);
        w.DBLookupComboboxEh_BM->setCurrentIndex(w.DBLookupComboboxEh_BM->findData("%"));
        w.tbHZ->click();
        EXPECT_EQ(listed(w), (QStringList{"D1", "D2", "D3"})) << "unticked: copied ones too";
        w.CheckBox1->setChecked(true);
        w.tbHZ->click();
        EXPECT_EQ(listed(w), (QStringList{"D1", "D3"})) << "the partner's only";
    }
    {
        // The till's mode: no filters to change; today, the department and the saved limit.
        dm->IniDefault->WriteBool("Public", "LIMIT_WLDW", true);
        order("D0", "01", "G1", "2024-05-05 12:00:00");
        TFormCX_CKDJ w(nullptr, *dm, request(RefPickMode::TodayOnly, "01", "G1"));
        EXPECT_TRUE(w.Panel2->isHidden());
        EXPECT_TRUE(w.CheckBox1->isHidden());
        // The box is hidden but still filters: ticked from the saved LIMIT_WLDW, it drops D2,
        // which is in 0101 and dated today but belongs to G2.
        EXPECT_TRUE(w.CheckBox1->isChecked());
        EXPECT_EQ(listed(w), QStringList{"D1"}) << "today's, of 01 and G1";
        w.Edit1->setText("D0");
        // Called directly in place of a real focus change, which would need an active window.
        w.Edit1Exit();
        EXPECT_EQ(listed(w), QStringList{"D0"}) << "the number search still finds older sales";
    }
    {
        // A preset only sets the dates; the list changes on tbHZ.
        TFormCX_CKDJ w(nullptr, *dm, request(RefPickMode::Plain));
        // The preset starts at 1 May, so the next read adds D0 of 5 May and still leaves out D9 of
        // 1 April.
        w.ComboBox_sd->setCurrentIndex(w.ComboBox_sd->findText(QStringLiteral("本月")));
        ASSERT_EQ(w.DateTimePicker1->date(), QDate(2024, 5, 1));
        EXPECT_EQ(listed(w), (QStringList{"D1", "D2", "D3"}));
        w.tbHZ->click();
        // D2 of G2 is listed although the limit is still saved as true, because this request names
        // no partner.
        EXPECT_EQ(listed(w), (QStringList{"D0", "D1", "D2", "D3"}));
    }
    {
        // A department the operator may not see is not offered: all the permitted ones instead.
        dm->LoginName = "clerk";
        // The rights are a quoted list of codes and are matched exactly here: D2 is in 0101, which
        // begins with 01, and yet is not listed.
        dm->DeptRights = "'01'";
        TFormCX_CKDJ w(nullptr, *dm, request(RefPickMode::Plain, "02"));
        EXPECT_EQ(w.DBLookupComboboxEh_BM->currentData().toString(), "%");
        EXPECT_EQ(listed(w), QStringList{"D1"});
    }
}

TEST_P(RefPickerTest, TransfersAskForTheSendingDepartment)
{
    // The lookup throws DbError when the table is unknown to the catalogue; the test is then
    // skipped, not failed.
    try {
        db::Name::table(conn(), "DBD_ZB");
    } catch (const db::DbError&) {
        GTEST_SKIP() << "DBD_ZB is not in the catalogue yet";
    }
    TFormCX_CKDJ w(nullptr, *dm, RefPickRequest{"", "", RefSource::DBD, {{"ID", "单号"}}, RefPickMode::Plain});
    EXPECT_EQ(w.windowTitle(), QStringLiteral("参考单据 - 调拨单"));
    EXPECT_EQ(w.lbBM->text(), QStringLiteral("调出部门："));
}

TEST_P(RefPickerTest, CostTotalsAreShownExactlyWithTheCostRight)
{
    dm->Settings.HideCost = true;
    {
        TFormCX_CKDJ w(nullptr, *dm, request(RefPickMode::Plain));
        EXPECT_EQ(shown(w), (QStringList{"ID", "DWBM"}));
    }
    dm->Settings.HideCost = false;
    TFormCX_CKDJ w(nullptr, *dm, request(RefPickMode::Plain));
    EXPECT_EQ(shown(w), (QStringList{"ID", "DWBM", "ZJE", "ZHJ"}));
    EXPECT_EQ(w.DBGridEh1->columns()[w.DBGridEh1->columnOf("ZJE")].decimals, 2);
}

TEST_P(RefPickerTest, ThePartnerLimitIsReadAndWrittenOnlyWithAPartner)
{
    // pick rejects the window after this step, so the limit is saved on cancelling too, not only
    // on a choice.
    EXPECT_TRUE(pick(request(RefPickMode::Plain, {}, "G1"), [](TFormCX_CKDJ& w) {
                    EXPECT_FALSE(w.CheckBox1->isChecked());
                    w.CheckBox1->setChecked(true);
                }).chosenId.isEmpty());
    EXPECT_TRUE(limitSaved()) << "written on closing";
    pick(request(RefPickMode::Plain, {}, "G1"), [](TFormCX_CKDJ& w) {
        EXPECT_TRUE(w.CheckBox1->isChecked()) << "read on opening";
        EXPECT_EQ(listed(w), (QStringList{"D1", "D3"}));
    });
    // The saved value is true at this point. The box must open unticked, and closing it unticked
    // must leave true in place, or a pick without a partner would wipe the limit set for picks
    // with one.
    pick(request(RefPickMode::Plain), [](TFormCX_CKDJ& w) {
        EXPECT_FALSE(w.CheckBox1->isChecked()) << "not read without a partner";
        EXPECT_EQ(listed(w), (QStringList{"D1", "D2", "D3"}));
        w.CheckBox1->setChecked(false);
    });
    EXPECT_TRUE(limitSaved()) << "kept: not written without a partner";
}

TEST_P(RefPickerTest, ChoosesByButtonDoubleClickOrCtrlEnterAndNeverWhileTheListIsClosed)
{
    // The button, with the mark of the unreferenced-only mode.
    RefPickResult r = pick(request(RefPickMode::Unreferenced, {}, "G2"), [](TFormCX_CKDJ& w) { standOn(w, "D2"); w.tbChoice->click(); });
    EXPECT_EQ(r.chosenId, "D2");
    ASSERT_TRUE(r.copyMark.has_value());
    EXPECT_EQ(*r.copyMark, (RefCopyMark{RefSource::DHD, "D2"}));
    EXPECT_EQ(copied("D2"), "F") << "the picker writes nothing";

    // Unticked: copied ones listed, and no mark.
    r = pick(request(RefPickMode::Unreferenced), [](TFormCX_CKDJ& w) {
        // The mark depends on the tick and not only on the mode: without it the same mode returns
        // D3, already copied, and no mark.
        w.CheckBox2->setChecked(false);
        w.tbHZ->click();
        standOn(w, "D3");
        QTest::keyClick(w.DBGridEh1->view(), Qt::Key_Return, Qt::ControlModifier);
    });
    EXPECT_EQ(r.chosenId, "D3");
    EXPECT_FALSE(r.copyMark.has_value());

    // A double click; other modes never mark.
    r = pick(request(RefPickMode::Plain), [](TFormCX_CKDJ& w) {
        standOn(w, "D1");
        QTableView* v = w.DBGridEh1->view();
        // The signal is raised directly with the current index, so the row comes from standOn and
        // not from a mouse position.
        Q_EMIT v->doubleClicked(v->currentIndex());
    });
    EXPECT_EQ(r.chosenId, "D1");
    EXPECT_FALSE(r.copyMark.has_value());

    // Typing closes the list: choosing right after it does nothing; leaving the box searches.
    r = pick(request(RefPickMode::Plain), [](TFormCX_CKDJ& w) {
        // Qt gives the keyboard focus only to an active window, and the search below depends on
        // Edit1 losing it.
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        w.Edit1->setFocus();
        // D9 is dated in April, outside the dates the window opens with, so finding it shows that
        // the number search does not use them.
        QTest::keyClicks(w.Edit1, "D9");
        EXPECT_FALSE(w.listOpen());
        EXPECT_TRUE(listed(w).isEmpty());
        QTest::mouseClick(w.tbChoice, Qt::LeftButton);  // a click leaves the box as it is
        EXPECT_TRUE(w.isVisible()) << "nothing to choose";
        EXPECT_FALSE(w.listOpen());
        QTest::keyClick(w.Edit1, Qt::Key_Return);  // Enter moves on, which leaves the box
        EXPECT_EQ(listed(w), QStringList{"D9"});
        w.tbChoice->click();
    });
    EXPECT_EQ(r.chosenId, "D9");

    // Esc: nothing chosen.
    r = pick(request(RefPickMode::Unreferenced), [](TFormCX_CKDJ& w) { QTest::keyClick(w.DBGridEh1->view(), Qt::Key_Escape); });
    EXPECT_TRUE(r.chosenId.isEmpty());
    EXPECT_FALSE(r.copyMark.has_value());
}

TEST_P(RefPickerTest, TheCopiedFlagIsWrittenByTheCallersSaveOnly)
{
    // Does what a caller of the picker does: takes the mark for D1, hands it to the document, then
    // fills the header and one line so that there is something to save.
    auto copyInto = [&](GoodsDocument& d) {
        const RefPickResult r = pick(request(RefPickMode::Unreferenced, "01", "G1"), [](TFormCX_CKDJ& w) {
            standOn(w, "D1");
            w.tbChoice->click();
        });
        ASSERT_TRUE(r.copyMark.has_value());
        d.addCopyMark(*r.copyMark);
        d.setHeaderValue("DWBM", "G1");
        d.setHeaderValue("BMBM", "01");
        d.setHeaderValue("JBRBM", "0101");
        d.lines().setValue(0, "YPBM", "Y1");
        d.lines().setValue(0, "SL", 2);
    };

    // Copied, then abandoned: the source stays unreferenced.
    {
        GoodsDocument d(MakeDocumentContext(*dm, nullptr), copyingKind());
        ASSERT_EQ(d.Load("N1"), GoodsDocument::LoadResult::Created);
        copyInto(d);
        EXPECT_TRUE(d.HasPendingUpdates());
        // Loading another number drops the unsaved edits and the mark with them, so a later save
        // cannot flag D1 for a copy that never came about.
        d.Load("N2");
        EXPECT_TRUE(d.copyMarks().isEmpty());
        d.Close();
    }
    EXPECT_EQ(copied("D1"), "F");

    GoodsDocument d(MakeDocumentContext(*dm, nullptr), copyingKind());
    ASSERT_EQ(d.Load("N1"), GoodsDocument::LoadResult::Created);
    copyInto(d);
    // A save that fails writes no flag and keeps the mark for the next.
    db::exec(conn(), "insert into DHD_ZB (ID, SH) values ('N1', 'F')");
    // The row just put in under N1 makes this save fail, and the flag of D1 may not get ahead of
    // the document that copies it.
    EXPECT_FALSE(d.Save(GoodsDocument::SaveMode::Print, nullptr).ok);
    EXPECT_EQ(copied("D1"), "F");
    EXPECT_EQ(d.copyMarks().size(), 1);

    // With that row gone the same document is saved again without a new pick; the mark it kept is
    // what turns D1 to T.
    db::exec(conn(), "delete from DHD_ZB where ID='N1'");
    ASSERT_TRUE(d.Save(GoodsDocument::SaveMode::Print, nullptr).ok);
    EXPECT_EQ(copied("D1"), "T");
    EXPECT_TRUE(d.copyMarks().isEmpty()) << "cleared after the commit";
    EXPECT_FALSE(d.HasPendingUpdates());

    // Later unreferenced picks no longer offer it.
    pick(request(RefPickMode::Unreferenced, "01"), [](TFormCX_CKDJ& w) { EXPECT_EQ(listed(w), QStringList{"D2"}); });
}

// Google Test expands the parameters at start-up, so the test that follows this line runs with the
// same ones as those above it.
INSTANTIATE_BOTH_KINDS(RefPickerTest);

// A column given a width in characters shows a value of that many characters whole, under its
// title: the number of a sale and its date with the time are not cut.
TEST_P(RefPickerTest, ColumnsShowTheirTitlesAndWholeValues)
{
    const QString id = "2612290001120007";  // 16 characters, as the daily counter makes them
    // With its time the date takes 19 characters, as in 2024-05-06 23:58:59, which is the full
    // width asked for the RQ column.
    db::exec(conn(), "insert into XSD_ZB (ID, BMBM, DWBM, SH, RQ) values (:id, '01', 'G1', 'T', :rq)",
             {{"id", id}, {"rq", QDateTime(dm->SessionDate.isValid() ? dm->SessionDate : QDate::currentDate(), QTime(23, 58, 59))}});
    TFormCX_CKDJ w(nullptr, *dm,
                   RefPickRequest{"", "", RefSource::XSD, {{"RQ", "单据日期", 19}, {"ID", "单据编号", 16}}, RefPickMode::TodayOnly});
    w.show();
    ASSERT_EQ(listed(w), QStringList{id});
    QTableView* v = w.DBGridEh1->view();
    for (const auto& [field, title] : {std::pair{"RQ", "单据日期"}, {"ID", "单据编号"}}) {
        SCOPED_TRACE(field);
        const int c = w.DBGridEh1->columnOf(field);
        ASSERT_GE(c, 0);
        EXPECT_EQ(w.DBGridEh1->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), QString::fromUtf8(title));
        QStyleOptionViewItem option;
        option.initFrom(v);
        const QModelIndex cell = v->model()->index(0, c);
        // The delegate's size hint is the width at which the cell's text fits; a fixed number of
        // pixels would depend on the font in use.
        const int needed = v->itemDelegateForIndex(cell)->sizeHint(option, cell).width();
        EXPECT_GE(v->columnWidth(c), needed) << "the value is cut: " << v->model()->data(cell).toString().toStdString();
    }
}
