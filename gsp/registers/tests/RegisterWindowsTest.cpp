// The register windows driven offscreen on the destruction register: the edit window's defaults,
// checks, lookup, steps and saves; the list's buttons, print and export.
#include "GSP_BFYPXHBForm.h"
#include "GspRegisterWindows.h"
#include "RecordView.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "RegisterKeys.h"
#include "RegisteredWindows.h"
#include "FakePickers.h"
#include "Modal.h"
#include "OpenedUrls.h"
#include "PdfText.h"
#include "db/Db.h"
#include "lists/QueryConditionsForm.h"
#include "print/CurrentPrinter.h"
#include "print/PreviewForm.h"
#include "print/TablePrint.h"
#include "print/TemplateStore.h"
#include "ui/DataGrid.h"
#include "ui/GridSetup.h"
#include "ui/WindowRegistry.h"
#include "ui/XlsxReader.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace gsp;
using registerkeys::shown;
using registerkeys::typeInto;

// Drives the destruction register's edit and list windows, and the frame's general ones, on a real
// database while scripts answer the message boxes and dialogs. prepare() sets the session's date
// and operator, two departments and three medicines, and sends printed output to a PDF in dir;
// row() adds records and stored() counts them. An answer or a dialog's script has to be queued
// before the call that opens the box, because that call comes back only once the box is closed.
// Tests clear the prompter before a step whose messages they count. INSTANTIATE_BOTH_KINDS repeats
// the tests for the database kinds.
class RegisterWindowsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 6, 1);
        dm->OperatorDept = "01";
        dm->OperatorName = QStringLiteral("管理员");
        // 01 is the operator's own department and 0101 lies under it. Code 09 is left out on
        // purpose: tests use it as a department the box does not list.
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T'), ('0101', '一部', '01', 1, '自营', 'T')");
        // Y001 and Y002 share the start AMXL and the name 阿莫西林, so either text finds two
        // medicines, while BLF finds Y003 alone. The lookup test depends on this overlap.
        sql("insert into BM_YP (BM, MC, QY_FLAG, LB, TM, JP, GG, JXMC, SCCJ, TYMC, JLDW) values "
            "('Y001', '阿莫西林胶囊', 'T', '01', '6901', 'AMXLJN', '0.25g', '胶囊', '甲厂', '阿莫西林', '盒'), "
            "('Y002', '阿莫西林片', 'T', '01', '6903', 'AMXLP', '0.5g', '片剂', '乙厂', '阿莫西林', '盒'), "
            "('Y003', '布洛芬', 'T', '01', '6902', 'BLF', '0.2g', '片剂', '丙厂', '布洛芬', '瓶')");
        // Printing writes to this file, so a test can read the pages back as text.
        report::CurrentPrinter().outputFile = dir.filePath("out.pdf");
    }
    void TearDown() override
    {
        // The printer choice is shared by the whole process and outlives the fixture. Left as it
        // is, it would point later tests at a file in a directory removed together with dir.
        report::CurrentPrinter() = report::PrinterChoice();
        DataModuleTest::TearDown();
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    // The default date is the session date, which is also the period a new list starts with, so
    // these rows are listed without touching the date boxes. The department name is 本店 whatever
    // code is passed.
    void row(const char* dept, const char* name, const char* place, const char* date = "2026-06-01 00:00:00")
    {
        db::exec(conn(),
                 "insert into GSP_BFYPXHB (BMBM, BMMC, YPBM, YPMC, XHDD, XHRQ, SL) values (:bm, '本店', 'Y001', :mc, :dd, :rq, 1)",
                 {{"bm", dept}, {"mc", QString::fromUtf8(name)}, {"dd", QString::fromUtf8(place)}, {"rq", date}});
    }
    int stored() { return db::scalar(conn(), "select count(*) from GSP_BFYPXHB").toInt(); }
    QTemporaryDir dir;
};

TEST_P(RegisterWindowsTest, ANewRowStartsWithTheOperatorsDepartmentAndTheServerDateAndAsksBeforeClosing)
{
    // With no list given, the window starts a new row and has no neighbours to step to, so both
    // step buttons are hidden.
    TFormGSP_BFYPXHB_Add w(nullptr, *dm, nullptr);
    shown(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("报废药品销毁表基本信息－新增"));
    EXPECT_TRUE(w.btPrior->isHidden());
    EXPECT_TRUE(w.btNext->isHidden());
    EXPECT_EQ(w.DBLookupComboboxEh_BM->currentData().toString(), "01");
    EXPECT_EQ(w.Edit_BMMC->text(), QStringLiteral("本店"));
    EXPECT_EQ(w.picker("YXQZ")->date(), dm->SessionDate);
    EXPECT_EQ(w.picker("XHRQ")->date(), dm->SessionDate);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();

    // Queued first, because Esc raises the question inside keyClick. No must leave the window
    // open; the Yes below lets 退出 close it, and the row is dropped unsaved.
    prompter.answerNo();
    QTest::keyClick(&w, Qt::Key_Escape);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示"));
    EXPECT_TRUE(w.isVisible());
    prompter.answerYes();
    w.btExit->click();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(stored(), 0);
}

TEST_P(RegisterWindowsTest, TheChecksRunInOrderAndPutTheFocusOnTheMissingValue)
{
    TFormGSP_BFYPXHB_Add w(nullptr, *dm, nullptr);
    shown(w);
    // A new row starts with the operator's department, so the box is emptied to make the first
    // check fail.
    w.DBLookupComboboxEh_BM->setCurrentIndex(-1);
    const struct {
        const char* message;
        QWidget* focus;
        // Puts right the one value its message asks for, so that the next save gets past this
        // check and stops at the following one.
        std::function<void()> mend;
    } steps[] = {
        {"请先选择[部门]！", w.DBLookupComboboxEh_BM,
         [&] {
             // The handler is called directly after the index is set; it carries the picked
             // department's code and name into the record.
             w.DBLookupComboboxEh_BM->setCurrentIndex(w.DBLookupComboboxEh_BM->findData("0101"));
             w.DBLookupComboboxEh_BMKeyValueChanged();
         }},
        {"请先填写[药品编码]！", w.control("YPBM"), [&] { w.record().setValue("YPBM", "Y9"); }},
        {"请先填写[药品名称]！", w.control("YPMC"), [&] { typeInto(w.control("YPMC"), QStringLiteral("自填药品")); }},
        {"[数量]不能为零！", w.control("SL"), [&] { typeInto(w.control("SL"), "2.5"); }},
    };
    for (const auto& s : steps) {
        prompter.clear();
        w.btSave->click();
        // Exactly one box: the first failed check ends the save, so later lacks go unreported. It
        // is an ASSERT because last() below needs a box to read.
        ASSERT_EQ(prompter.count(), 1) << s.message;
        EXPECT_EQ(prompter.last().text, QString::fromUtf8(s.message));
        EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
        EXPECT_EQ(w.focusWidget(), s.focus) << s.message;
        s.mend();
    }
    prompter.clear();
    // The fifth save has nothing left to complain about. The stored 一部 shows that the name
    // followed the department picked in the first step, and 2.5 that the quantity keeps its
    // fraction.
    w.btSave->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(db::scalar(conn(), "select BMMC from GSP_BFYPXHB").toString(), QStringLiteral("一部"));
    EXPECT_EQ(db::scalar(conn(), "select SL from GSP_BFYPXHB").toDouble(), 2.5);
    EXPECT_EQ(db::scalar(conn(), "select CZY from GSP_BFYPXHB").toString(), QStringLiteral("管理员"));
    // Saved, it stays open on its row, still "－新增", and closes without a question.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("报废药品销毁表基本信息－新增"));
    // The record takes over the ID of the inserted row, which it lacked as a new one.
    EXPECT_GT(w.record().id(), 0);
    prompter.clear();
    w.btExit->click();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
}

TEST_P(RegisterWindowsTest, TheMedicineIsFoundByCodeBarcodePinyinOrName)
{
    // Answers the list of matches in place of a user: runs counts how often it opened, ok says
    // whether it was confirmed, and Row is the chosen row counted from 0.
    testkit::PickerScript matches("TFormShowYP");
    // The cases share one window and build on each other: code is what the row holds after the
    // case. "zzz" and the cancelled "AMXL" expect Y002 because the fourth case left it there, so
    // the order matters.
    const struct {
        const char* typed;
        bool pick;  // several: the list answers with its second row (else cancelled)
        const char* code;
        const char* message;
        int lists;
    } cases[] = {
        {"Y003", false, "Y003", nullptr, 0},
        {"6901", false, "Y001", nullptr, 0},
        {"blf", false, "Y003", nullptr, 0},
        {"阿莫西林片", false, "Y002", nullptr, 0},
        {"zzz", false, "Y002", "无符合条件的药品！", 0},
        {"AMXL", false, "Y002", nullptr, 1},
        {"AMXL", true, "Y002", nullptr, 1},
        {"阿莫西林", true, "Y002", nullptr, 1},
    };
    TFormGSP_BFYPXHB_Add w(nullptr, *dm, nullptr);
    shown(w);
    for (const auto& c : cases) {
        prompter.clear();
        matches.runs = 0;
        matches.ok = c.pick;
        matches.result = {{"Row", 1}};
        // A marker. Taking a medicine sets the quantity to 1, so a 7 that survives proves nothing
        // was taken. In the last two cases the code is Y002 before and after, and the quantity
        // alone shows the pick.
        w.record().setValue("SL", 7);
        typeInto(w.control("YPBM"), QString::fromUtf8(c.typed));
        EXPECT_EQ(w.record().value("YPBM").toString(), c.code) << c.typed;
        EXPECT_EQ(w.edit("YPBM")->text(), c.code) << c.typed;
        EXPECT_EQ(matches.runs, c.lists) << c.typed;
        EXPECT_EQ(prompter.texts(), c.message ? QStringList{QString::fromUtf8(c.message)} : QStringList()) << c.typed;
        // Taken means found at once or picked from the list. "AMXL" cancelled has one list and no
        // pick, so 7 stays; picked, it gives 1; "zzz" ends with a message, so 7 stays as well.
        const bool taken = !c.message && (c.lists == 0 || c.pick);
        EXPECT_EQ(w.record().value("SL").toDouble(), taken ? 1 : 7) << c.typed;
    }
    // Goes from Y002 to Y001, so each compared value that differs between the two must have been
    // overwritten, both in its edit and in the record.
    typeInto(w.control("YPBM"), "Y001");
    for (const auto& [column, value] : QList<QPair<QString, QString>>{{"YPMC", "阿莫西林胶囊"}, {"YPGG", "0.25g"},
                                                                        {"JXMC", "胶囊"}, {"SCCJ", "甲厂"},
                                                                        {"TYMC", "阿莫西林"}, {"JLDW", "盒"}}) {
        EXPECT_EQ(w.edit(column)->text(), value) << column.toStdString();
        EXPECT_EQ(w.record().value(db::Name::column(conn(), "GSP_BFYPXHB", column)).toString(), value);
    }
    // The batch and the expiry are the user's.
    EXPECT_TRUE(w.edit("SCPH")->text().isEmpty());

    // The picker button matches its code exactly.
    testkit::PickerScript picker("TFormChoiceYP");
    // The picker hands its choice back through the request's codes. The row held Y001 until now,
    // so Y003 can come from the button alone.
    picker.act = [](Pickers::Request& r) { *r.codes = QStringList{"Y003"}; };
    w.btChoice->click();
    EXPECT_EQ(w.record().value("YPBM").toString(), "Y003");
    prompter.answerYes();
}

TEST_P(RegisterWindowsTest, AFailedSaveKeepsTheEntriesAndASecondSaveStoresThem)
{
    TFormGSP_BFYPXHB_Add w(nullptr, *dm, nullptr);
    shown(w);
    // The lookup fills in the name and a quantity of 1, and the department is there by default.
    // The save therefore passes the window's checks and gets as far as storing.
    typeInto(w.control("YPBM"), "Y003");
    // Too long for XHDD. The edit accepts all 300 characters and the save is what fails, which is
    // the case wanted here.
    const QString tooLong(300, u'地');
    typeInto(w.control("XHDD"), tooLong);
    typeInto(w.control("XHRY"), QStringLiteral("张三"));
    prompter.clear();
    w.btSave->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("保存失败！原因："))) << prompter.last().text.toStdString();
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(stored(), 0);
    // After a failed save the row still counts as unsaved, so closing would ask and another save
    // can follow.
    EXPECT_TRUE(w.editing());
    EXPECT_EQ(w.edit("XHDD")->text(), tooLong);
    EXPECT_EQ(w.edit("XHRY")->text(), QStringLiteral("张三"));
    EXPECT_EQ(w.edit("YPBM")->text(), "Y003");

    // Just the place is typed again. 张三 in the stored row then proves that the other entries
    // outlived the failure.
    typeInto(w.control("XHDD"), QStringLiteral("焚烧场"));
    prompter.clear();
    w.btSave->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(db::scalar(conn(), "select XHRY from GSP_BFYPXHB").toString(), QStringLiteral("张三"));
    EXPECT_FALSE(w.editing());
}

TEST_P(RegisterWindowsTest, StepsDropEditsWithoutAQuestionAndTheListReturnsToTheEditedRow)
{
    row("01", "甲", "一号");
    row("01", "乙", "二号");
    row("01", "丙", "三号");
    testkit::ChildTabs tabs(*dm);
    auto* list = new TFormGSP_BFYPXHB_List(nullptr, *dm);
    list->tbHZClick();
    ASSERT_EQ(list->rows().count(), 3);
    // Rows count from 0, so editing starts on 乙, with a neighbour on either side; that is why both
    // step buttons are enabled at first.
    list->setCurrentRow(1);
    QStringList seen;
    bool priorOnFirst = true, nextOnLast = true;
    // The script is queued now and runs inside tbEditClick() below. What is needed after the
    // window has closed goes into the captured variables.
    testkit::onNextModal([&](QWidget* m) {
        auto* w = qobject_cast<TFormGSP_BFYPXHB_Add*>(m);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("报废药品销毁表基本信息－编辑"));
        EXPECT_TRUE(w->btPrior->isEnabled());
        EXPECT_TRUE(w->btNext->isEnabled());
        typeInto(w->control("XHDD"), QStringLiteral("改过"));
        // Leaves the row with 改过 typed but not saved. The step loads 甲 and asks nothing; the empty
        // prompter further down confirms it.
        w->btPriorClick();
        seen << w->edit("XHDD")->text();
        priorOnFirst = w->btPrior->isEnabled();
        // From row 0 two steps lead over row 1 to row 2, the last one. The list's current row
        // moves along with the window, which is why it is 2 here.
        w->btNextClick();
        w->btNextClick();
        seen << w->edit("XHDD")->text();
        nextOnLast = w->btNext->isEnabled();
        EXPECT_EQ(list->currentRow(), 2);
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
        // A loaded row counts as edited: closing asks.
        prompter.answerYes();
        w->btExit->click();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("数据还没有保存，您确信要退出吗？")});
    });
    list->tbEditClick();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("一号"), QStringLiteral("三号")}));
    EXPECT_FALSE(priorOnFirst);
    EXPECT_FALSE(nextOnLast);
    // The steps had taken the list to row 2. Once the window closes it goes back to row 1, where
    // editing began.
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_BFYPXHB where XHDD=:d", {{"d", QStringLiteral("改过")}}).toInt(), 0);
    list->close();
}

TEST_P(RegisterWindowsTest, ADeleteTheDatabaseRefusesKeepsTheRowAndSaysWhy)
{
    row("01", "甲", "一号");
    // SQLite can refuse inside the trigger itself, whereas PostgreSQL needs a trigger function
    // that raises the exception. Both put the same words in the error, so one check below serves
    // both.
    if (GetParam() == db::Kind::SQLite) {
        sql("create trigger keep_destructions before delete on GSP_BFYPXHB begin select raise(abort, 'kept by rule'); end");
    } else {
        sql("create function keep_destructions() returns trigger language plpgsql as "
            "$$ begin raise exception 'kept by rule'; end $$");
        sql("create trigger keep_destructions before delete on GSP_BFYPXHB for each row execute function keep_destructions()");
    }
    testkit::ChildTabs tabs(*dm);
    auto* list = new TFormGSP_BFYPXHB_List(nullptr, *dm);
    list->tbHZClick();
    ASSERT_EQ(list->rows().count(), 1);
    prompter.answerYes();
    list->tbDeleteClick();
    // Two boxes: the question answered with Yes, then the failure with the database's own reason.
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("删除失败！原因："))) << prompter.last().text.toStdString();
    EXPECT_TRUE(prompter.last().text.contains("kept by rule")) << prompter.last().text.toStdString();
    // The row leaves the list only after the database has deleted it, so a refused delete must not
    // shorten the list.
    EXPECT_EQ(list->rows().count(), 1);
    EXPECT_EQ(stored(), 1);
    list->close();
}

TEST_P(RegisterWindowsTest, ARowOfADepartmentTheBoxDoesNotListKeepsItsStoredName)
{
    const struct {
        const char* dept;
        const char* stored;
        const char* shown;
    } cases[] = {
        {"0101", "旧名", "一部"},  // listed: the department's current plain name
        {"09", "撤销的部门", "撤销的部门"},
    };
    for (const auto& c : cases) {
        // Leaves one row per round, so the freshly queried list stands on the row under test.
        sql("delete from GSP_BFYPXHB");
        db::exec(conn(), "insert into GSP_BFYPXHB (BMBM, BMMC, YPBM, YPMC, XHRQ, SL) values (:bm, :mc, 'Y001', '甲', :rq, 1)",
                 {{"bm", c.dept}, {"mc", QString::fromUtf8(c.stored)}, {"rq", "2026-06-01 00:00:00"}});
        testkit::ChildTabs tabs(*dm);
        auto* list = new TFormGSP_BFYPXHB_List(nullptr, *dm);
        list->tbHZClick();
        ASSERT_EQ(list->rows().count(), 1) << c.dept;
        // Given a list, the window loads the list's current row instead of starting a new one. For
        // 0101 the name is refreshed from 旧名 to 一部; 09 has no entry to refresh it from, so the
        // stored name stays.
        TFormGSP_BFYPXHB_Add w(nullptr, *dm, list);
        EXPECT_EQ(w.Edit_BMMC->text(), QString::fromUtf8(c.shown)) << c.dept;
        EXPECT_EQ(w.record().value("BMMC").toString(), QString::fromUtf8(c.shown)) << c.dept;
        EXPECT_EQ(w.record().value("BMBM").toString(), c.dept);
        // Loaded with a department, the row counts as edited.
        EXPECT_TRUE(w.editing()) << c.dept;
        // The loaded row counts as edited, so reject() asks before closing and needs a Yes
        // waiting.
        prompter.answerYes();
        w.reject();
        list->close();
    }
}

TEST_P(RegisterWindowsTest, ANewRowOfAnOperatorWhoseDepartmentTheBoxDoesNotListKeepsIt)
{
    // Must be set before the window is built, since the new row takes its department in the
    // constructor.
    dm->OperatorDept = "09";
    TFormGSP_BFYPXHB_Add w(nullptr, *dm, nullptr);
    EXPECT_EQ(w.DBLookupComboboxEh_BM->currentIndex(), -1);
    EXPECT_EQ(w.record().value("BMBM").toString(), "09");
    EXPECT_TRUE(w.record().value("BMMC").toString().isEmpty());
    // Saving asks for a department the box lists, and the pick writes both.
    w.record().setValue("YPBM", "Y001");
    // These values go straight into the record, so showRow() is needed to bring the controls up to
    // date. With code, name and quantity present, the department is the one thing the save can ask
    // for.
    w.record().setValue("YPMC", QStringLiteral("甲"));
    w.record().setValue("SL", 1);
    w.showRow();
    w.btSave->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先选择[部门]！")});
    // The refused save must not clear the code just because the box has nothing selected.
    EXPECT_EQ(w.record().value("BMBM").toString(), "09");
    w.DBLookupComboboxEh_BM->setCurrentIndex(w.DBLookupComboboxEh_BM->findData("0101"));
    w.DBLookupComboboxEh_BMKeyValueChanged();
    EXPECT_EQ(w.record().value("BMBM").toString(), "0101");
    EXPECT_EQ(w.record().value("BMMC").toString(), QStringLiteral("一部"));
    prompter.answerYes();
    w.reject();
}

TEST_P(RegisterWindowsTest, ASaveTheDatabaseRefusesKeepsTheEntriesAndSaysWhy)
{
    // This refusal comes from the database and not from a window's check or a value's length, so
    // the insert has really been attempted when the error arrives.
    if (GetParam() == db::Kind::SQLite) {
        sql("create trigger refuse_destructions before insert on GSP_BFYPXHB begin select raise(abort, 'refused by rule'); end");
    } else {
        sql("create function refuse_destructions() returns trigger language plpgsql as "
            "$$ begin raise exception 'refused by rule'; end $$");
        sql("create trigger refuse_destructions before insert on GSP_BFYPXHB for each row execute function refuse_destructions()");
    }
    TFormGSP_BFYPXHB_Add w(nullptr, *dm, nullptr);
    shown(w);
    typeInto(w.control("YPBM"), "Y003");
    typeInto(w.control("XHDD"), QStringLiteral("焚烧场"));
    prompter.clear();
    w.btSave->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("保存失败！原因："))) << prompter.last().text.toStdString();
    EXPECT_TRUE(prompter.last().text.contains("refused by rule")) << prompter.last().text.toStdString();
    // Shown after the rollback (a box inside a transaction fails the test), and nothing stored.
    EXPECT_EQ(conn().transactionDepth(), 0);
    EXPECT_EQ(stored(), 0);
    EXPECT_TRUE(w.editing());
    EXPECT_EQ(w.edit("XHDD")->text(), QStringLiteral("焚烧场"));
    EXPECT_EQ(w.edit("YPBM")->text(), "Y003");

    // PostgreSQL wants the table named when a trigger is dropped; SQLite's statement takes the
    // trigger's name alone.
    sql("drop trigger refuse_destructions" + QString(GetParam() == db::Kind::SQLite ? "" : " on GSP_BFYPXHB"));
    prompter.clear();
    // Nothing is typed between the two saves, so the row stored now comes entirely from the
    // entries kept after the refusal.
    w.btSave->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(stored(), 1);
    EXPECT_EQ(db::scalar(conn(), "select XHDD from GSP_BFYPXHB").toString(), QStringLiteral("焚烧场"));
    EXPECT_EQ(db::scalar(conn(), "select YPMC from GSP_BFYPXHB").toString(), QStringLiteral("布洛芬"));
}

TEST_P(RegisterWindowsTest, ANumberTheColumnCannotHoldLeavesTheEditShowingTheRowsValue)
{
    TFormGSP_BFYPXHB_Add w(nullptr, *dm, nullptr);
    shown(w);
    // Gives the row a number first, so that the cases replace an existing value instead of filling
    // an empty one.
    typeInto(w.control("SL"), "3");
    const struct {
        const char* typed;
        const char* shown;
        // What the record holds, compared as a variant: an invalid one means no value at all,
        // which is different from 0.
        QVariant held;
    } cases[] = {
        {"12.5", "12.5", 12.5},
        {"12345678901", "1234567890", 1234567890.0},  // the eleventh whole digit is refused
        {"-", "-", QVariant()},                         // a number begun holds none yet
        {"-4", "-4", -4.0},
    };
    for (const auto& c : cases) {
        // typeInto selects the old text first, so each case starts afresh, and it sends one key
        // event per character. That is how the first ten digits of 12345678901 get in before the
        // eleventh is turned down.
        typeInto(w.control("SL"), c.typed);
        EXPECT_EQ(w.edit("SL")->text(), c.shown) << c.typed;
        EXPECT_EQ(w.record().value("SL"), c.held) << c.typed;
    }
    prompter.answerYes();
    w.reject();
}

TEST_P(RegisterWindowsTest, TheListQueriesOnlyWhenAskedAndItsButtonsKeepToTheirRows)
{
    row("01", "甲", "一号");
    row("01", "乙", "二号");
    // Outside the list's starting period of 1 June. It never shows up in the list but still counts
    // in stored(), so the two numbers differ by one below.
    row("01", "丁", "外", "2026-05-01 00:00:00");
    testkit::ChildTabs tabs(*dm);
    auto* list = new TFormGSP_BFYPXHB_List(nullptr, *dm);
    shown(*list);
    EXPECT_FALSE(list->queried());
    EXPECT_EQ(list->DBLookupComboboxEh_BM->currentText(), QStringLiteral("全部"));
    EXPECT_EQ(list->DateTimePicker1->date(), dm->SessionDate);
    // On an unqueried list these do nothing.
    for (QPushButton* b : {list->tbEdit, list->tbDelete, list->tbDC, list->tbPrint})
        b->click();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    // Esc is no close key here.
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(list->isVisible());

    // Alt+H works as 汇总. This is the first query, and it brings 甲 and 乙.
    QTest::keyClick(list, Qt::Key_H, Qt::AltModifier);
    ASSERT_EQ(list->rows().count(), 2);
    // The ID is fetched with the rows but kept out of sight.
    EXPECT_TRUE(list->DBGridEh1->view()->isColumnHidden(list->rows().columnIndex("ID")));

    // A title click sorts the fetched rows; the next 汇总 lists them by ID again.
    list->DBGridEh1->sortByColumn(list->rows().columnIndex("YPMC"));
    list->DBGridEh1->sortByColumn(list->rows().columnIndex("YPMC"));
    EXPECT_EQ(list->rows().value(0, "YPMC").toString(), QStringLiteral("甲"));
    // Asked for again, the rows come back in ID order, 甲 before 乙, whatever the title clicks had
    // made of them.
    list->tbHZClick();
    EXPECT_EQ(list->rows().value(0, "YPMC").toString(), QStringLiteral("甲"));
    EXPECT_EQ(list->rows().value(1, "YPMC").toString(), QStringLiteral("乙"));

    // 删除: No keeps the row and the database; Yes deletes it there and then from the list.
    list->setCurrentRow(0);
    prompter.answerNo();
    list->tbDeleteClick();
    EXPECT_EQ(prompter.last().text, QStringLiteral("您确信要删除当前行吗?"));
    EXPECT_EQ(list->rows().count(), 2);
    // Three are stored, the one from May included. After the Yes it is two, 乙 and the May row,
    // while the list is down to one.
    EXPECT_EQ(stored(), 3);
    prompter.answerYes();
    list->tbDeleteClick();
    EXPECT_EQ(list->rows().count(), 1);
    EXPECT_EQ(list->rows().value(0, "YPMC").toString(), QStringLiteral("乙"));
    EXPECT_EQ(stored(), 2);

    // 新增 closed without saving queries again and stands on the last row.
    row("01", "戊", "五号");
    testkit::onNextModal([&](QWidget* m) {
        prompter.answerYes();
        static_cast<QDialog*>(m)->reject();
    });
    list->tbAddClick();
    ASSERT_EQ(list->rows().count(), 2);
    EXPECT_EQ(list->currentRow(), 1);

    // 条件: Cancel keeps the held condition, OK with none removes it; neither queries.
    list->Conditions = {{QStringLiteral("药品名称"), QStringLiteral("包含"), QStringLiteral("乙"), QStringLiteral("乙")}};
    testkit::onNextModal([](QWidget* m) { static_cast<QDialog*>(m)->reject(); });
    list->tbTJClick();
    EXPECT_EQ(list->Conditions.size(), 1);
    list->tbHZClick();
    EXPECT_EQ(list->rows().count(), 1);
    testkit::onNextModal([](QWidget* m) {
        auto* d = qobject_cast<TFormCX_TJ*>(m);
        ASSERT_NE(d, nullptr);
        d->ClearConditions();
        d->accept();
    });
    list->tbTJClick();
    EXPECT_TRUE(list->Conditions.isEmpty());
    // Still one row although the condition is gone: OK changes what is held, and the 汇总 that
    // follows brings the second row back.
    EXPECT_EQ(list->rows().count(), 1);
    list->tbHZClick();
    EXPECT_EQ(list->rows().count(), 2);
    list->close();
}

TEST_P(RegisterWindowsTest, PrintAndExportShowThePeriodAndTheVisibleFieldsWithoutTheId)
{
    row("01", "甲药", "一号");
    testkit::ChildTabs tabs(*dm);
    auto* list = new TFormGSP_BFYPXHB_List(nullptr, *dm);
    list->tbHZClick();

    // No template: the plain table's preview, printed from there.
    const QString pdf = dir.filePath("out.pdf");
    // Printing from the preview writes the PDF, and reject() then closes the dialog so that
    // tbPrintClick() can return.
    testkit::onNextModal([](QWidget* m) {
        auto* preview = qobject_cast<report::TFormReportPreview*>(m);
        ASSERT_NE(preview, nullptr);
        preview->Print(false);
        preview->reject();
    });
    list->tbPrintClick();
    ASSERT_TRUE(QFile::exists(pdf));
    // A form feed joins the pages' texts into one string that can be searched as a whole.
    const QString plain = testkit::PdfPageTexts(pdf).join("\f");
    for (const QString& text : {QStringLiteral("报废药品销毁表"), QStringLiteral("日期范围:2026-06-01 00:00:00至2026-06-01 23:59:59"),
                                QStringLiteral("制表日期："), QStringLiteral("甲药"), QStringLiteral("一号")})
        EXPECT_TRUE(plain.contains(text)) << text.toStdString() << "\n" << plain.toStdString();
    // The footer: the server date, then the page number.
    const QString footer = QStringLiteral("制表日期：") + dm->GetServerNow().date().toString("yyyy-MM-dd");
    // indexOf gives -1 for text that is not there, and -1 would pass as standing before the page
    // number. The check for at least 0 that follows rules this out.
    EXPECT_LT(plain.indexOf(footer), plain.indexOf(QStringLiteral("第1页"))) << plain.toStdString();
    EXPECT_GE(plain.indexOf(footer), 0) << plain.toStdString();

    // A global template without preview: printed at once, with the window's variables.
    QFile::remove(pdf);
    TablePrintOptions t;
    // The bracketed names are filled in from the window when it prints. With the box on 全部 and the
    // starting period, the title becomes 全部:2026-06-01 00:00:00~2026-06-01 23:59:59.
    t.Title = QStringLiteral("[部门]:[起始日期]~[截止日期]");
    const QByteArray bytes = report::TemplateStore::Pack(TablePrintTemplate(t, TablePrintColumns(*list->DBGridEh1)));
    db::exec(conn(),
             "insert into GSP_BB (ID, ShortName, FullName, FileName, FileData, Preview, AddDate) "
             "values (1, 'BFYPXHB', '报废药品销毁表', '', :d, 'F', :t)",
             {{"d", bytes}, {"t", QDateTime(QDate(2026, 1, 1), QTime(0, 0))}});
    // 格式 opens the format's setup; closed, the format is looked up again.
    testkit::onNextModal([](QWidget* m) { static_cast<QDialog*>(m)->reject(); });
    // The list was opened before the template was stored and so knows of none yet. It finds the
    // template when the setup closes, even by Cancel, and FormatFile is then filled.
    list->tbPrintFormatClick();
    EXPECT_FALSE(list->FormatFile.isEmpty());
    prompter.clear();
    list->tbPrintClick();
    // With Preview 'F' no dialog is scripted and none may open; the message is the single sign of
    // a finished print.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("打印完成！")});
    ASSERT_TRUE(QFile::exists(pdf));
    const QString templated = testkit::PdfPageTexts(pdf).join("\f");
    EXPECT_TRUE(templated.contains(QStringLiteral("全部:2026-06-01 00:00:00~2026-06-01 23:59:59")))
        << templated.toStdString();

    // The export: the caption in the title line, the shown columns, no ID.
    const QString file = dir.filePath("list.xlsx");
    testkit::OpenedUrls opened({"file"});
    // The export asks for a file name, and this script answers with a path in the temporary
    // directory.
    testkit::onNextModal([&](QWidget* d) { testkit::acceptFile(qobject_cast<QFileDialog*>(d), file); });
    list->tbDCClick();
    XlsxWorkbook book;
    QString error;
    ASSERT_TRUE(book.Open(file, error)) << error.toStdString();
    XlsxTable sheet;
    ASSERT_TRUE(book.ReadSheet(book.SheetNames().value(0), sheet, error)) << error.toStdString();
    EXPECT_EQ(sheet.Titles.value(0), QStringLiteral("报废药品销毁表"));
    // The caption is in Titles, so Rows has two lines: the headings and the one record.
    ASSERT_EQ(sheet.Rows.size(), 2);
    QStringList titles;
    for (const QVariant& v : sheet.Rows[0])
        titles << v.toString();
    // As many headings as the description has columns. The ID is no described column and must not
    // add one.
    EXPECT_EQ(titles.size(), DestructionRegister().columns.size()) << titles.join(',').toStdString();
    EXPECT_FALSE(titles.contains("ID"));
    EXPECT_EQ(titles.value(0), QStringLiteral("部门"));

    // The column dialog offers the same columns: the key is not among them.
    QStringList offered;
    testkit::onNextModal([&](QWidget* m) {
        auto* dialog = qobject_cast<TFormSetDisplayStyle*>(m);
        ASSERT_NE(dialog, nullptr);
        RowSet& rows = dialog->columnRows();
        // XH holds the index of the grid's column, not its name, so it is turned into the field's
        // name before comparing.
        for (int r = 0; r < rows.count(); ++r)
            offered << list->DBGridEh1->columns().value(rows.value(r, "XH").toInt()).field.toUpper();
        dialog->reject();
    });
    list->tbSZBLClick();
    EXPECT_EQ(offered.size(), titles.size()) << offered.join(',').toStdString();
    EXPECT_FALSE(offered.contains("ID"));
    list->close();
}

// A register of its own, for the description's hooks: the destruction register's table and
// columns with the frame's window classes.
RegisterDescription OwnRegister()
{
    // A copy that each test may change freely. Without the two factories the frame falls back on
    // TRegisterListForm and TRegisterEditForm.
    RegisterDescription d = DestructionRegister();
    d.makeList = nullptr;
    d.makeEdit = nullptr;
    return d;
}

TEST_P(RegisterWindowsTest, TheDescriptionsListHooksFilterOrderAndGuardTheDelete)
{
    row("01", "A", "一号");
    row("01", "B", "二号");
    row("01", "C", "二号");
    row("09", "D", "二号");  // a department outside the box's choice
    const struct {
        bool departments;
        const char* names;
    } cases[] = {
        {true, "C,B"},
        {false, "D,C,B"},  // no department column: no box and no department filter
    };
    for (const auto& c : cases) {
        // The list refers to this very object, as the hook below checks by its address, so d is
        // declared ahead of the list and must live as long as the list uses it.
        RegisterDescription d = OwnRegister();
        d.orderBy = QStringLiteral("ID desc");
        // The hook's condition is added to the frame's own and its value is bound by name. It
        // keeps out A, the one row at 一号; ID desc then turns B, C into C,B.
        d.listFilter = [&d](TRegisterListForm& l) {
            EXPECT_EQ(&l.description(), &d);
            return SqlFilter{QStringLiteral("XHDD=:own_place"), {{QStringLiteral("own_place"), QStringLiteral("二号")}}};
        };
        if (!c.departments)
            d.departmentColumn = db::Name();
        testkit::ChildTabs tabs(*dm);
        auto* list = new TRegisterListForm(nullptr, *dm, d);
        shown(*list);
        EXPECT_EQ(list->DBLookupComboboxEh_BM->isVisible(), c.departments);
        EXPECT_EQ(list->lbDepartment->isVisible(), c.departments);
        // 01 is chosen even when the box is hidden. In the second case D of department 09 is still
        // listed, which shows that the hidden box no longer filters.
        list->DBLookupComboboxEh_BM->setCurrentIndex(list->DBLookupComboboxEh_BM->findData("01"));
        list->tbHZClick();
        QStringList names;
        for (int r = 0; r < list->rows().count(); ++r)
            names << list->rows().value(r, "YPMC").toString();
        EXPECT_EQ(names.join(','), QString::fromUtf8(c.names)) << c.departments;
        list->close();
    }

    // The delete's guard runs before the question; the register's own delete runs in the frame's
    // transaction, whole or not at all.
    RegisterDescription d = OwnRegister();
    QList<int> guarded;
    bool allow = false, fail = true;
    // Gets the index of the row about to be deleted. While it answers false the delete ends there,
    // without a question or a change.
    d.beforeDelete = [&](TRegisterListForm&, int row) {
        guarded << row;
        return allow;
    };
    // Deletes all rows at the same place as the given one. For B at 二号 that takes B, C and D, so
    // the outcome is easily told from the frame's delete of a single row.
    d.deleteRow = [&](db::Connection& c, qint64 id, const QString&) {
        db::exec(c, "delete from GSP_BFYPXHB where XHDD=(select XHDD from GSP_BFYPXHB where ID=:id)", {{"id", id}});
        // Fails after the first statement has already deleted rows. Finding all four again proves
        // that both statements run in one transaction that is rolled back.
        if (fail)
            db::exec(c, "delete from NO_SUCH_TABLE");
    };
    testkit::ChildTabs tabs(*dm);
    auto* list = new TRegisterListForm(nullptr, *dm, d);
    list->tbHZClick();
    ASSERT_EQ(list->rows().count(), 4);
    list->setCurrentRow(1);
    list->tbDeleteClick();
    EXPECT_EQ(guarded, QList<int>{1});
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    allow = true;
    prompter.answerYes();
    list->tbDeleteClick();
    // The question, then the failure. The guard lets the delete through this time, so the question
    // is reached.
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("删除失败！"))) << prompter.last().text.toStdString();
    EXPECT_EQ(stored(), 4);
    fail = false;
    prompter.clear();
    prompter.answerYes();
    list->tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要删除当前行吗?")});
    // A alone is left, being at 一号. A delete that succeeds adds no message after the question.
    EXPECT_EQ(stored(), 1);
    list->close();
}

TEST_P(RegisterWindowsTest, TheDescriptionsListSwitchesTitleSortingCostColumnsAndBareDates)
{
    row("01", "B", "一号");
    row("01", "A", "二号");
    // The setting and the description work together: a column named in costColumns is hidden when
    // HideCost is on. XHDD plays that part here, and YPMC, which is not named, stays visible.
    dm->Settings.HideCost = true;
    for (const bool sorting : {true, false}) {
        RegisterDescription d = OwnRegister();
        d.titleSorting = sorting;
        d.costColumns = QStringLiteral("[XHDD]");
        d.dayBounds = false;
        testkit::ChildTabs tabs(*dm);
        auto* list = new TRegisterListForm(nullptr, *dm, d);
        shown(*list);
        list->tbHZClick();
        ASSERT_EQ(list->rows().count(), 2);
        EXPECT_FALSE(list->DBGridEh1->view()->isColumnHidden(list->rows().columnIndex("YPMC")));
        EXPECT_TRUE(list->DBGridEh1->view()->isColumnHidden(list->rows().columnIndex("XHDD")));
        // The unit column stands centred.
        const int unit = list->rows().columnIndex("JLDW");
        EXPECT_EQ(list->DBGridEh1->cellAlignment(list->DBGridEh1->model()->index(0, unit)),
                  Qt::AlignHCenter | Qt::AlignVCenter);
        // With dayBounds off the period is reported as plain dates, without the 00:00:00 and
        // 23:59:59 seen on the destruction register's own list.
        EXPECT_EQ(list->reportValue(QStringLiteral("起始日期"))->toString(), "2026-06-01");
        EXPECT_EQ(list->reportValue(QStringLiteral("截止日期"))->toString(), "2026-06-01");

        QHeaderView* header = list->DBGridEh1->view()->horizontalHeader();
        const int column = list->rows().columnIndex("YPMC");
        // A real click on the title, sent to the header's viewport, which is where a scroll area
        // gets its mouse events. B was inserted first, so A on top means the click sorted; with
        // titleSorting off, B must stay.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        EXPECT_EQ(list->rows().value(0, "YPMC").toString(), sorting ? "A" : "B") << sorting;
        list->close();
    }
}

TEST_P(RegisterWindowsTest, TheDescriptionsEditHooksRunAroundTheSaveAndCountAsEdits)
{
    RegisterDescription d = OwnRegister();
    // The department's name goes to a column of the register's, the medicine code edit is another.
    d.departmentNameColumn = "JDRY";
    // Swaps roles between two edits: YPBM becomes plain text and TYMC becomes the one that looks
    // up medicines. This shows that the lookup follows the described kind and not a fixed column.
    for (EditControl& c : d.controls)
        if (c.column.text() == "YPBM")
            c.kind = ControlKind::Text;
        else if (c.column.text() == "TYMC")
            c.kind = ControlKind::MedicineCode;
    // Each pair names the register's column first and the medicine's second. Typing Y003 into TYMC
    // therefore puts the code there and 布洛芬 into YPMC.
    d.medicineCopy = {{db::Name("TYMC"), db::Name("BM")}, {db::Name("YPMC"), db::Name("MC")}};
    QStringList order;
    QString stamp;
    // Runs outside a transaction (depth 0) and before the row is written, so what it sets on the
    // record is stored by the same save. The stored XHFS is compared with stamp to prove it.
    d.beforeSave = [&](RegisterRecord& r) {
        stamp = r.dm().GetServerNow().toString("yyyy-MM-dd hh:mm:ss");
        r.setValue("XHFS", stamp);
        order << QString("before:%1").arg(conn().transactionDepth());
    };
    // Records three facts at the moment it runs. "after:0:1:0" reads: no transaction open, one row
    // stored, the window no longer editing, so the hook sees a finished save.
    d.afterSave = [&](TRegisterEditForm& w) {
        order << QString("after:%1:%2:%3").arg(conn().transactionDepth()).arg(stored()).arg(w.editing());
    };
    TRegisterEditForm w(nullptr, *dm, d, nullptr);
    shown(w);
    EXPECT_EQ(w.record().value("JDRY").toString(), QStringLiteral("本店"));
    EXPECT_EQ(w.Edit_BMMC->text(), QStringLiteral("本店"));
    // The name went to JDRY, the column the description gives, and BMMC must not be filled on the
    // side.
    EXPECT_TRUE(w.record().value("BMMC").isNull());

    typeInto(w.control("TYMC"), "Y003");
    EXPECT_EQ(w.record().value("YPMC").toString(), QStringLiteral("布洛芬"));
    // Any value but 1 would do: a repeated lookup would set the quantity back to 1 and give itself
    // away.
    typeInto(w.control("SL"), "7");
    // The code the row holds again: no second lookup (which would set the quantity to 1).
    typeInto(w.control("TYMC"), "Y003");
    EXPECT_EQ(w.record().value("SL").toDouble(), 7);

    // No lookup fills YPBM in this description, so it is typed by hand like any other text.
    typeInto(w.control("YPBM"), "Y003");
    prompter.clear();
    w.btSave->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(order, (QStringList{"before:0", "after:0:1:0"}));
    EXPECT_EQ(db::scalar(conn(), "select XHFS from GSP_BFYPXHB").toString(), stamp);

    // A hook's change (a signature) asks before closing as a user's does.
    EXPECT_FALSE(w.editing());
    // The save has just cleared the edited state, so the question that follows can come from this
    // call alone.
    w.markChanged();
    prompter.clear();
    prompter.answerNo();
    w.btExit->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("数据还没有保存，您确信要退出吗？")});
    EXPECT_TRUE(w.isVisible());
    prompter.answerYes();
    w.reject();
}

TEST_P(RegisterWindowsTest, TheListsKeysPreviewAndAGoneRow)
{
    row("01", "甲", "一号");
    row("01", "乙", "二号");
    row("01", "丙", "三号");
    // A template without preview when the list opens, with preview by the time it prints.
    TablePrintOptions t;
    t.Title = QStringLiteral("[部门]");
    db::exec(conn(),
             "insert into GSP_BB (ID, ShortName, FullName, FileName, FileData, Preview, AddDate) "
             "values (1, 'BFYPXHB', '报废药品销毁表', '', :d, 'F', :t)",
             {{"d", report::TemplateStore::Pack(TablePrintTemplate(t, {}))},
              {"t", QDateTime(QDate(2026, 1, 1), QTime(0, 0))}});
    testkit::ChildTabs tabs(*dm);
    auto* list = new TFormGSP_BFYPXHB_List(nullptr, *dm);
    shown(*list);
    // The list reads the template's entry when it opens: the format is there, and 'F' means no
    // preview.
    EXPECT_FALSE(list->FormatFile.isEmpty());
    EXPECT_FALSE(list->PreviewReport);
    // Changed after the list has read it. The preview opens only if printing looks the entry up
    // again instead of relying on what it read at the start.
    sql("update GSP_BB set Preview='T'");
    list->tbHZClick();
    bool previewed = false;
    testkit::onNextModal([&](QWidget* m) {
        previewed = qobject_cast<report::TFormReportPreview*>(m) != nullptr;
        static_cast<QDialog*>(m)->reject();
    });
    prompter.clear();
    list->tbPrintClick();
    EXPECT_TRUE(previewed);
    // The preview is closed without printing, so no finished print may be reported.
    EXPECT_FALSE(prompter.texts().contains(QStringLiteral("打印完成！"))) << prompter.texts().join("|").toStdString();

    // 编辑 whose row is gone meanwhile: the list stands on its first row.
    list->setCurrentRow(2);
    testkit::onNextModal([&](QWidget* m) {
        // Deletes the row while its window is open, after it was loaded. The list queries again
        // once the window closes and finds 甲 and 乙, but not the row it wants to return to.
        sql("delete from GSP_BFYPXHB where XHDD='三号'");
        prompter.answerYes();
        static_cast<QDialog*>(m)->reject();
    });
    list->tbEditClick();
    ASSERT_EQ(list->rows().count(), 2);
    EXPECT_EQ(list->currentRow(), 0);

    // Enter moves on from a control, not out of the grid; Esc on a child closes nothing.
    shown(*list);
    list->DateTimePicker1->setFocus();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // The key goes to whatever really has the focus, which may be a widget inside the date box.
    // The check below accepts the second date box or a child of it for the same reason.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QWidget* focus = QApplication::focusWidget();
    EXPECT_TRUE(focus == list->DateTimePicker2 || list->DateTimePicker2->isAncestorOf(focus));
    list->DBGridEh1->view()->setFocus();
    // In the grid Enter must not move on to the next control, so the focus stays somewhere within
    // the grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(list->DBGridEh1->isAncestorOf(QApplication::focusWidget()));
    list->ComboBox_sd->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(list->isVisible());
    // The list may sit in a window that holds it as a tab, so the outer window is checked as well.
    EXPECT_TRUE(list->window()->isVisible());
    list->close();
}

TEST_P(RegisterWindowsTest, TheMenuItemEnablesItselfOnceTheWindowsAreRegistered)
{
    EXPECT_FALSE(WindowRegistry::Has("TFormGSP_BFYPXHB_List"));
    RegisterGspRegisterWindows();
    // The registry belongs to the process, not to the test. Without this guard, which runs even if
    // the test ends early, the classes would still be there for the next database kind and the
    // first check would fail.
    const auto unregister = qScopeGuard([] { registerwindows::UnregisterGspRegisterWindows(); });
    EXPECT_TRUE(WindowRegistry::Has("TFormGSP_BFYPXHB_List"));
    EXPECT_TRUE(WindowRegistry::Has("TFormGSP_BFYPXHB_Add"));
    // The other registers', the month sheet's and the records' classes go with them.
    for (const QString& c : registerwindows::GspRegisterWindowClasses())
        EXPECT_TRUE(WindowRegistry::Has(c)) << c.toStdString();
}

INSTANTIATE_BOTH_KINDS(RegisterWindowsTest);

}  // namespace
