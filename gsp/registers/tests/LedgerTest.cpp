// The equipment and instrument ledgers driven offscreen: the ledger's filter, the sub-grids that
// follow its row, the record windows' link to their piece, the start and stop texts, the record
// lists and the deletes.
#include "GSP_JLQJForm.h"
#include "GSP_SBXXForm.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "OpenedUrls.h"
#include "PdfText.h"
#include "RegisterKeys.h"
#include "db/Db.h"
#include "print/CurrentPrinter.h"
#include "print/PreviewForm.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/XlsxReader.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace gsp;
using registerkeys::shown;

// Shared ground for the ledger tests. The helpers insert pieces and records by SQL, past the
// windows and their checks, and return the new IDs, so a test can state which row a window or grid
// has to land on. Pieces are linked to their records by ID, not by code.
class LedgerTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // A date in the middle of the month keeps the start and end of a record list's default
        // period apart: 2026-06-01 and 2026-06-15.
        dm->SessionDate = QDate(2026, 6, 15);
        dm->OperatorDept = "01";
        // This name is expected in CZY of the rows saved through the windows.
        dm->OperatorName = QStringLiteral("王五");
        dm->LoginName = "admin";
        // 0101 names 01 in FL, which makes it a counter of that shop: choosing 01 has to bring its
        // pieces too, while 02 stands apart.
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T'), "
            "('0101', '一柜', '01', 1, '自营', 'T'), ('02', '二店', '*', 0, '自营', 'T')");
        // Printing goes into a file in the test's own folder, where its text can be read back.
        report::CurrentPrinter().outputFile = dir.filePath("out.pdf");
    }
    QTemporaryDir dir;
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {})
    {
        db::exec(conn(), statement, params);
    }
    void TearDown() override
    {
        // CurrentPrinter() hands out a shared object that outlives the test. Without the reset, a
        // later test would print to a path in a temporary folder that is gone.
        report::CurrentPrinter() = report::PrinterChoice();
        DataModuleTest::TearDown();
    }
    QVariant scalar(const QString& statement, const QList<QPair<QString, QVariant>>& params = {})
    {
        return db::scalar(conn(), statement, params);
    }
    // Inserts a ledger row and returns its ID. max(ID) is the new row because IDs rise with each
    // insert and nothing else writes in between.
    qint64 piece(const QString& department, const QString& code, const QString& name,
                 const QString& status = QStringLiteral("使用中"))
    {
        // BMMC is the same placeholder text for each piece, whatever its department, so a test
        // that expects 二店 proves that the name was read from the department table.
        sql("insert into GSP_SBXX (BMBM, BMMC, SBBH, SBMC, XHGG, SCCJ, PZDD, SYZT) values "
            "(:bm, '部门', :bh, :mc, 'X1', '甲厂', '库房', :zt)",
            {{"bm", department}, {"bh", code}, {"mc", name}, {"zt", status}});
        return scalar("select max(ID) from GSP_SBXX").toLongLong();
    }
    // The day argument sets JLRQ alone. Start and stop stay on 2026-06-01, so a filter by period
    // must go by the record date to give the expected rows.
    qint64 usage(qint64 pieceId, const QString& reason, const QString& day = "2026-06-01")
    {
        sql("insert into GSP_SBSYJL (SBID, JLRQ, KSSJ, TZSJ, SYYY) values (:id, :d, '2026-06-01 08:00:00', "
            "'2026-06-01 09:00:00', :r)",
            {{"id", pieceId}, {"d", QDateTime(QDate::fromString(day, Qt::ISODate), QTime(0, 0))}, {"r", reason}});
        return scalar("select max(ID) from GSP_SBSYJL").toLongLong();
    }
    qint64 repair(qint64 pieceId, const QString& reason)
    {
        sql("insert into GSP_SBJXWHJL (SBID, WXRQ, WXYY) values (:id, :d, :r)",
            {{"id", pieceId}, {"d", QDateTime(QDate(2026, 6, 2), QTime(0, 0))}, {"r", reason}});
        return scalar("select max(ID) from GSP_SBJXWHJL").toLongLong();
    }
    // Returns one column from top to bottom, so comparing it checks the order of the rows as well
    // as which ones are there.
    static QStringList column(RowSet& rows, const char* name)
    {
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, name).toString();
        return out;
    }
    // The ledger is shown but not queried; a test has to call tbHZClick() before it can expect
    // rows.
    std::unique_ptr<TFormGSP_SBXX_List> ledger()
    {
        auto l = std::make_unique<TFormGSP_SBXX_List>(nullptr, *dm);
        shown(*l);
        return l;
    }
    // Picks an entry the way a user does. Setting the index from code does not emit activated, so
    // the signal is sent by hand. The ASSERT leaves this helper alone, not the test that called
    // it.
    static void choose(QComboBox* box, const QVariant& key)
    {
        const int i = box->findData(key);
        ASSERT_GE(i, 0) << key.toString().toStdString();
        box->setCurrentIndex(i);
        Q_EMIT box->activated(i);
    }
    // Runs the record window the action opens, then closes it without a question.
    void inRecordWindow(QAction* action, const std::function<void(TLedgerRecordForm&)>& act)
    {
        bool opened = false;
        // Set before the action is triggered, since trigger() blocks while the window is open.
        // Capturing by reference works because the window is closed before this function returns.
        testkit::onNextModal([&](QWidget* m) {
            opened = true;
            auto* w = qobject_cast<TLedgerRecordForm*>(m);
            ASSERT_NE(w, nullptr);
            act(*w);
            // A window still in editing state gets its Yes ready before reject(), so closing
            // cannot stall on a question.
            if (w->editing())
                prompter.answerYes();
            w->reject();
        });
        action->trigger();
        // If the action opened nothing, the checks passed in act would be skipped unnoticed.
        EXPECT_TRUE(opened);
    }
};

TEST_P(LedgerTest, TheLedgerListsByItsFiltersOnlyAtSummary)
{
    testkit::ChildTabs tabs(*dm);
    // The codes and texts overlap on purpose: 12 sits at different places in A120 and B312, 湿
    // occurs in three names, and the last piece has a % in its code and a status that merely
    // begins with 使用中.
    piece("01", "A120", QStringLiteral("冰箱"));
    piece("0101", "B312", QStringLiteral("温湿度计"), QStringLiteral("未使用"));
    piece("02", "C999", QStringLiteral("空调"), QStringLiteral("不需用"));
    piece("01", "D1", QStringLiteral("除湿机"));
    piece("01", "E%", QStringLiteral("加湿器"), QStringLiteral("使用中(备用)"));
    auto l = ledger();
    EXPECT_EQ(l->windowTitle(), QStringLiteral("设备台账"));
    EXPECT_FALSE(l->tbTJ->isVisible());
    EXPECT_EQ(l->tbEdit->text(), QStringLiteral("编辑[&E]"));
    // A ledger has no period, so its date picker is hidden; the report value for the start date is
    // missing for the same reason.
    EXPECT_FALSE(l->DateTimePicker1->isVisible());
    auto* code = l->findChild<QLineEdit*>("Edit1");
    auto* name = l->findChild<QLineEdit*>("Edit2");
    auto* status = l->findChild<QComboBox*>("ComboBox1");
    ASSERT_TRUE(code && name && status);
    EXPECT_EQ(status->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(status->count(), 4);
    EXPECT_EQ(l->rows().count(), 0) << "not queried at creation";

    // Department % stands for all departments. The rights are a ready list of quoted codes: admin
    // sees all five pieces with an empty list, while clerk sees C999 with '02' and nothing with an
    // empty one. For the typed %, a wildcard reading would return five pieces instead of E% alone.
    // The quote has to be searched for as a character and finds none.
    const struct {
        const char* name;
        const char* code;
        const char* text;
        const char* status;
        const char* department;
        const char* login;
        const char* rights;
        QStringList expected;
    } cases[] = {
        {"全部 adds nothing", "", "", "全部", "%", "admin", "", {"A120", "B312", "C999", "D1", "E%"}},
        {"a code containing 12 anywhere", "12", "", "全部", "%", "admin", "", {"A120", "B312"}},
        {"a status contained", "", "", "使用中", "%", "admin", "", {"A120", "D1", "E%"}},
        {"a name contained", "", "湿", "全部", "%", "admin", "", {"B312", "D1", "E%"}},
        {"01 brings 0101", "", "", "全部", "01", "admin", "", {"A120", "B312", "D1", "E%"}},
        {"0101 alone", "", "", "全部", "0101", "admin", "", {"B312"}},
        {"全部 for an operator of one department", "", "", "全部", "%", "clerk", "'02'", {"C999"}},
        {"全部 for an operator without departments", "", "", "全部", "%", "clerk", "", {}},
        {"a typed % stands for itself", "%", "", "全部", "%", "admin", "", {"E%"}},
        {"a quote is text", "'", "", "全部", "%", "admin", "", {}},
    };
    for (const auto& c : cases) {
        dm->LoginName = c.login;
        dm->DeptRights = c.rights;
        code->setText(QString::fromUtf8(c.code));
        name->setText(QString::fromUtf8(c.text));
        status->setCurrentIndex(status->findText(QString::fromUtf8(c.status)));
        l->DBLookupComboboxEh_BM->setCurrentIndex(l->DBLookupComboboxEh_BM->findData(QString::fromUtf8(c.department)));
        // A code missing from the box gives index -1, and the case would then run without the
        // department it is meant to test.
        ASSERT_GE(l->DBLookupComboboxEh_BM->currentIndex(), 0) << c.name;
        l->tbHZClick();
        EXPECT_EQ(column(l->rows(), "SBBH"), c.expected) << c.name;
    }
    // A changed filter waits for 汇总.
    dm->LoginName = "admin";
    code->setText("C9");
    // The last case found nothing, so the count stays 0 until the next query; C999 would appear
    // here if typing alone ran the filter.
    EXPECT_EQ(l->rows().count(), 0);
    l->tbHZClick();
    EXPECT_EQ(column(l->rows(), "SBBH"), QStringList{"C999"});
    // The report shows the text the user sees in the department box, not the code behind it.
    EXPECT_EQ(l->reportValue("部门").value_or(QVariant()).toString(), l->DBLookupComboboxEh_BM->currentText());
    EXPECT_FALSE(l->reportValue("起始日期").has_value());
}

TEST_P(LedgerTest, TheSubGridsFollowTheLedgersRowAndEditStepsThroughThatPiecesRecordsOnly)
{
    testkit::ChildTabs tabs(*dm);
    const qint64 fridge = piece("01", "A1", QStringLiteral("冰箱"));
    const qint64 meter = piece("01", "A2", QStringLiteral("温湿度计"));
    // Records of the two pieces are inserted in turn: f1, one of the meter, f2, m2. Stepping back
    // from f2 by ID alone would therefore land on the meter's record, not on f1.
    const qint64 f1 = usage(fridge, QStringLiteral("冷藏一"));
    usage(meter, QStringLiteral("测温一"));
    const qint64 f2 = usage(fridge, QStringLiteral("冷藏二"));
    const qint64 m2 = usage(meter, QStringLiteral("测温二"));
    repair(fridge, QStringLiteral("换压缩机"));
    repair(meter, QStringLiteral("校准"));
    const qint64 mr2 = repair(meter, QStringLiteral("换电池"));

    auto l = ledger();
    ASSERT_EQ(l->recordKinds(), 2);
    auto& uses = l->records(0);
    auto& repairs = l->records(1);
    EXPECT_EQ(l->PageControl1->tabText(0), QStringLiteral("设备使用记录"));
    EXPECT_EQ(l->PageControl1->tabText(1), QStringLiteral("设备检修维护记录"));
    EXPECT_EQ(l->PageControl1->tabPosition(), QTabWidget::South);
    // A sub-grid has no rows of its own accord; it needs a current row in the ledger, and the
    // ledger is still empty.
    EXPECT_EQ(uses.rows().count(), 0);
    EXPECT_EQ(repairs.rows().count(), 0);
    // Nothing to add to before the first 汇总: no window opens.
    uses.add->trigger();
    // No modal handler is set, so both actions have to return without a window.
    uses.edit->trigger();

    l->tbHZClick();
    ASSERT_EQ(l->rows().count(), 2);
    EXPECT_EQ(column(uses.rows(), "SYYY"), (QStringList{QStringLiteral("冷藏一"), QStringLiteral("冷藏二")}));
    // After loading, the last row is current, which is the newest record: row 1 of two.
    EXPECT_EQ(uses.currentRow(), 1);
    EXPECT_EQ(column(repairs.rows(), "WXYY"), QStringList{QStringLiteral("换压缩机")});

    // Moving the ledger's row is enough to reload both sub-grids; no further query is started.
    l->setCurrentRow(1);
    EXPECT_EQ(column(uses.rows(), "SYYY"), (QStringList{QStringLiteral("测温一"), QStringLiteral("测温二")}));
    EXPECT_EQ(uses.rows().value(uses.currentRow(), "ID").toLongLong(), m2);
    EXPECT_EQ(column(repairs.rows(), "WXYY"), (QStringList{QStringLiteral("校准"), QStringLiteral("换电池")}));
    EXPECT_EQ(repairs.rows().value(repairs.currentRow(), "ID").toLongLong(), mr2);

    // Back on the fridge: 编辑 opens its newest record and steps only through its two.
    l->setCurrentRow(0);
    inRecordWindow(uses.edit, [&](TLedgerRecordForm& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("设备使用记录－编辑"));
        // The window opens on f2, the last of the fridge's two records, so Next is off. One step
        // back gives f1, past the meter's record between them, and there Prior is off as well.
        EXPECT_EQ(w.record().id(), f2);
        EXPECT_FALSE(w.btNext->isEnabled());
        w.btPrior->click();
        EXPECT_EQ(w.record().id(), f1);
        EXPECT_FALSE(w.btPrior->isEnabled());
        EXPECT_EQ(w.PieceFields.first()->text(), QStringLiteral("冰箱"));
    });
    // Afterwards the record it was opened on is current again.
    EXPECT_EQ(uses.rows().value(uses.currentRow(), "ID").toLongLong(), f2);

    // A title click sorts the sub-grid's rows alone.
    uses.grid->sortByColumn(uses.grid->columnOf("SYYY"));
    // Ascending order is the order the rows already had, 冷藏一 then 冷藏二, so one sort would prove
    // nothing. The second call on the same column reverses it.
    uses.grid->sortByColumn(uses.grid->columnOf("SYYY"));
    EXPECT_EQ(column(uses.rows(), "SYYY"), (QStringList{QStringLiteral("冷藏二"), QStringLiteral("冷藏一")}));
    EXPECT_EQ(column(l->rows(), "SBBH"), (QStringList{"A1", "A2"}));

    // A 汇总 that finds nothing leaves the sub-grids empty.
    l->findChild<QLineEdit*>("Edit1")->setText("ZZ");
    // No code contains ZZ. The sub-grids must not go on showing the fridge's records when the
    // ledger has no row for them.
    l->tbHZClick();
    EXPECT_EQ(uses.rows().count(), 0);
    EXPECT_EQ(repairs.rows().count(), 0);
}

TEST_P(LedgerTest, AddFromTheSubGridKeepsStartAndStopAsTextAndLandsOnTheNewRecord)
{
    testkit::ChildTabs tabs(*dm);
    piece("01", "A1", QStringLiteral("冰箱"));
    // The meter is in department 02 while the operator belongs to 01, so the new record's
    // department shows whether it came from the ledger's row or from the operator.
    const qint64 meter = piece("02", "B1", QStringLiteral("温湿度计"));
    usage(meter, QStringLiteral("测温一"));
    // One keeper in each department: with Limit_YG on, the operator box is expected to offer 甲管 of
    // 02 and leave out 乙管 of 01.
    sql("insert into BM_YG (BM, MC, BMBM, GW, QY_FLAG) values ('E1', '甲管', '02', '库管岗', 'T'), "
        "('E2', '乙管', '01', '库管岗', 'T')");
    dm->Settings.Limit_YG = true;
    auto l = ledger();
    l->tbHZClick();
    // The fridge A1 is row 0, the meter row 1.
    l->setCurrentRow(1);
    auto& uses = l->records(0);
    // Start and stop are stored as text. A time of 00:00 is left off, so midnight on 15 June
    // becomes "2026-06-15", while 08:05 gives "2026-06-15 08:05:00".
    const struct {
        QTime start, stop;
        const char* startText;
        const char* stopText;
    } cases[] = {
        {QTime(8, 5), QTime(9, 30), "2026-06-15 08:05:00", "2026-06-15 09:30:00"},
        {QTime(0, 0), QTime(7, 0), "2026-06-15", "2026-06-15 07:00:00"},
        // A stop before its start is taken as entered.
        {QTime(10, 0), QTime(9, 0), "2026-06-15 10:00:00", "2026-06-15 09:00:00"},
    };
    // The records pile up on the same meter: it starts with one and has four after the third case.
    // That is why the new row is looked for at count() - 1 and not at a fixed place.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startText);
        prompter.clear();
        inRecordWindow(uses.add, [&](TLedgerRecordForm& w) {
            EXPECT_EQ(w.windowTitle(), QStringLiteral("设备使用记录－新增"));
            EXPECT_EQ(w.DepartmentBox->currentData().toString(), "02");
            EXPECT_EQ(w.DepartmentName->text(), QStringLiteral("二店"));
            EXPECT_EQ(w.chosenPiece(), meter);
            EXPECT_EQ(w.PieceFields[0]->text(), QStringLiteral("温湿度计"));
            EXPECT_EQ(w.PieceFields[3]->text(), QStringLiteral("库房"));
            auto* operatorBox = qobject_cast<QComboBox*>(w.control("CZR"));
            EXPECT_GE(operatorBox->findText(QStringLiteral("甲管")), 0);
            EXPECT_LT(operatorBox->findText(QStringLiteral("乙管")), 0);
            EXPECT_EQ(w.timePicker("KSSJ")->displayFormat(), "HH:mm");
            // Date and time have separate pickers, and the stored text is put together from both,
            // so both are set.
            for (const char* column : {"KSSJ", "TZSJ"})
                w.picker(column)->setDate(QDate(2026, 6, 15));
            w.timePicker("KSSJ")->setTime(c.start);
            w.timePicker("TZSJ")->setTime(c.stop);
            w.btSave->click();
            EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
        });
        // The ID is read from the row the sub-grid stands on after the window has closed, so the
        // database checks below also prove that this row is the new record.
        const QString id = uses.rows().value(uses.currentRow(), "ID").toString();
        EXPECT_EQ(uses.currentRow(), uses.rows().count() - 1);
        EXPECT_EQ(scalar("select KSSJ from GSP_SBSYJL where ID=:id", {{"id", id}}).toString(), c.startText);
        EXPECT_EQ(scalar("select TZSJ from GSP_SBSYJL where ID=:id", {{"id", id}}).toString(), c.stopText);
        // The link holds the piece's ID, not its code.
        EXPECT_EQ(scalar("select SBID from GSP_SBSYJL where ID=:id", {{"id", id}}).toLongLong(), meter);
        EXPECT_EQ(scalar("select CZY from GSP_SBSYJL where ID=:id", {{"id", id}}).toString(), QStringLiteral("王五"));
        // Read back by the same rule.
        inRecordWindow(uses.edit, [&](TLedgerRecordForm& w) {
            EXPECT_EQ(w.record().id(), id.toLongLong());
            // For the midnight case the text has no time, and reading it back has to give 00:00
            // again.
            EXPECT_EQ(w.timePicker("KSSJ")->time(), c.start);
            EXPECT_EQ(w.timePicker("TZSJ")->time(), c.stop);
            EXPECT_EQ(w.picker("KSSJ")->date(), QDate(2026, 6, 15));
            // Filling the pickers from the stored text must not count as a change by the user.
            EXPECT_FALSE(w.editing());
        });
    }
}

TEST_P(LedgerTest, ARecordLinksThePieceChosenByItsIdAndADepartmentChangeClearsIt)
{
    testkit::ChildTabs tabs(*dm);
    // Three pieces share the code S1, two of them in the same department, so a link made by code
    // could reach the wrong one; the ID tells them apart.
    const qint64 first = piece("01", "S1", QStringLiteral("冷柜甲"));
    const qint64 second = piece("01", "S1", QStringLiteral("冷柜乙"));
    piece("02", "S1", QStringLiteral("冷柜丙"));
    // Opened without a row source and without a sub-grid behind it, the window starts a new record
    // in the operator's department and has no piece to preset.
    TFormGSP_SBJXWHJL_Add w(nullptr, *dm, nullptr, QString());
    shown(w);
    EXPECT_EQ(w.DepartmentBox->currentData().toString(), "01");
    // 0 means that no piece is chosen. The two pieces of 01 are offered, but neither is picked for
    // the user.
    EXPECT_EQ(w.chosenPiece(), 0);
    EXPECT_EQ(w.PieceBox->count(), 2);
    prompter.clear();
    w.btSave->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先选择[设备]！")});
    // The refused save also puts the focus where the missing choice has to be made.
    EXPECT_EQ(w.focusWidget(), w.PieceBox);

    // The second piece is chosen because a search by department and code could stop at the first
    // and still look right.
    choose(w.PieceBox, second);
    EXPECT_EQ(w.PieceFields[0]->text(), QStringLiteral("冷柜乙"));
    choose(w.DepartmentBox, "02");
    EXPECT_EQ(w.chosenPiece(), 0) << "another department's piece is never linked by the cursor";
    EXPECT_EQ(w.PieceFields[0]->text(), QString());
    // The box now holds the single piece of 02, yet it is not chosen: even one candidate has to be
    // picked by the user.
    EXPECT_EQ(w.PieceBox->count(), 1);
    choose(w.DepartmentBox, "01");
    choose(w.PieceBox, second);
    prompter.clear();
    w.btSave->click();
    ASSERT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    // The table holds this one record, so no condition is needed.
    EXPECT_EQ(scalar("select SBID from GSP_SBJXWHJL").toLongLong(), second);
    EXPECT_NE(second, first);
    w.reject();

    // Its piece deleted by another user: neither box has a value, the save stops at 部门.
    const qint64 record = scalar("select ID from GSP_SBJXWHJL").toLongLong();
    sql("delete from GSP_SBXX where ID=:id", {{"id", second}});
    // A row source with a single fixed row, just enough for a window to open a stored record. It
    // reads the record table directly, without a join to the piece, so the record can be reached
    // although its piece has been deleted. With one row there is no position to move, so
    // setCurrentRow() does nothing.
    struct One : RegisterRows {
        RowSet rows_;
        explicit One(db::Connection& c, qint64 id) : rows_(c)
        {
            rows_.Open("select ID from GSP_SBJXWHJL where ID=:id", {{"id", id}});
        }
        int currentRow() const override { return 0; }
        RowSet& rows() override { return rows_; }
        void setCurrentRow(int) override {}
    } one(conn(), record);
    TFormGSP_SBJXWHJL_Add again(nullptr, *dm, &one, QString());
    shown(again);
    EXPECT_EQ(again.record().id(), record);
    // A record stores the piece's ID, and the department is found through the piece. With the
    // piece gone the box stays empty; it does not fall back to the operator's 01 as a new record
    // would.
    EXPECT_EQ(again.DepartmentBox->currentIndex(), -1);
    EXPECT_EQ(again.chosenPiece(), 0);
    prompter.clear();
    again.btSave->click();
    // Department and piece are both missing here, and the message names the department, so that
    // check comes first.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先选择[部门]！")});
    EXPECT_EQ(again.focusWidget(), again.DepartmentBox);
    again.reject();
}

TEST_P(LedgerTest, APieceWithRecordsStaysAndAFailedRecordDeleteKeepsTheRow)
{
    testkit::ChildTabs tabs(*dm);
    const qint64 used = piece("01", "A1", QStringLiteral("冰箱"));
    const qint64 unused = piece("01", "A2", QStringLiteral("空调"));
    const qint64 record = usage(used, QStringLiteral("冷藏"));
    usage(used, QStringLiteral("冷藏二"));
    auto l = ledger();
    l->tbHZClick();
    prompter.clear();
    prompter.answerYes();
    l->tbDeleteClick();
    // The question comes before the check for records: the user confirms, and then the refusal
    // follows.
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("您确信要删除当前行吗?"),
                                             QStringLiteral("该设备已有使用或检修记录，不能删除！")}));
    EXPECT_EQ(l->rows().count(), 2);
    EXPECT_EQ(scalar("select count(*) from GSP_SBXX where ID=:id", {{"id", used}}).toInt(), 1);
    // The air conditioner has no records, so the same Yes deletes it without a second message.
    l->setCurrentRow(1);
    prompter.answerYes();
    l->tbDeleteClick();
    EXPECT_EQ(column(l->rows(), "SBBH"), QStringList{"A1"});
    EXPECT_EQ(scalar("select count(*) from GSP_SBXX where ID=:id", {{"id", unused}}).toInt(), 0);

    auto& uses = l->records(0);
    // With A2 gone the ledger stands on the fridge again, and the sub-grid has followed it to the
    // two records there.
    ASSERT_EQ(uses.rows().count(), 2);
    // A No keeps the record; a failing delete keeps it with the reason.
    uses.setCurrentRow(0);
    prompter.clear();
    // No answer was prepared, and the question counts as refused.
    uses.remove->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要删除当前行吗?")});
    EXPECT_EQ(uses.rows().count(), 2);
    // Renaming the table makes the delete fail in the database itself. The name is put back
    // straight after the attempt, before any check, so that the last part of the test finds the
    // table again.
    sql("alter table GSP_SBSYJL rename to GSP_SBSYJL_AWAY");
    prompter.clear();
    prompter.answerYes();
    uses.remove->trigger();
    sql("alter table GSP_SBSYJL_AWAY rename to GSP_SBSYJL");
    ASSERT_EQ(prompter.count(), 2);
    // Just the beginning is compared, because the reason behind it is the database's own text.
    EXPECT_TRUE(prompter.texts()[1].startsWith(QStringLiteral("删除失败！"))) << prompter.texts()[1].toStdString();
    EXPECT_EQ(uses.rows().count(), 2);
    prompter.clear();
    prompter.answerYes();
    uses.remove->trigger();
    // The first row was current, so 冷藏 goes and 冷藏二 stays; the earlier failure did not spoil a
    // later delete.
    EXPECT_EQ(column(uses.rows(), "SYYY"), QStringList{QStringLiteral("冷藏二")});
    EXPECT_EQ(scalar("select count(*) from GSP_SBSYJL where ID=:id", {{"id", record}}).toInt(), 0);
}

TEST_P(LedgerTest, ARecordListJoinsThePieceAndFiltersOnTheEquipmentsDepartment)
{
    testkit::ChildTabs tabs(*dm);
    const qint64 fridge = piece("0101", "A12", QStringLiteral("冰箱"));
    const qint64 air = piece("02", "B1", QStringLiteral("空调"));
    const qint64 gone = piece("01", "C1", QStringLiteral("旧柜"));
    usage(fridge, QStringLiteral("冷藏"), "2026-06-03");
    // The dates sit on the borders of the default period: 2026-06-15 is its last day and has to be
    // listed, 2026-05-31 is the day before it begins and must not be.
    usage(air, QStringLiteral("制冷"), "2026-06-15");
    usage(air, QStringLiteral("上月"), "2026-05-31");
    usage(gone, QStringLiteral("已删"), "2026-06-04");
    // This piece is deleted after its record was made. The record lies within the period but
    // appears in no case below, since a row without its piece is left out.
    sql("delete from GSP_SBXX where ID=:id", {{"id", gone}});
    TFormGSP_SBSYJL_List list(nullptr, *dm);
    shown(list);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("设备使用记录"));
    EXPECT_EQ(list.DateTimePicker1->date(), QDate(2026, 6, 1));
    EXPECT_EQ(list.DateTimePicker2->date(), QDate(2026, 6, 15));
    EXPECT_EQ(list.lbDate->text(), QStringLiteral("记录日期："));
    EXPECT_EQ(list.lbDepartment->text(), QStringLiteral("部    门："));
    EXPECT_FALSE(list.tbTJ->isVisible());
    // The record table has no department, code or name of its own; these filters work on the
    // joined piece. 01 finds the fridge, whose department is 0101, and 12 finds it through its
    // code A12.
    const struct {
        const char* department;
        const char* code;
        const char* name;
        QStringList expected;
    } cases[] = {
        {"%", "", "", {QStringLiteral("冷藏"), QStringLiteral("制冷")}},
        {"01", "", "", {QStringLiteral("冷藏")}},
        {"02", "", "", {QStringLiteral("制冷")}},
        {"%", "12", "", {QStringLiteral("冷藏")}},
        {"%", "", "空", {QStringLiteral("制冷")}},
    };
    for (const auto& c : cases) {
        list.DBLookupComboboxEh_BM->setCurrentIndex(list.DBLookupComboboxEh_BM->findData(QString::fromUtf8(c.department)));
        list.findChild<QLineEdit*>("Edit1")->setText(QString::fromUtf8(c.code));
        list.findChild<QLineEdit*>("Edit2")->setText(QString::fromUtf8(c.name));
        list.tbHZClick();
        EXPECT_EQ(column(list.rows(), "SYYY"), c.expected) << c.department << c.code << c.name;
    }
    // The last case left 空 in the name box, which would hide the fridge.
    list.findChild<QLineEdit*>("Edit1")->clear();
    list.findChild<QLineEdit*>("Edit2")->clear();
    list.DBLookupComboboxEh_BM->setCurrentIndex(list.DBLookupComboboxEh_BM->findData(QStringLiteral("%")));
    list.tbHZClick();
    ASSERT_EQ(list.rows().count(), 2);
    EXPECT_EQ(list.rows().value(0, "SBBH").toString(), "A12");
    EXPECT_EQ(list.rows().value(0, "SBMC").toString(), QStringLiteral("冰箱"));
    EXPECT_EQ(list.rows().value(0, "PZDD").toString(), QStringLiteral("库房"));
    EXPECT_EQ(list.DBGridEh1->columns()[0].title, QStringLiteral("记录日期"));
    EXPECT_TRUE(list.DBGridEh1->columns()[0].visible);
    // The name is put in upper case before comparing, so the letter case in which a column is
    // reported does not matter.
    EXPECT_EQ(list.DBGridEh1->columns()[0].field.toUpper(), "JLRQ");

    // 编辑 from the list: the record's piece is chosen through its department.
    list.setCurrentRow(0);
    bool opened = false;
    testkit::onNextModal([&](QWidget* m) {
        opened = true;
        auto* w = qobject_cast<TLedgerRecordForm*>(m);
        ASSERT_NE(w, nullptr);
        // The department comes from the piece, 0101, and not from the operator's 01.
        EXPECT_EQ(w->DepartmentBox->currentData().toString(), "0101");
        EXPECT_EQ(w->chosenPiece(), fridge);
        w->reject();
    });
    list.tbEditClick();
    EXPECT_TRUE(opened);
}

TEST_P(LedgerTest, AnInstrumentKeepsItsCalibrationsBesideIt)
{
    testkit::ChildTabs tabs(*dm);
    sql("insert into GSP_JLQJ (BMBM, BMMC, QJBH, QJMC, XHGG, SCCJ, JDZQ) values "
        "('01', '本店', 'Q1', '电子秤', 'E1', '乙厂', '一年')");
    const qint64 scale = scalar("select ID from GSP_JLQJ").toLongLong();
    TFormGSP_JLQJ_List l(nullptr, *dm);
    shown(l);
    EXPECT_EQ(l.windowTitle(), QStringLiteral("计量器具台账"));
    ASSERT_EQ(l.recordKinds(), 1);
    EXPECT_EQ(l.PageControl1->tabText(0), QStringLiteral("计量器具检定记录"));
    // Instruments have no status, so the status box of the equipment ledger is absent here, not
    // just hidden.
    EXPECT_EQ(l.findChild<QComboBox*>("ComboBox1"), nullptr);
    l.tbHZClick();
    auto& calibrations = l.records(0);
    inRecordWindow(calibrations.add, [&](TLedgerRecordForm& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("计量器具检定记录－新增"));
        EXPECT_EQ(w.chosenPiece(), scale);
        EXPECT_EQ(w.PieceFields[0]->text(), QStringLiteral("电子秤"));
        // The number is typed into the control rather than set in the record, so the way from the
        // box to the stored row is covered as well.
        registerkeys::typeInto(w.control("YSJLH"), "R-7");
        prompter.clear();
        w.btSave->click();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    });
    ASSERT_EQ(calibrations.rows().count(), 1);
    EXPECT_EQ(calibrations.rows().value(0, "YSJLH").toString(), "R-7");
    // The calibration table keeps the link in QJID, where the equipment records use SBID.
    EXPECT_EQ(scalar("select QJID from GSP_JLQJJDJL").toLongLong(), scale);
    prompter.clear();
    prompter.answerYes();
    l.tbDeleteClick();
    // Text 0 is the question and text 1 the refusal. value(1) gives an empty string if the second
    // never came, so the check fails instead of reading past the end.
    EXPECT_EQ(prompter.texts().value(1), QStringLiteral("该计量器具已有检定记录，不能删除！"));
    // Nothing falls due: the instrument row is as it was entered.
    EXPECT_EQ(scalar("select JDZQ from GSP_JLQJ").toString(), QStringLiteral("一年"));
}

TEST_P(LedgerTest, APieceStartsInTheOperatorsDepartmentAndIsCheckedInOrder)
{
    // Both ledgers go through the same steps and differ in the data here. The checks stand in the
    // order in which the save has to report them; an empty status means that the piece has no
    // status box to test.
    const struct {
        const RegisterDescription* d;
        const char* caption;
        QList<QPair<QString, QString>> checks;  // column, message; each then mended
        QString status;
    } pieces[] = {
        {&EquipmentRegister(), "设备信息－新增",
         {{"SBBH", "请先填写[设备编号]！"}, {"SBMC", "请先填写[设备名称]！"}}, QStringLiteral("使用中")},
        {&InstrumentRegister(), "计量器具－新增",
         {{"QJBH", "请先填写[器具编号]！"}, {"QJMC", "请先填写[器具名称]！"}}, QString()},
    };
    for (const auto& p : pieces) {
        SCOPED_TRACE(p.caption);
        // makeEdit() returns a plain pointer, and the unique_ptr takes the window over, so it is
        // deleted at the end of each round.
        std::unique_ptr<TRegisterEditForm> w(p.d->makeEdit(nullptr, *dm, nullptr));
        shown(*w);
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(p.caption));
        EXPECT_EQ(w->DBLookupComboboxEh_BM->currentData().toString(), "01");
        if (!p.status.isEmpty()) {
            auto* status = qobject_cast<QComboBox*>(w->control("SYZT"));
            EXPECT_EQ(status->currentText(), p.status);
            EXPECT_FALSE(status->isEditable());
            // The ledger's filter has four entries because it adds 全部 to these three; a piece
            // itself must have a real status.
            EXPECT_EQ(status->count(), 3);
        }
        // Each save reports one missing field and puts the focus there. Filling it, SBBH with
        // "SBBH-1" for example, lets the next save reach the next check, so the messages prove the
        // order.
        for (const auto& [column, message] : p.checks) {
            prompter.clear();
            w->btSave->click();
            EXPECT_EQ(prompter.texts(), QStringList{message});
            EXPECT_EQ(w->focusWidget(), w->control(column));
            registerkeys::typeInto(w->control(column), column + "-1");
        }
        prompter.clear();
        w->btSave->click();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
        // The table name comes from the register's description. Each of the two tables holds one
        // row at this point, so no condition is needed.
        EXPECT_EQ(scalar("select CZY from " + p.d->table.text()).toString(), QStringLiteral("王五"));
        EXPECT_EQ(scalar("select BMMC from " + p.d->table.text()).toString(), QStringLiteral("本店"));
        w->reject();
    }
}

TEST_P(LedgerTest, TheLedgerExportsAndPrintsItsOwnRowsWithoutTheRecordsOrAPeriod)
{
    testkit::ChildTabs tabs(*dm);
    const qint64 fridge = piece("01", "A1", QStringLiteral("冰箱"));
    usage(fridge, QStringLiteral("冷藏"));
    auto l = ledger();
    l->tbHZClick();
    const QString file = dir.filePath("ledger.xlsx");
    testkit::OpenedUrls opened({"file"});
    // Prepared before the export starts, because the file dialog blocks until it is accepted.
    testkit::onNextModal([&](QWidget* d) { testkit::acceptFile(qobject_cast<QFileDialog*>(d), file); });
    l->tbDCClick();
    XlsxWorkbook book;
    QString error;
    ASSERT_TRUE(book.Open(file, error)) << error.toStdString();
    XlsxTable sheet;
    ASSERT_TRUE(book.ReadSheet(book.SheetNames().value(0), sheet, error)) << error.toStdString();
    // The sheet is flattened into one list, as the test asks which texts are present and not where
    // they stand.
    QStringList cells;
    for (const auto& row : sheet.Rows)
        for (const QVariant& v : row)
            cells << v.toString();
    for (const char* t : {"设备编号", "设备名称", "使用状态", "A1", "冰箱"})
        EXPECT_TRUE(cells.contains(QString::fromUtf8(t))) << t << " in " << cells.join(',').toStdString();
    // contains() on a string list compares whole cells, so "ID" fails the test only as a cell of
    // its own, not as part of a longer text.
    for (const char* t : {"ID", "使用原因", "冷藏"})
        EXPECT_FALSE(cells.contains(QString::fromUtf8(t))) << t;

    // Whatever text is read below must come from this print, not from a file left by an earlier
    // one.
    QFile::remove(dir.filePath("out.pdf"));
    testkit::onNextModal([](QWidget* m) {
        auto* preview = qobject_cast<report::TFormReportPreview*>(m);
        ASSERT_NE(preview, nullptr);
        preview->Print(false);
        preview->reject();
    });
    l->tbPrintClick();
    // The pages are joined into one text, so it does not matter on which page a word was printed.
    const QString plain = testkit::PdfPageTexts(dir.filePath("out.pdf")).join("\f");
    EXPECT_TRUE(plain.contains(QStringLiteral("冰箱"))) << plain.toStdString();
    // A ledger has no period, so its report must not carry the line for one. The usage record 冷藏
    // was on screen below the ledger when it was printed, yet stays out as it did in the export.
    EXPECT_FALSE(plain.contains(QStringLiteral("日期范围"))) << plain.toStdString();
    EXPECT_FALSE(plain.contains(QStringLiteral("冷藏"))) << plain.toStdString();
}

// Instantiates the tests above for both kinds; a TEST_P body does not run without this.
INSTANTIATE_BOTH_KINDS(LedgerTest);

}  // namespace
