/*
 * Checks the system log window and the emptying of GG_LOG. The fixture replaces the log with six
 * entries around one day, four of them inside it, and the tests count on these numbers.
 * tbQueryClick loads the rows of the picked dates, and the column box and text box then narrow
 * what rows() shows without another query click. Printing uses the dates of the last query, while
 * emptying deletes the rows and writes its own record as one unit.
 */
#include "SystemLog.h"
#include "SystemLogForm.h"
#include "print/PreviewForm.h"
#include "print/TablePrint.h"
#include "session/DMForm.h"

#include "DataModuleTest.h"
#include "Modal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QDate kDay(2026, 5, 6);

class SystemLogTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        FormDM = dm.get();
        // The window takes its first dates from the session date, so a fixed day keeps the
        // expected titles constant.
        dm->SessionDate = kDay;
        dm->OperatorCode = "0000";
        dm->OperatorName = "管理员";
        // Rows already in the log would upset the counts.
        db::exec(conn(), "delete from GG_LOG");
        // Entries 01 and 06 miss the day by one second at its start and at its end; 02 and 04 are
        // its first and last second.
        entry("01", QDateTime(kDay.addDays(-1), QTime(23, 59, 59)), "0001", "王五", "前一天", "PC1");
        entry("02", QDateTime(kDay, QTime(0, 0, 0)), "0002", "张三", "登录系统", "PC2");
        entry("03", QDateTime(kDay, QTime(12, 0, 0)), "0003", "李四", "张贴价签", "PC3");
        // Has 张 in the code and the computer name but not in the name or content, so the filter
        // cases can tell the columns apart.
        entry("04", QDateTime(kDay, QTime(23, 59, 59)), "张01", "赵六", "退出系统", "张的电脑");
        entry("05", QDateTime(kDay, QTime(13, 0, 0)), "0005", "钱七", "O'Brien改价", "PC5");
        entry("06", QDateTime(kDay.addDays(1), QTime(0, 0, 0)), "0006", "孙八", "后一天", "PC6");
    }
    void TearDown() override
    {
        FormDM = nullptr;
        DataModuleTest::TearDown();
    }
    void entry(const QString& id, const QDateTime& at, const QString& bm, const QString& mc, const QString& content,
               const QString& computer)
    {
        db::exec(conn(),
                 "insert into GG_LOG (ID, LOGIN_TIME, BM, MC, CONTENT, COMPUTER_NAME, COMPUTER_IP) values "
                 "(:id, :t, :bm, :mc, :c, :cn, '10.0.0.1')",
                 {{"id", id}, {"t", at}, {"bm", bm}, {"mc", mc}, {"c", content}, {"cn", computer}});
    }
    // Keeps the order of the rows, so comparisons check it as well: 04 at 23:59:59 is expected
    // before 05 at 13:00, which means the order is not by time.
    static QStringList ids(RowSet& rows)
    {
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, "ID").toString();
        return out;
    }
};

TEST_P(SystemLogTest, OneDayRunsFromItsFirstToItsLastSecondAndTheFilterIsLiteral)
{
    TFormSystemLog w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), "系统日志");
    EXPECT_EQ(w.DateTimePicker1->date(), kDay);
    EXPECT_EQ(w.ComboBox1->currentText(), "全部");
    EXPECT_EQ(w.rows().count(), 0) << "nothing before 汇总";
    w.tbQueryClick();
    EXPECT_EQ(ids(w.rows()), (QStringList{"02", "03", "04", "05"}));

    struct Case {
        const char* column;
        const char* text;
        QStringList ids;
    };
    // The code column matches from the start only: "01" does not find 张01. The others match
    // anywhere, and % is an ordinary character that no entry contains. An empty text filters
    // nothing.
    const Case cases[] = {
        {"全部", "张", {"02", "03", "04"}},   // a name, a content, a computer; the code "张01" as well
        {"员工编码", "张", {"04"}},           // codes from their start only
        {"员工编码", "01", {}},
        {"员工名称", "三", {"02"}},
        {"操作内容", "系统", {"02", "04"}},
        {"计算机名称", "电脑", {"04"}},
        {"计算机IP", "10.0", {"02", "03", "04", "05"}},
        {"全部", "O'Brien", {"05"}},          // an apostrophe matched as itself
        {"全部", "%", {}},
        {"操作内容", "", {"02", "03", "04", "05"}},
    };
    for (const Case& c : cases) {
        // The column goes first because a change of column empties the text box; the other way
        // round the text would be lost.
        w.ComboBox1->setCurrentText(QString::fromUtf8(c.column));
        w.Edit1->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(ids(w.rows()), c.ids) << c.column << " " << c.text;
    }
    // Another column empties the text, which shows every row again.
    w.ComboBox1->setCurrentText("全部");
    w.Edit1->setText("张");
    w.ComboBox1->setCurrentText("员工名称");
    EXPECT_TRUE(w.Edit1->text().isEmpty());
    EXPECT_EQ(w.rows().count(), 4);
}

TEST_P(SystemLogTest, PrintAndExportWaitForAQueryAndNameItsDates)
{
    TFormSystemLog w(nullptr, *dm);
    bool previewed = false;
    // Set up before the first click, so a preview opened too early would be caught. It has to
    // close the dialog, or the modal loop would never return to the test.
    testkit::onNextModal([&](QWidget* d) {
        previewed = qobject_cast<report::TFormReportPreview*>(d) != nullptr;
        d->close();
    });
    w.tbPrintClick();
    EXPECT_FALSE(previewed);
    w.tbExportClick();
    EXPECT_EQ(prompter.count(), 0);

    w.DateTimePicker1->setDate(kDay.addDays(-1));
    w.tbQueryClick();
    // Moves the start to 27 April without a new query; the header must still begin with 5 May, the
    // date that was queried.
    w.DateTimePicker1->setDate(kDay.addDays(-9));  // a date changed after the query is not printed
    const TablePrintOptions o = w.printOptions();
    EXPECT_EQ(o.Title, "系统日志-20260506");
    EXPECT_EQ(o.PageHeader, "日期范围:2026-05-05至2026-05-06");
    EXPECT_EQ(o.FooterText, "制表日期：2026-05-06");
    EXPECT_EQ(o.PaperSize, 9);
    w.tbPrintClick();
    EXPECT_TRUE(previewed);
}

TEST_P(SystemLogTest, EmptyingLeavesOnlyItsOwnRecordAndOnlyTheAdministratorMayDoIt)
{
    {
        // The right is checked twice: the button is hidden, and the handler called directly does
        // nothing either, without any message.
        dm->LoginName = "clerk";
        TFormSystemLog w(nullptr, *dm);
        // isVisible is true only for a button in a shown window, so without this the check below
        // would pass for everyone.
        w.show();
        EXPECT_FALSE(w.tbClear->isVisible());
        w.tbClearClick();
        EXPECT_EQ(prompter.count(), 0);
        EXPECT_EQ(db::scalar(conn(), "select count(*) from GG_LOG").toInt(), 6);
    }
    dm->LoginName = "admin";
    TFormSystemLog w(nullptr, *dm);
    w.show();
    EXPECT_TRUE(w.tbClear->isVisible());
    w.tbClearClick();  // No, the default
    EXPECT_EQ(prompter.texts(), QStringList{"您确信要清空日志吗(日志被清空后将不能再恢复)?"});
    EXPECT_EQ(prompter.last().flags, mb::YesNo | mb::IconQuestion | mb::DefaultButton2);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GG_LOG").toInt(), 6);

    // The emptying, like every write, is all or nothing: a failure leaves every row.
    const bool sqlite = conn().kind() == db::Kind::SQLite;
    if (sqlite) {
        // Lets the delete succeed and the insert of the record fail, which is the point where a
        // missing transaction would lose the six rows.
        conn().execute("create trigger no_insert before insert on GG_LOG begin select raise(abort, 'log full'); end");
    } else {
        // A PostgreSQL trigger can only call a function, so one is made first.
        conn().execute("create function no_insert() returns trigger language plpgsql as "
                       "$$ begin raise exception 'log full'; end $$");
        conn().execute("create trigger no_insert before insert on gg_log for each row execute function no_insert()");
    }
    EXPECT_THROW(systemlog::Empty(conn(), {"0000", "管理员", "PC", "1"}, "99"), db::DbError);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GG_LOG").toInt(), 6);
    // Must be gone before the real emptying, which has to insert its record. PostgreSQL wants the
    // table named as well.
    conn().execute(sqlite ? "drop trigger no_insert" : "drop trigger no_insert on gg_log");

    prompter.clear();
    prompter.answerYes();
    // Moves the end of the range past the real current date, so that a record stamped by the clock
    // falls inside it and not after kDay.
    w.DateTimePicker2->setDate(QDate::currentDate().addDays(1));

    w.tbClearClick();
    db::Query q(conn(), "select BM, MC, CONTENT from GG_LOG");
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "0000");
    EXPECT_EQ(q.value(1).toString(), "管理员");
    // The count covers the six deleted entries and not the record itself.
    EXPECT_EQ(q.value(2).toString(), "清空系统日志：共删除6条");
    EXPECT_FALSE(q.next());
    // Queried again: the record is the one row.
    ASSERT_EQ(w.rows().count(), 1);
    EXPECT_EQ(w.rows().value(0, "CONTENT").toString(), "清空系统日志：共删除6条");
}

INSTANTIATE_BOTH_KINDS(SystemLogTest);

}  // namespace
