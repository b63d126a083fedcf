// The transfer records on both kinds: rows by the receiving department and the whole-day period,
// the acceptance's result only once the receiving side recorded it, the delivery's recorded
// states, every value bound; the window's department box and hint, and the double click on a row
// that shows the inspection pictures of the batch's latest acceptance, for viewing only.
#include "RecordView.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace gsp;

// Serves as session date and as both ends of the period, so every read covers exactly one day.
const QDate june1(2026, 6, 1);

// Sets up notes and lines that each differ in one respect (time, approval, direction, hidden
// medicine), so a wrong list points to the condition that failed. The results of read live in the
// fixture, not in the test.
class TransferRecordsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = june1;
        // 0201 names 02 as its parent in FL; that link is what lets a query for 02 find T2 as
        // well.
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T'), "
            "('02', '分店', '*', 0, '自营', 'T'), ('0201', '分店一部', '02', 1, '自营', 'T')");
        // The '*' in BJ is what hides x1; the other two medicines have it empty.
        sql("insert into BM_YP (BM, MC, TYMC, JLDW, YSSX, BJ, QY_FLAG) values ('d1', '阿莫西林', '阿莫西林胶囊', '盒', '一般药品', '', 'T'), "
            "('d2', '布洛芬', '布洛芬片', '盒', '一般药品', '', 'T'), ('x1', '隐药', '隐药', '盒', '一般药品', '*', 'T')");
        // T1 into 02 at the period's last moment, accepted; T2 into 0201, not yet accepted; T5 out
        // of 0201 into 01; T3 the next midnight; T4 saved, not approved.
        transfer("T1", "2026-06-01 23:59:59", "01", "02", "T", "T");
        transfer("T2", "2026-06-01 09:00:00", "01", "0201", "T", "F");
        transfer("T5", "2026-06-01 10:00:00", "0201", "01", "T", "F");
        transfer("T3", "2026-06-02 00:00:00", "01", "02", "T", "T");
        transfer("T4", "2026-06-01 11:00:00", "01", "02", "F", "F");
        // T1's first line recorded its own result; the second left it to the whole quantity.
        line("T1", 1, "d1", "P1", 5, "4", "不合格", "破损", "有杂质");
        // With HGSL null and the result empty on an accepted note, the record is expected to show
        // 合格 and the full 3.
        line("T1", 2, "d2", "P2", 3, "null", "", "", "");
        // A hidden medicine inside a note that is otherwise listed: the line has to drop out while
        // its two neighbours stay.
        line("T1", 3, "x1", "P1", 1, "1", "合格", "", "");
        // T3 and T4 get a line too, so that their absence from the lists comes from the date and
        // the approval and not from having nothing to list.
        for (const char* id : {"T2", "T5", "T3", "T4"})
            line(id, 1, "d1", "P1", 2, "null", "", "", "");
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    // The acceptor and the acceptance time follow from ys: "T" gives 验收乙 and June 2nd 08:00,
    // anything else leaves both null. That time lies after the period on purpose of the checks: T1
    // must still be listed by its own RQ.
    void transfer(const char* id, const char* date, const char* from, const char* to, const char* sh, const char* ys)
    {
        db::exec(conn(),
                 "insert into DBD_ZB (ID, RQ, DCBMBM, DCBMMC, DRBMBM, DRBMMC, JBRMC, SH, YS, YSR, YSRQ) "
                 "values (:id, :rq, :dc, :dcmc, :dr, :drmc, '配送甲', :sh, :ys, :ysr, :ysrq)",
                 {{"id", id}, {"rq", date}, {"dc", from}, {"dcmc", QStringLiteral("名") + from}, {"dr", to},
                  {"drmc", QStringLiteral("名") + to}, {"sh", sh}, {"ys", ys},
                  {"ysr", QString::fromLatin1(ys) == "T" ? QStringLiteral("验收乙") : QString()},
                  {"ysrq", QString::fromLatin1(ys) == "T" ? QVariant("2026-06-02 08:00:00") : QVariant()}});
    }
    // hgsl is put into the statement as SQL text, so that "null" gives a real NULL and "4" a
    // number; pass only literals there. The other values are bound.
    void line(const char* id, int xh, const char* drug, const char* batch, double sl, const char* hgsl, const char* ysjl,
              const char* bzqk, const char* zlzk)
    {
        db::exec(conn(),
                 QStringLiteral("insert into DBD_MX (ID, XH, NB, YPBM, YPMC, SCPH, SL, DJ, JE, HGSL, YSJL, BZQK, ZLZK) "
                                "values (:id, :xh, :nb, :yp, :mc, :ph, :sl, 2.5, 0, %1, :ysjl, :bz, :zl)")
                     .arg(QString::fromLatin1(hgsl)),
                 {{"id", id}, {"xh", xh}, {"nb", nb_++}, {"yp", drug}, {"mc", QStringLiteral("品") + drug}, {"ph", batch},
                  {"sl", sl}, {"ysjl", QString::fromUtf8(ysjl)}, {"bz", QString::fromUtf8(bzqk)},
                  {"zl", QString::fromUtf8(zlzk)}});
    }
    // The reference points into rows, and the next read or listed replaces that object, so finish
    // with one result before asking for another.
    RowSet& read(const char* code, const QString& department = "%")
    {
        RegisterListScope scope;
        scope.from = june1;
        scope.to = june1;
        scope.department = department;
        rows = std::make_unique<RowSet>(conn());
        ReadRecordRows(*dm, *FindRecord(code), scope, *rows);
        return *rows;
    }
    // Keeps the order of the rows, so comparing with an expected list checks the sorting as well
    // as the selection.
    QStringList listed(const char* code, const QString& department = "%")
    {
        RowSet& r = read(code, department);
        QStringList out;
        for (int i = 0; i < r.count(); ++i)
            out << r.value(i, "ID").toString() + "/" + r.value(i, "YPBM").toString();
        return out;
    }
    std::unique_ptr<RowSet> rows;
    // Runs on across all notes, giving every line its own NB, while XH starts again at 1 in each
    // note.
    int nb_ = 1;
};

TEST_P(TransferRecordsTest, BothRecordsListApprovedTransfersIntoTheReceivingDepartmentAndItsChildren)
{
    // The lists run by time: T2 at 09:00, T5 at 10:00, T1 at 23:59:59 with its lines by XH. T3
    // misses the period by one second and T4 lacks approval, so neither appears anywhere.
    const struct {
        const char* department;
        QStringList expected;
    } cases[] = {
        // Accepted or not, in the period's whole days; never the hidden medicine.
        {"%", {"T2/d1", "T5/d1", "T1/d1", "T1/d2"}},
        {"02", {"T2/d1", "T1/d1", "T1/d2"}},
        // A transfer out of a department is not one into it.
        {"0201", {"T2/d1"}},
        {"01", {"T5/d1"}},
    };
    for (const char* code : {"DBYPYSJL", "DBYPPSJL"})
        for (const auto& c : cases)
            EXPECT_EQ(listed(code, c.department), c.expected) << code << " " << c.department;
}

TEST_P(TransferRecordsTest, TheAcceptanceRecordClaimsAResultOnlyWhereTheReceivingSideRecordedOne)
{
    RowSet& r = read("DBYPYSJL");
    ASSERT_EQ(r.count(), 4);
    // Row numbers rely on the order checked in the previous test: 0 is T2, 1 is T5, 2 and 3 are
    // T1's lines d1 and d2.
    const struct {
        int row;
        QVariant conclusion;
        QVariant qualified;
    } cases[] = {
        {2, QStringLiteral("不合格"), 4.0},  // the line's own entries
        {3, QStringLiteral("合格"), 3.0},    // accepted without them: the whole quantity
        {0, QVariant(), QVariant()},         // not yet accepted: nothing claimed
        {1, QVariant(), QVariant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(r.value(c.row, "ID").toString().toStdString());
        EXPECT_EQ(r.value(c.row, "YSJL").toString(), c.conclusion.toString());
        EXPECT_EQ(r.value(c.row, "HGSL").isNull(), c.qualified.isNull());
        if (!c.qualified.isNull()) {
            EXPECT_DOUBLE_EQ(r.value(c.row, "HGSL").toDouble(), c.qualified.toDouble());
        }
    }
    // JBRMC is the acceptor in this record but the delivering person in the other one, where the
    // acceptor stands in YSR.
    EXPECT_EQ(r.value(2, "JBRMC").toString(), "验收乙");
    EXPECT_EQ(r.value(2, "DCBMMC").toString(), "名01");
    EXPECT_EQ(r.value(2, "DHRQ").toDateTime(), QDateTime(june1, QTime(23, 59, 59)));
    EXPECT_EQ(r.value(2, "YSRQ").toDateTime(), QDateTime(QDate(2026, 6, 2), QTime(8, 0)));
    EXPECT_EQ(r.value(2, "TYMC").toString(), "阿莫西林胶囊");

    // This read replaces the row set behind r, so r must not be used from here on.
    RowSet& d = read("DBYPPSJL");
    ASSERT_EQ(d.count(), 4);
    EXPECT_EQ(d.value(2, "BZQK").toString(), "破损");
    EXPECT_EQ(d.value(2, "ZLZK").toString(), "有杂质");
    EXPECT_EQ(d.value(2, "DRBMMC").toString(), "名02");
    EXPECT_EQ(d.value(2, "JBRMC").toString(), "配送甲");
    EXPECT_EQ(d.value(2, "YSR").toString(), "验收乙");
    EXPECT_EQ(d.value(2, "RQ").toDateTime(), QDateTime(june1, QTime(23, 59, 59)));
}

TEST_P(TransferRecordsTest, EveryValueOfTheirSelectIsBound)
{
    RegisterListScope scope;
    scope.from = june1;
    scope.to = june1;
    // Pasted into a quoted comparison, this text would make the condition true for every row;
    // bound, it is just a department code that matches none, hence the empty list below.
    scope.department = QStringLiteral("02' or '1'='1");
    for (const char* code : {"DBYPYSJL", "DBYPPSJL"}) {
        const RegisterStatement s = RecordStatement(*dm, *FindRecord(code), scope);
        // Fixed values count too: the flags, the hidden mark, the default result and even an empty
        // string have to reach the database as parameters.
        for (const char* text : {"1=1", "2026", "'T'", "'*'", "合格", "''"})
            EXPECT_FALSE(s.sql.contains(QString::fromUtf8(text))) << text << " in " << s.sql.toStdString();
        // Shows that the department condition is really in the statement, so the checks above did
        // not pass merely because it was left out.
        EXPECT_TRUE(s.sql.contains("Z.DRBMBM")) << s.sql.toStdString();
        EXPECT_TRUE(listed(code, scope.department).isEmpty()) << code;
    }
}

// The window: its receiving-department box and the double click.
class TransferRecordWindowTest : public TransferRecordsTest {
protected:
    // Only sets the period and shows the window; no rows are there until the test calls tbHZClick.
    TRecordViewForm* open(const char* code)
    {
        auto* w = new TRecordViewForm(nullptr, *dm, *FindRecord(code));
        w->DateTimePicker1->setDate(june1);
        w->DateTimePicker2->setDate(june1);
        w->show();
        return w;
    }
    // A double click on the row's first shown cell, as the user makes it.
    static void doubleClick(TRecordViewForm& w, int row)
    {
        QTableView* view = w.DBGridEh1->view();
        const QModelIndex at = view->model()->index(row, w.rows().columnIndex("YPMC"));
        const QPoint p = view->visualRect(at).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, p);
    }
    // Needs the medicine as well as the number, since T1 is listed with two lines. Gives -1 when
    // there is no such row, so check it before clicking.
    int rowOf(TRecordViewForm& w, const QString& id, const QString& drug)
    {
        for (int r = 0; r < w.rows().count(); ++r)
            if (w.rows().value(r, "ID").toString() == id && w.rows().value(r, "YPBM").toString() == drug)
                return r;
        return -1;
    }
};

TEST_P(TransferRecordWindowTest, ADoubleClickShowsTheLatestAcceptancesPicturesOfTheRowsBatchViewOnly)
{
    // Two acceptances of d1/P1: the later one is unapproved and still the one shown. d2/P2 was
    // never accepted on purchase.
    sql("insert into YSD_ZB (ID, RQ, BMBM, SH) values ('A1', '2026-01-01 00:00:00', '01', 'T'), "
        "('A2', '2026-03-01 00:00:00', '02', 'F')");
    sql("insert into YSD_MX (ID, XH, YPBM, SCPH) values ('A1', 1, 'd1', 'P1'), ('A2', 1, 'd9', 'P1'), ('A2', 2, 'd1', 'P1')");
    db::exec(conn(), "insert into YSD_TP (ID, SN, PIC0, PIC4) values ('A1', 1, :old, null), ('A2', 2, :a, :b)",
             {{"old", QByteArray("old")}, {"a", QByteArray("first")}, {"b", QByteArray("fifth")}});
    QList<QStringList> made;
    QVariantList handed;
    // The registered maker notes its arguments and returns a bare dialog, which is enough to see
    // what the double click hands over.
    WindowRegistry::Register("TFormGSP_CheckPic", [&](QWidget* owner, const QStringList& a) -> QWidget* {
        made << a;
        return new QDialog(owner);
    });
    // Unregisters on every way out, a failed ASSERT included. The maker refers to this test's
    // local variables, and the next test requires the name to be unregistered.
    const auto unregister = qScopeGuard([] { WindowRegistry::Unregister("TFormGSP_CheckPic"); });

    for (const char* code : {"DBYPYSJL", "DBYPPSJL"}) {
        SCOPED_TRACE(code);
        testkit::ChildTabs tabs(*dm);
        TRecordViewForm* w = open(code);
        EXPECT_EQ(w->lbDepartment->text(), "调入部门：");
        EXPECT_EQ(w->DBLookupComboboxEh_BM->objectName(), "DBLookupComboBox_BM");
        EXPECT_EQ(w->DBLookupComboboxEh_BM->maxVisibleItems(), 20);
        EXPECT_EQ(w->DBGridEh1->view()->toolTip(), "双击－查看检验报告图片");
        // Both collect across the loop, so without clearing them the second record would be judged
        // by the first one's windows and messages.
        made.clear();
        prompter.clear();

        // Before 汇总 there is no row to show anything of.
        QTest::mouseDClick(w->DBGridEh1->view()->viewport(), Qt::LeftButton, {}, QPoint(10, 10));
        EXPECT_TRUE(made.isEmpty());
        EXPECT_TRUE(prompter.texts().isEmpty());

        w->tbHZClick();
        const int accepted = rowOf(*w, "T1", "d1");
        const int never = rowOf(*w, "T1", "d2");
        ASSERT_GE(accepted, 0);
        ASSERT_GE(never, 0);
        // Has to be set before the double click, which does not return while the dialog is open.
        // The pictures are read here, while the dialog still exists.
        testkit::onNextModal([&](QWidget* d) {
            handed = d->property("Pictures").toList();
            static_cast<QDialog*>(d)->reject();
        });
        doubleClick(*w, accepted);
        ASSERT_EQ(made, QList<QStringList>{{"T"}});
        // Ten places are handed over whatever is stored, and each picture keeps its own: PIC4
        // arrives at index 4, not next to PIC0, and the gaps are empty.
        ASSERT_EQ(handed.size(), 10);
        EXPECT_EQ(handed[0].toByteArray(), QByteArray("first"));
        EXPECT_EQ(handed[4].toByteArray(), QByteArray("fifth"));
        EXPECT_TRUE(handed[1].toByteArray().isEmpty());
        EXPECT_TRUE(prompter.texts().isEmpty());

        doubleClick(*w, never);
        // Still one from the earlier click: without an acceptance the user gets the message and no
        // picture window is made.
        EXPECT_EQ(made.size(), 1);
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().text, "未找到该药品的验收记录！");
        EXPECT_EQ(prompter.last().caption, "提示：");
        EXPECT_EQ(prompter.last().flags, mb::Ok);
        // The list stays as it was.
        EXPECT_EQ(w->rows().count(), 4);
        w->close();
    }
}

TEST_P(TransferRecordWindowTest, WithoutThePictureWindowTheUserIsToldItIsMissing)
{
    // The acceptance has to exist, otherwise the message about a missing acceptance record would
    // come instead of the one tested here.
    sql("insert into YSD_ZB (ID, RQ, BMBM, SH) values ('A1', '2026-01-01 00:00:00', '01', 'T')");
    sql("insert into YSD_MX (ID, XH, YPBM, SCPH) values ('A1', 1, 'd1', 'P1')");
    // The registry is shared by all tests in the process, so a name left registered elsewhere
    // would spoil this one; better to stop here than fail later for an unclear reason.
    ASSERT_FALSE(WindowRegistry::Has("TFormGSP_CheckPic"));
    testkit::ChildTabs tabs(*dm);
    TRecordViewForm* w = open("DBYPYSJL");
    w->tbHZClick();
    prompter.clear();
    doubleClick(*w, rowOf(*w, "T1", "d1"));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, "[检验报告图片]窗口尚未提供！");
    EXPECT_EQ(prompter.last().caption, "提示：");
    w->close();
}

INSTANTIATE_BOTH_KINDS(TransferRecordsTest);
// Needs its own line: a derived fixture is a separate suite for TEST_P, and the parent's
// instantiation does not run its tests.
INSTANTIATE_BOTH_KINDS(TransferRecordWindowTest);

}  // namespace
