/*
 * Opens the supplier list, the stock-in picker and the online-order picker over a small seeded
 * database and checks what they show, return and store. The first fixture seeds the stock-ins; the
 * second builds on it and lets a fake peer answer the web requests. A run through the picker
 * registry blocks in a modal loop, so the handler that plays the operator, and the answers to
 * prompts, are set up before the run starts. Outcomes are read from the window's rows, from the
 * picker's result and, for ticks, from the database as well.
 */
#include "CX_GHSForm.h"
#include "CX_RKDForm.h"
#include "CX_WD_XDDForm.h"
#include "ReportWindows.h"
#include "SupplierPickers.h"

#include "CellEditor.h"
#include "DataModuleTest.h"
#include "FakePickers.h"
#include "FakeWebPeer.h"
#include "Modal.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "report/ResultTable.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QUrlQuery>

namespace {

const QString kPush = QStringLiteral("/api/store/GetPushOrders");

// Stock-ins R1 (approved, G1, two lines of Y1 and Y2 without ticks), R2 (unapproved, G2, Y1) and
// R3 (G1 again, Y1), R4 (G3, Y2); the operator works in S1.
class SupplierPickersTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        // The base step comes first because everything below writes to dm or through conn().
        DataModuleTest::prepare();
        dm->LoginName = "zs";
        dm->OperatorCode = "E0";
        dm->OperatorName = "张三";
        dm->OperatorDept = "S1";
        dm->DeptRights = "'S1'";
        dm->SessionDate = QDate(2024, 5, 6);
        // Y9 is in the catalogue but on no stock-in line, which gives the supplier list its empty
        // case. Y1's TM 6901 is expected again in the picker's lines, although the stock-in lines
        // are stored without a TM.
        db::exec(conn(), "insert into BM_YP (BM, MC, TM, QY_FLAG) values ('Y1', '阿莫西林', '6901', 'T'), "
                         "('Y2', '阿司匹林', '6902', 'T'), ('Y9', '板蓝根', '6909', 'T')");
        stockIn("R1", "T", "G1", "甲供应商");
        line("R1", 1, "Y1");
        line("R1", 2, "Y2");
        stockIn("R2", "F", "G2", "乙供应商");
        line("R2", 1, "Y1");
        stockIn("R3", "T", "G1", "甲供应商");
        line("R3", 1, "Y1");
        stockIn("R4", "T", "G3", "丙供应商");
        line("R4", 1, "Y2");
    }
    void TearDown() override
    {
        // The registry is reached through static calls, so an entry made by one test would still
        // be there for the next. The names are removed after every test, including those that
        // never registered them.
        for (const char* p : {"TFormCX_JSLC", "TFormCX_TXLC", "TFormCX_RKD", "TFormCX_WD_XDD"})
            Pickers::Unregister(p);
        DataModuleTest::TearDown();
    }
    void stockIn(const QString& id, const QString& sh, const QString& dw, const QString& mc)
    {
        // Date and department are the same for all stock-ins, so they differ only in number,
        // approval and supplier.
        db::exec(conn(), "insert into RKD_ZB (ID, RQ, SH, DWBM, DWMC, BMBM, BMMC) values (:id, '2024-05-01 00:00:00', :sh, :dw, :mc, 'S1', '一店')",
                 {{"id", id}, {"sh", sh}, {"dw", dw}, {"mc", mc}});
    }
    void line(const QString& id, int xh, const QString& yp)
    {
        // FLAG is left out on purpose of the later checks: it starts as NULL, which stored()
        // prints as "-". The single value xh fills both NB and XH.
        db::exec(conn(), "insert into RKD_MX (ID, NB, XH, YPBM, YPMC, SL) values (:id, :xh, :xh, :yp, :mc, 3)",
                 {{"id", id}, {"xh", xh}, {"yp", yp}, {"mc", "药" + yp}});
    }
    QString stored(const QString& id)
    {
        // Reads the table, not the window, and keeps NULL apart from F: R1 gives "-,-" while
        // nothing was saved and "F,T" once a save with only the second line ticked went through. A
        // number without lines gives an empty string.
        db::Query q(conn(), "select FLAG from RKD_MX where ID=:id order by XH");
        q.bind("id", id).exec();
        QStringList out;
        while (q.next())
            out << (q.value(0).isNull() ? QString("-") : q.value(0).toString());
        return out.join(',');
    }
    static QString shownTicks(TFormCX_RKD& w)
    {
        // Reads the rows the window holds in memory, saved or not. A NULL flag shows here as F, so
        // an untouched R1 is "F,F" here and "-,-" in stored().
        QStringList out;
        for (int r = 0; r < w.lines().count(); ++r)
            out << w.lines().value(r, "FLAG").toString();
        return out.join(',');
    }
};

}  // namespace

// Distinct suppliers of the medicine's stock-ins, approved or not; none for one never received.
TEST_P(SupplierPickersTest, SuppliersOfAMedicine)
{
    // Y1 came in on R1, R2 and R3: G1 supplied two of them but is expected once, and G2 is
    // expected although R2 is unapproved. The last code contains a quote and must be compared as
    // one plain value, which matches nothing; spliced into the statement its condition would hold
    // for every row.
    const struct {
        const char* medicine;
        QStringList rows;
    } cases[] = {
        {"Y1", {"G1|甲供应商", "G2|乙供应商"}},
        {"Y2", {"G1|甲供应商", "G3|丙供应商"}},
        {"Y9", {}},
        {"Y1' or '1'='1", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.medicine);
        TFormCX_GHS w(nullptr, *dm, c.medicine, "药");
        QStringList rows;
        // The rows are there as soon as the window is constructed; no run button is pressed. The
        // list comparison below also fixes their order.
        const ResultTable& t = w.frame->table();
        for (int r = 0; r < t.count(); ++r)
            rows << t.value(r, "DWBM").toString() + "|" + t.value(r, "DWMC").toString();
        EXPECT_EQ(rows, c.rows);
    }
    RegisterReportWindows();
    // The registry passes the arguments by position: the medicine's code, then the name that ends
    // up in the title. There is no parent, so the unique_ptr owns the window.
    std::unique_ptr<QWidget> w(WindowRegistry::Create("TFormCX_GHS", nullptr, {"Y1", "阿莫西林"}));
    ASSERT_TRUE(qobject_cast<TFormCX_GHS*>(w.get()));
    EXPECT_EQ(w->windowTitle(), "供货商 - 阿莫西林");
}

// Through the picker registry: ticks saved stay for the next run, ticks abandoned with Esc are
// not saved, a number without lines still returns, a save that fails writes nothing, is told and
// returns not-OK.
TEST_P(SupplierPickersTest, StockInLineTicks)
{
    RegisterReportWindows();
    ASSERT_TRUE(Pickers::Has("TFormCX_RKD"));
    enum class End { Ok, Esc, Exit };
    // The rows share one database and depend on their order. The third stores "F,T", which the
    // fourth must load as its first view; the fourth stores "T,T", which the failing save must
    // leave as it is. Moving or inserting a row changes what the following ones expect.
    const struct {
        const char* name;
        const char* number;
        int tick;  // the line ticked (-1: all, -2: all and then none)
        End end;
        bool failing;
        bool ok;
        const char* chosen;
        const char* shownFirst;  // the ticks as the lines load
        const char* storedAfter;
    } cases[] = {
        {"abandoned with Esc", "R1", 0, End::Esc, false, false, "", "F,F", "-,-"},
        {"abandoned with 退出", "R1", -1, End::Exit, false, false, "", "F,F", "-,-"},
        {"one line saved", "R1", 1, End::Ok, false, true, "R1", "F,F", "F,T"},
        {"saved ticks load again, all chosen", "R1", -1, End::Ok, false, true, "R1", "F,T", "T,T"},
        {"the save fails", "R1", -2, End::Ok, true, false, "", "T,T", "T,T"},
        {"an unknown number", "R9", -1, End::Ok, false, true, "R9", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        if (c.failing) {
            if (conn().kind() == db::Kind::PostgreSQL) {
                db::exec(conn(), "create function refuse_rkd() returns trigger language plpgsql as $$ begin "
                                 "raise exception 'refused'; end $$");
                db::exec(conn(), "create trigger refuse_rkd before update on RKD_MX for each row when (new.XH=2) "
                                 "execute function refuse_rkd()");
            } else {
                db::exec(conn(), "create trigger refuse_rkd before update on RKD_MX when new.XH=2 "
                                 "begin select raise(abort, 'refused'); end");
            }
        }
        // Filled inside the handler, because the picker's window can no longer be asked once Run
        // has returned.
        QString shown;
        testkit::onNextModal([&](QWidget* m) {
            auto* w = qobject_cast<TFormCX_RKD*>(m);
            // Another window than the expected one is closed, so the test fails on its checks and
            // does not hang in the modal loop.
            if (!w) {
                m->close();
                return;
            }
            w->Edit1->setFocus();
            QTest::keyClicks(w->Edit1, c.number);
            QTest::keyClick(w->Edit1, Qt::Key_Return);  // Enter leaves the box for the next control
            // Taken before any tick, so it shows what was loaded from the database.
            shown = shownTicks(*w);
            if (c.tick >= 0) {
                // Ticked as a user ticks it, in the grid; the other columns take no typing.
                QTableView* v = w->DBGridEh1->view();
                // Columns are looked up by field name, so the test does not depend on their order
                // in the grid. The tick must reach the row set at once, before anything is saved.
                QAbstractItemModel* m = v->model();
                const QModelIndex sl = m->index(c.tick, w->DBGridEh1->columnOf("SL"));
                EXPECT_EQ(testkit::OpenCellEditor(v, sl), nullptr) << "SL is not typed";
                EXPECT_TRUE(m->setData(m->index(c.tick, w->DBGridEh1->columnOf("FLAG")), Qt::Checked, Qt::CheckStateRole));
                EXPECT_EQ(w->lines().value(c.tick, "FLAG").toString(), "T");
            } else
                w->BitBtn1->click();
            // The first button has just ticked both lines; this one clears them again, so the save
            // that follows has a real change to write.
            if (c.tick == -2)
                w->BitBtn2->click();
            if (c.end == End::Ok)
                w->tbChoice->click();
            else if (c.end == End::Esc)
                QTest::keyClick(w, Qt::Key_Escape);
            else
                w->tbExit->click();
        });
        Pickers::Request request;
        QVariantMap result;
        const bool ok = Pickers::Run("TFormCX_RKD", request, &result);
        // The handler refers to locals of this iteration. If no modal opened, it would still be
        // waiting and could run later with dangling references.
        testkit::cancelPendingModals();
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(result.value("ChosenID").toString(), c.chosen);
        EXPECT_EQ(shown, c.shownFirst);
        EXPECT_EQ(stored(c.number), c.storedAfter);
        // One message for the failing save and none otherwise: an unknown number such as R9 is
        // accepted without a word.
        EXPECT_EQ(prompter.count(), c.failing ? 1 : 0) << prompter.texts().join('|').toStdString();
        if (c.failing) {
            EXPECT_TRUE(prompter.texts().value(0).startsWith("确定失败")) << prompter.texts().join('|').toStdString();
            // PostgreSQL requires the table's name when dropping a trigger, SQLite does not accept
            // one. The trigger must be gone before the next row of the table runs.
            db::exec(conn(), "drop trigger refuse_rkd" + QString(conn().kind() == db::Kind::PostgreSQL ? " on RKD_MX" : ""));
        }
    }
}

// A changed number closes the lines; 全撤 clears every tick; the search image takes the number
// chosen among the approved stock-ins of the operator's department, in the label mode.
TEST_P(SupplierPickersTest, TheNumberBoxAndTheSearch)
{
    TFormCX_RKD w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), "从[采购入库单]中选取药品");
    // Setting the text by code moves no focus, so the exit handler that opens the lines is called
    // by hand.
    w.Edit1->setText("R1");
    w.Edit1Exit();
    EXPECT_EQ(w.lines().count(), 2);
    EXPECT_EQ(w.lines().value(0, "TM").toString(), "6901");
    const int columns = w.DBGridEh1->view()->model()->columnCount();
    // Typing reads nothing: the lines are emptied with the table out of reach.
    db::exec(conn(), "alter table RKD_MX rename to RKD_MX_AWAY");
    EXPECT_NO_THROW(w.Edit1->setText("R"));
    // The name is restored before the search below, which has to read the lines of R3.
    db::exec(conn(), "alter table RKD_MX_AWAY rename to RKD_MX");
    EXPECT_EQ(w.lines().count(), 0) << "the lines of another number are closed at once";
    EXPECT_EQ(w.DBGridEh1->view()->model()->columnCount(), columns) << "the columns stay";
    EXPECT_GE(w.lines().columnIndex("FLAG"), 0);

    // A scripted picker takes the place of the search window. It copies the request out for the
    // checks below and returns R3 as the chosen number.
    testkit::PickerScript ref("TFormCX_CKDJ");
    RefPickRequest asked;
    ref.act = [&](Pickers::Request& r) { asked = r.args.value("Request").value<RefPickRequest>(); };
    ref.result = {{"ID", "R3"}};
    w.Image1->click();
    EXPECT_EQ(ref.runs, 1);
    EXPECT_EQ(w.Edit1->text(), "R3");
    // No exit call is made here: taking over the chosen number must open its single line by
    // itself.
    EXPECT_EQ(w.lines().count(), 1);
    EXPECT_EQ(asked.deptCode, "S1");
    EXPECT_EQ(asked.source, RefSource::RKD);
    EXPECT_EQ(asked.mode, RefPickMode::Label);
    QStringList titles;
    for (const RefColumn& col : asked.columns)
        titles << col.title;
    EXPECT_EQ(titles, (QStringList{"单据编号", "单据日期", "部门", "供货商", "总数量", "总金额", "总税额", "总合计", "入库人",
                                   "制单人", "审核人", "备注"}));
}

namespace {

class OrderPickerTest : public SupplierPickersTest {
protected:
    void prepare() override
    {
        // The seed brings the session date 2024-05-06 and department S1, which the first request
        // is expected to carry.
        SupplierPickersTest::prepare();
        dm->Settings.EnterpriseId = "ent9";
        useFakeCloud(peer);
    }
    static QStringList listed(TFormCX_WD_XDD& w)
    {
        QStringList out;
        for (int r = 0; r < w.orders().count(); ++r)
            out << QStringList{w.orders().value(r, "RQ").toString(), w.orders().value(r, "ID").toString(),
                               QString::number(w.orders().value(r, "JE").toDouble()), w.orders().value(r, "LX").toString()}
                       .join('|');
        return out;
    }
    testkit::FakeWebPeer peer;
};

// The later order comes first and the totals are once text and once a number, so the expected list
// shows both the sorting by time and the reading of either form.
const QByteArray kTwoOrders = R"({"retcode":"1","retdata":[
    {"order_date":"2024-05-06 10:00","order_id":"B2","total":"12.5","platform":"美团"},
    {"order_date":"2024-05-06 09:00","order_id":"A1","total":30,"platform":"饿了么"}]})";

}  // namespace

// The list opens on the session day's orders (status 0, the department); a later reply of any
// kind but orders keeps the list: empty silently, a refusal with its message, an unreadable one
// told.
TEST_P(OrderPickerTest, RepliesAndTheList)
{
    // The reply must be in place before the window is built, because the constructor already sends
    // the first request.
    peer.answerJson(kPush, kTwoOrders);
    TFormCX_WD_XDD w(nullptr, *dm, "S1", "一店");
    EXPECT_EQ(w.windowTitle(), "网店接单 (一店)");
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2024, 5, 6));
    const QStringList two{"2024-05-06 09:00|A1|30|饿了么", "2024-05-06 10:00|B2|12.5|美团"};
    EXPECT_EQ(listed(w), two);
    ASSERT_EQ(peer.requests().size(), 1);
    const QUrlQuery q(peer.requests().value(0).query);
    EXPECT_EQ(q.queryItemValue("status"), "0");
    EXPECT_EQ(q.queryItemValue("department_id"), "S1");
    EXPECT_EQ(q.queryItemValue("date1"), "2024-05-06");
    EXPECT_TRUE(prompter.texts().isEmpty());

    // Each reply is judged as a whole. In the last one C3 is complete but the second order has no
    // number, so C3 must not appear either and the two old orders stay.
    const struct {
        const char* name;
        QByteArray reply;
        QString message;  // "*": contains
    } cases[] = {
        {"empty", "", ""},
        {"refused", R"({"retcode":"0","retmsg":"没有权限"})", "没有权限"},
        {"not JSON", "<html>busy</html>", "*回复无法读取"},
        {"no retdata array", R"({"retcode":"1","retdata":{}})", "*回复无法读取"},
        {"an order without its number", R"({"retcode":"1","retdata":[{"order_id":"C3"},{"total":1}]})", "*订单号码"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        peer.answer(kPush, testkit::ScriptedReply{200, c.reply});
        w.tbHZClick();
        EXPECT_EQ(listed(w), two);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompter.texts().isEmpty());
        } else {
            // A hard stop, since the checks below index the first text.
            ASSERT_EQ(prompter.count(), 1);
            EXPECT_TRUE(c.message.startsWith('*') ? prompter.texts()[0].contains(c.message.mid(1))
                                                  : prompter.texts()[0] == c.message)
                << prompter.texts()[0].toStdString();
        }
    }
    // A period without orders empties the list; a preset only sets the dates.
    peer.answerJson(kPush, R"({"retcode":"1","retdata":[]})");
    // An empty array is a valid answer and clears the list, unlike the empty body above, which
    // keeps it. The request count is taken first to show that choosing a preset sends nothing
    // until the run is started.
    const int requests = peer.requests().size();
    w.ComboBox_sd->setCurrentIndex(w.ComboBox_sd->count() - 1);
    EXPECT_EQ(peer.requests().size(), requests);
    w.tbHZClick();
    EXPECT_TRUE(listed(w).isEmpty());
}

// Through the registry: No keeps the picker open, Yes takes the current order; the button,
// Ctrl+Enter and a double click all ask.
TEST_P(OrderPickerTest, ChoosingAnOrder)
{
    RegisterReportWindows();
    peer.answerJson(kPush, kTwoOrders);
    const struct {
        const char* name;
        int how;  // 0 button, 1 Ctrl+Enter, 2 double click
    } cases[] = {{"the button", 0}, {"Ctrl+Enter", 1}, {"double click", 2}};
    for (const auto& c : cases) {
        for (const bool yes : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (yes ? " Yes" : " No"));
            prompter.clear();
            // Queued before the picker opens, because the question is asked while the handler is
            // still inside its click or key press.
            prompter.answer(yes ? mb::IdYes : mb::IdNo);
            bool openAfter = false;
            testkit::onNextModal([&](QWidget* m) {
                auto* w = qobject_cast<TFormCX_WD_XDD*>(m);
                if (!w) {
                    m->close();
                    return;
                }
                QTableView* v = w->DBGridEh1->view();
                // Row 1 is B2 after sorting by time. Using a row other than the first shows that
                // the current order is taken.
                v->setCurrentIndex(v->model()->index(1, 0));
                if (c.how == 0) {
                    w->tbChoice->click();
                } else if (c.how == 1) {
                    v->setFocus();
                    QTest::keyClick(v, Qt::Key_Return, Qt::ControlModifier);
                } else {
                    // As a real double click comes: press, release, then the double click.
                    const QPoint at = v->visualRect(v->model()->index(1, 1)).center();
                    // Item views receive mouse events on their viewport, so the clicks go there
                    // and not to the view itself.
                    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, at);
                    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, at);
                }
                // Read right after the gesture: after No the picker must still be visible, after
                // Yes it must have closed.
                openAfter = w->isVisible();
                if (openAfter)
                    w->reject();  // a choice that did not close it fails below, not by waiting
            });
            Pickers::Request request;
            request.args = {{"DepartmentCode", "S1"}, {"DepartmentName", "一店"}};
            QVariantMap result;
            EXPECT_EQ(Pickers::Run("TFormCX_WD_XDD", request, &result), yes);
            testkit::cancelPendingModals();
            EXPECT_EQ(openAfter, !yes);
            // Exactly one question per attempt, so the single click that precedes the double click
            // must not ask on its own.
            EXPECT_EQ(prompter.texts(), QStringList{"您确信要接单吗?"});
            EXPECT_EQ(result.value("ChosenOrderID").toString(), yes ? "B2" : "");
            EXPECT_EQ(result.value("ChosenPlatform").toString(), yes ? "美团" : "");
        }
    }
}

// A TEST_P body runs only through an instantiation of its own fixture. The line for the base does
// not cover the derived one, so both are needed.
INSTANTIATE_BOTH_KINDS(SupplierPickersTest);
INSTANTIATE_BOTH_KINDS(OrderPickerTest);
