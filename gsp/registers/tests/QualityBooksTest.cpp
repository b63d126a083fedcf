// The quality officer's books on the register frame (inspections, recovery, reactions, health,
// training, pharmacists), driven offscreen: what each adds to or changes in the frame.
#include "GSP_GQYPHSDJBForm.h"
#include "GSP_KJYWJCJLForm.h"
#include "GSP_YGJKJCForm.h"
#include "GSP_YGPXForm.h"
#include "GSP_YPBLFYBGForm.h"
#include "GSP_YSXXForm.h"
#include "GSP_ZDJCKHJLForm.h"
#include "QualityBooks.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "OpenedUrls.h"
#include "PdfText.h"
#include "RegisterKeys.h"
#include "db/Db.h"
#include "lists/QueryConditionsForm.h"
#include "print/CurrentPrinter.h"
#include "print/PreviewForm.h"
#include "print/TablePrint.h"
#include "print/TemplateStore.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"
#include "ui/XlsxReader.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace gsp;
using registerkeys::shown;
using registerkeys::typeInto;

// Drives the quality books' edit and list windows offscreen and compares the prompts they raise,
// the values they show and the rows they store. Tests take a book's RegisterDescription and build
// its edit window through edit() or its list through makeList(); give() fills controls as a user
// would, and a click on btSave leads to a prompt and perhaps a row. prepare() seeds the
// departments, the medicine and the session day that the expected values rest on. The prompter
// lives through the whole test, so it is cleared before a click whose messages are compared, and
// given its answer before a window with unsaved changes closes. Printed and exported files go to
// dir.
class QualityBooksTest : public testkit::DataModuleTest {
protected:
    // The base class prepares first because the lines after it already use dm and the connection.
    // The operator's department has to be one of the two seeded here, since new rows start with it
    // and the department boxes look it up.
    void prepare() override
    {
        DataModuleTest::prepare();
        // A fixed day keeps the expected dates constant: a new row's pickers show 2026-06-01, the
        // health file's period ends on it, and a pharmacist's YXQ starts 365 days after it.
        dm->SessionDate = QDate(2026, 6, 1);
        dm->OperatorDept = "01";
        dm->OperatorName = QStringLiteral("王五");
        dm->LoginName = "admin";
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T'), "
            "('02', '二店', '*', 0, '自营', 'T')");
        // The tests reach this medicine both by its code Y001 and by its JP value AMXLJN. The
        // remaining columns are what a lookup copies into the edit window, so changing a value
        // here changes the expectations of the lookup tests.
        sql("insert into BM_YP (BM, MC, QY_FLAG, LB, TM, JP, GG, JXMC, SCCJ, TYMC, JLDW) values "
            "('Y001', '阿莫西林胶囊', 'T', '01', '6901', 'AMXLJN', '0.25g', '胶囊', '甲厂', '阿莫西林', '盒')");
        // CurrentPrinter() hands out one shared object, so this setting reaches prints started
        // anywhere in the process until TearDown() replaces it. With an output file set, a print
        // leaves a PDF whose text can be read back.
        report::CurrentPrinter().outputFile = dir.filePath("out.pdf");
    }
    void TearDown() override
    {
        // Puts a default choice back before the base class tears down. Without it a later test
        // would inherit an output path inside a temporary directory that is removed together with
        // this fixture.
        report::CurrentPrinter() = report::PrinterChoice();
        DataModuleTest::TearDown();
    }
    // The plain table's preview, printed from there: its text.
    QString plainPrint(TRegisterListForm& list)
    {
        // The PDF of an earlier print in the same test is removed first. If the print below failed
        // to write one, its stale text would otherwise be taken for the new result.
        QFile::remove(dir.filePath("out.pdf"));
        // The handler is set before the click because the preview is modal: tbPrintClick() does
        // not return until the handler has printed and closed it.
        testkit::onNextModal([](QWidget* m) {
            auto* preview = qobject_cast<report::TFormReportPreview*>(m);
            ASSERT_NE(preview, nullptr);
            preview->Print(false);
            preview->reject();
        });
        list.tbPrintClick();
        // Pages are joined with a form feed so that one contains() searches the whole printout. A
        // phrase that is split between two pages does not match.
        return testkit::PdfPageTexts(dir.filePath("out.pdf")).join("\f");
    }
    // A GSP format of the short name whose title line shows the variables given.
    void storeFormat(TRegisterListForm& list, const QString& shortName, const QString& title)
    {
        // Builds a template from the list's present grid columns with the given title, packs it
        // and stores it as a row of GSP_BB. The short name has to be the one the list prints
        // under, as YGJKDA is for the health file.
        TablePrintOptions t;
        t.Title = title;
        const QByteArray bytes = report::TemplateStore::Pack(TablePrintTemplate(t, TablePrintColumns(*list.DBGridEh1)));
        sql("insert into GSP_BB (ID, ShortName, FullName, FileName, FileData, Preview, AddDate) "
            "values (1, :s, :s, '', :d, 'F', :t)",
            {{"s", shortName}, {"d", bytes}, {"t", QDateTime(QDate(2026, 1, 1), QTime(0, 0))}});
        // Opening the format window and cancelling it is how the list picks up the row just
        // stored; the health file test asserts right afterwards that FormatFile is set.
        testkit::onNextModal([](QWidget* m) { static_cast<QDialog*>(m)->reject(); });
        list.tbPrintFormatClick();
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {})
    {
        // Parameters are named without their colon: the pair {"s", shortName} fills :s in the
        // statement.
        db::exec(conn(), statement, params);
    }
    QVariant scalar(const QString& statement) { return db::scalar(conn(), statement); }
    // A value into a control as the user gives it: typed, or chosen from a drop-down.
    static void give(TRegisterEditForm& w, const QString& column, const QString& text)
    {
        // Three ways in, by kind of control: an editable drop-down gets key presses, a fixed one
        // gets an item chosen by its text, and the rest goes to typeInto().
        QWidget* c = w.control(column);
        if (auto* box = qobject_cast<QComboBox*>(c)) {
            if (box->isEditable()) {
                box->setFocus();
                // With the old text selected, the first character typed replaces it instead of
                // being added to it.
                box->lineEdit()->selectAll();
                QTest::keyClicks(box->lineEdit(), QString());
                for (const QChar ch : text) {
                    // The character travels as the event's text with key code 0, since Chinese
                    // characters have no key of their own. The line edit takes it as typing, which
                    // setText() would not imitate: that call emits no textEdited.
                    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                    QApplication::sendEvent(box->lineEdit(), &press);
                }
            } else {
                const int i = box->findText(text);
                // Choosing an item that is not offered is a failure of the test itself. The
                // assertion returns from give() alone, so the caller runs on with the box
                // unchanged.
                ASSERT_GE(i, 0) << text.toStdString();
                box->setCurrentIndex(i);
                // Qt emits activated only for a choice made by the user, not for
                // setCurrentIndex(), so the signal is sent by hand to set off whatever the window
                // does on a choice.
                Q_EMIT box->activated(i);
            }
            return;
        }
        typeInto(c, text);
    }
    // Without a list the window starts a new row; with one it loads the list's current row. The
    // window gets no owner, so the returned pointer is what deletes it, and a list passed in has
    // to outlive it.
    std::unique_ptr<TRegisterEditForm> edit(const RegisterDescription& d, TRegisterListForm* parent = nullptr)
    {
        std::unique_ptr<TRegisterEditForm> w(d.makeEdit(nullptr, *dm, parent));
        shown(*w);
        return w;
    }
    // For windows with changes not yet saved: the question asked on leaving needs its answer ready
    // before reject() runs. After a successful save the tests call reject() directly, as nothing
    // is asked then.
    void leave(TRegisterEditForm& w)
    {
        prompter.answerYes();
        w.reject();
    }
    QTemporaryDir dir;
};

// ---- Every book -------------------------------------------------------------------------------

TEST_P(QualityBooksTest, EveryBookStartsWithItsDefaultsRefusesInOrderAndSavesAMinimalRow)
{
    using Values = QList<QPair<QString, QString>>;
    // A row lists the defaults of a new record and the checks in the order the save runs them. For
    // the pharmacist book, saves are refused for XM, SFZH and ZYZG in turn, and the one after ZYZG
    // is filled in stores the row.
    const struct {
        const RegisterDescription* d;
        Values defaults;  // of a new row besides department and dates
        // The checks after the department's, each with what mends it.
        Values checks;
        // Whether the book's list offers the query conditions button tbTJ.
        bool conditions;
    } books[] = {
        {&ForeignMatterRegister(), {}, {{"YPBM", "请先填写[药品编码]！"}}, true},
        {&RulesInspectionRegister(), {}, {{"ZDMC", "请先填写[制度名称]！"}}, false},
        {&ExpiredRecoveryRegister(), {{"ZSFS", ""}}, {{"YPBM", "请先填写[药品编码]！"}}, true},
        {&AdverseReactionRegister(), {{"HZ_XB", "男"}}, {{"BM_BM", "请先填写[报告编码]！"}}, false},
        {&HealthCheckRegister(), {{"XB", "男"}}, {{"XM", "请先填写[姓名]！"}}, true},
        {&TrainingPlanRegister(), {}, {{"PXNR", "请先填写[培训内容]！"}}, false},
        {&TrainingRecordRegister(), {{"XB", "男"}}, {{"XM", "请先填写[姓名]！"}}, false},
        {&PharmacistRegister(),
         {{"XB", "男"}, {"SFGP", "是"}},
         {{"XM", "请先填写[姓名]！"}, {"SFZH", "请先填写[身份证号]！"}, {"ZYZG", "请先填写[职业资格]！"}},
         true},
        {&OnDutyRegister(), {{"FWLX", "到岗"}}, {{"XM", "请先填写[药师姓名]！"}}, true},
    };
    // One value per column mends the check on it in whichever book has it: YPBM serves two books
    // and XM four. YPBM must be a seeded medicine, because entering it starts a lookup.
    const QHash<QString, QString> mend = {{"YPBM", "Y001"}, {"ZDMC", "进货验收制度"}, {"BM_BM", "R-1"},
                                          {"XM", "张三"},   {"PXNR", "GSP培训"},       {"SFZH", "110101"},
                                          {"ZYZG", "执业药师"}};
    for (const auto& b : books) {
        SCOPED_TRACE(b.d->code.toStdString());
        auto w = edit(*b.d);
        EXPECT_EQ(w->windowTitle(), b.d->editCaption + QStringLiteral("－新增"));
        EXPECT_EQ(w->record().value("BMBM").toString(), "01");
        for (const auto& [column, value] : b.defaults)
            EXPECT_EQ(w->record().value(db::Name::column(conn(), b.d->table, column)).toString(), value)
                << column.toStdString();
        for (const db::Name& date : b.d->dateColumns()) {
            // Two kinds of date do not start on the session day and are left out: optional ones,
            // which start blank as FCRQ does, and YXQ, which starts 365 days later for a
            // pharmacist.
            if (!b.d->control(date.text())->optional && date.text() != "YXQ") {
                EXPECT_EQ(w->picker(date.text())->date(), dm->SessionDate) << date.text().toStdString();
            }
        }

        // The department is the row's own: the box still shows 本店.
        w->record().setValue("BMBM", QVariant());
        prompter.clear();
        w->btSave->click();
        // The whole list of prompts is compared, so a save that went on to further checks after
        // the first refusal would fail here.
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先选择[部门]！")});
        EXPECT_EQ(w->focusWidget(), w->DBLookupComboboxEh_BM);
        w->record().setValue("BMBM", "01");
        // The save is clicked before the column is filled in. A pass therefore proves two things:
        // the previous value satisfied its check, and this check is the next one to run.
        for (const auto& [column, message] : b.checks) {
            prompter.clear();
            w->btSave->click();
            EXPECT_EQ(prompter.texts(), QStringList{message});
            EXPECT_EQ(w->focusWidget(), w->control(column)) << column.toStdString();
            give(*w, column, mend.value(column));
        }
        prompter.clear();
        w->btSave->click();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
        // A count of one also shows that none of the refused saves before it left a row behind.
        EXPECT_EQ(scalar("select count(*) from " + b.d->table.text()).toInt(), 1);
        EXPECT_EQ(scalar("select CZY from " + b.d->table.text()).toString(), QStringLiteral("王五"));
        // The first check's column stands for the typed data: its value must have travelled from
        // the control through the record into the table.
        const QString first = b.checks.first().first;
        EXPECT_EQ(scalar("select " + first + " from " + b.d->table.text()).toString(), mend.value(first));
        w->reject();

        testkit::ChildTabs tabs(*dm);
        TRegisterListForm* list = b.d->makeList(nullptr, *dm);
        EXPECT_EQ(list->windowTitle(), b.d->caption);
        EXPECT_EQ(!list->tbTJ->isHidden(), b.conditions);
        // A book without a date column has no period to widen. For the others the range has to
        // take in the real clock as well as the fixed session day, or the row just saved could
        // fall outside it.
        if (!b.d->dateColumn.isEmpty()) {
            // The on-duty time is the server's moment, not the session's day.
            list->DateTimePicker1->setDate(QDate(2000, 1, 1));
            list->DateTimePicker2->setDate(QDate(2099, 12, 31));
        }
        list->tbHZClick();
        EXPECT_EQ(list->rows().count(), 1);
        list->close();
    }
}

TEST_P(QualityBooksTest, TheEditButtonsLetterAndThePeriodsDateFormatFollowEachList)
{
    // Unlike the table of books above, this one includes HealthFileRegister, whose list is tested
    // here although it is not put through the save checks.
    const struct {
        const RegisterDescription* d;
        const char* edit;
        bool shortDates;
    } lists[] = {
        {&ForeignMatterRegister(), "编辑[&E]", true},    {&RulesInspectionRegister(), "编辑[&M]", true},
        {&ExpiredRecoveryRegister(), "编辑[&M]", false}, {&AdverseReactionRegister(), "编辑[&M]", false},
        {&HealthCheckRegister(), "编辑[&E]", false},     {&HealthFileRegister(), "编辑[&E]", false},
        {&TrainingPlanRegister(), "编辑[&E]", false},    {&TrainingRecordRegister(), "编辑[&E]", false},
        {&PharmacistRegister(), "编辑[&M]", false},      {&OnDutyRegister(), "编辑[&M]", false},
    };
    testkit::ChildTabs tabs(*dm);
    for (const auto& l : lists) {
        TRegisterListForm* list = l.d->makeList(nullptr, *dm);
        EXPECT_EQ(list->tbEdit->text(), QString::fromUtf8(l.edit)) << l.d->code.toStdString();
        // Both sides are booleans, so a list marked false must use some format other than
        // yyyy-MM-dd; which one it is stays open.
        EXPECT_EQ(list->DateTimePicker1->displayFormat() == "yyyy-MM-dd", l.shortDates) << l.d->code.toStdString();
        list->close();
    }
}

// ---- Dates never given ------------------------------------------------------------------------

TEST_P(QualityBooksTest, ARecheckDateAndARecoveredExpiryAreStoredOnlyWhenEntered)
{
    const struct {
        const RegisterDescription* d;
        const char* column;
    } boxes[] = {{&ForeignMatterRegister(), "FCRQ"}, {&ExpiredRecoveryRegister(), "YXQZ"}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.column);
        const QString table = b.d->table.text();
        // The pass without a date runs first, so its row gets the lower ID and is the first one
        // read back below.
        for (const bool set : {false, true}) {
            auto w = edit(*b.d);
            QDateEdit* box = w->picker(b.column);
            // A date box cannot be empty, so its minimum date stands for no date, and the box
            // shows blank text there. Comparing with minimumDate() keeps the test free of the
            // actual value.
            EXPECT_EQ(box->date(), box->minimumDate()) << "a new row has no such date";
            EXPECT_EQ(box->text().trimmed(), QString());
            // The medicine is the one entry these two books demand besides the department. For the
            // recovery it also sets the quantity to 1, which is what gets the save past the zero
            // check.
            give(*w, "YPBM", "Y001");
            if (set)
                box->setDate(QDate(2027, 3, 31));
            prompter.clear();
            w->btSave->click();
            ASSERT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
            w->reject();
        }
        // Ordering by ID gives the rows in the order they were saved: the untouched one, then the
        // one dated 2027-03-31.
        db::Query q(conn(), "select " + QString(b.column) + " from " + table + " order by ID");
        q.exec();
        ASSERT_TRUE(q.next());
        EXPECT_TRUE(q.value(0).isNull()) << "untouched: null";
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toDate(), QDate(2027, 3, 31));

        testkit::ChildTabs tabs(*dm);
        TRegisterListForm* list = b.d->makeList(nullptr, *dm);
        list->tbHZClick();
        ASSERT_EQ(list->rows().count(), 2);
        // The column is looked up in the rows and then used as the grid model's column, so the
        // text compared is the one the user sees, after formatting, rather than the stored null.
        const int c = list->rows().columnIndex(b.column);
        EXPECT_EQ(list->DBGridEh1->cellText(list->DBGridEh1->model()->index(0, c)), QString()) << "listed empty";
        // Loaded again, the row without the date shows none, and keeps none when saved.
        auto again = edit(*b.d, list);
        // The null read from the table has to come back as the box's minimum date. Today's date
        // here would mean that opening an old row invents a value for it.
        EXPECT_EQ(again->picker(b.column)->date(), again->picker(b.column)->minimumDate());
        leave(*again);
        list->close();
    }
}

TEST_P(QualityBooksTest, ARecoveryTakesOneOverATypedQuantityRefusesZeroAndTakesANegative)
{
    auto w = edit(ExpiredRecoveryRegister());
    // The quantity goes in before the medicine on purpose: the lookup then overwrites the 5 with
    // 1, which is checked below.
    give(*w, "SL", "5");
    give(*w, "YPBM", "Y001");
    for (const auto& [column, value] : QList<QPair<QString, QString>>{
             {"YPMC", "阿莫西林胶囊"}, {"TYMC", "阿莫西林"}, {"YPGG", "0.25g"}, {"JXMC", "胶囊"}, {"SCCJ", "甲厂"}, {"JLDW", "盒"}})
        EXPECT_EQ(w->edit(column)->text(), value) << column.toStdString();
    EXPECT_EQ(w->record().value("SL").toDouble(), 1);
    auto* way = qobject_cast<QComboBox*>(w->control("ZSFS"));
    EXPECT_EQ(way->count(), 3);
    EXPECT_TRUE(way->isEditable()) << "typed text is taken too";
    // The box is editable, so give() types this text character by character. It is accepted for
    // that reason, whether or not it is among the three items.
    give(*w, "ZSFS", "以旧换新");
    // The check looks for zero and not for the sign: 0 is refused here, while -2 passes further
    // down and is stored as it is.
    give(*w, "SL", "0");
    prompter.clear();
    w->btSave->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("[数量]不能为零！")});
    EXPECT_EQ(w->focusWidget(), w->control("SL"));
    give(*w, "SL", "-2");
    prompter.clear();
    w->btSave->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(scalar("select SL from GSP_GQYPHSDJB").toDouble(), -2);
    EXPECT_EQ(scalar("select ZSFS from GSP_GQYPHSDJB").toString(), QStringLiteral("以旧换新"));
    w->reject();
}

TEST_P(QualityBooksTest, AForeignMatterLookupCopiesNoQuantityOrGenericNameAndCountsTakeAnyText)
{
    auto w = edit(ForeignMatterRegister());
    // The text typed is the medicine's JP value. The lookup finds the row by it and replaces it in
    // the box with the code Y001.
    give(*w, "YPBM", "AMXLJN");
    EXPECT_EQ(w->edit("YPBM")->text(), "Y001");
    EXPECT_EQ(w->edit("JLDW")->text(), QStringLiteral("盒"));
    // This book has no such controls, so control() gives null and the lookup has nowhere to put a
    // generic name or a quantity of 1.
    EXPECT_EQ(w->control("TYMC"), nullptr);
    EXPECT_EQ(w->control("SL"), nullptr);
    // The two count columns hold text. Words and mixed input such as 0a are stored exactly as
    // typed, with no conversion to a number that could lose them.
    give(*w, "QYS", "二十支");
    give(*w, "BHGS", "0a");
    prompter.clear();
    w->btSave->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(scalar("select QYS from GSP_KJYWJCJL").toString(), QStringLiteral("二十支"));
    EXPECT_EQ(scalar("select BHGS from GSP_KJYWJCJL").toString(), "0a");
    w->reject();
}

// ---- Memos and choices ------------------------------------------------------------------------

TEST_P(QualityBooksTest, EnterLeavesEveryMemoAndCtrlEnterBreaksALineOnlyWhereTheHintSaysSo)
{
    {
        auto w = edit(RulesInspectionRegister());
        auto* memo = qobject_cast<QPlainTextEdit*>(w->control("ZXQK"));
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->toolTip(), QStringLiteral("Ctrl+Enter 换行"));
        EXPECT_EQ(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        memo->setFocus();
        QTest::keyClicks(memo, "a");
        // Ctrl+Enter puts a line break into the text and keeps the focus, while the plain Enter
        // below moves on without adding one. The stored "a\nb", with no trailing break, proves
        // both.
        QTest::keyClick(memo, Qt::Key_Return, Qt::ControlModifier);
        QTest::keyClicks(memo, "b");
        EXPECT_EQ(w->focusWidget(), memo);
        QTest::keyClick(memo, Qt::Key_Return);
        EXPECT_EQ(w->focusWidget(), w->control("LSQK"));
        EXPECT_EQ(w->record().value("ZXQK").toString(), "a\nb");
        // The assessed departments come from earlier rows of any department.
        sql("insert into GSP_ZDJCKHJL (BMBM, ZDMC, KHBM) values ('02', 'x', '质管部')");
        leave(*w);
    }
    {
        // A fresh window is opened because the row was inserted while the first one was already
        // up. That row belongs to department 02 and the operator to 01, so finding its text shows
        // that the offer is not narrowed to the operator's department.
        auto w = edit(RulesInspectionRegister());
        auto* offered = qobject_cast<QComboBox*>(w->control("KHBM"));
        EXPECT_GE(offered->findText(QStringLiteral("质管部")), 0);
        leave(*w);
    }
    auto w = edit(AdverseReactionRegister());
    auto* memo = qobject_cast<QPlainTextEdit*>(w->control("BLFY_SJMS"));
    ASSERT_NE(memo, nullptr);
    memo->setFocus();
    QTest::keyClicks(memo, "a");
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->control("BLFY_QT"));
    // The key goes to a memo that is still empty. Its record value staying empty, checked below,
    // shows that Ctrl+Enter moved the focus without leaving a line break behind.
    QTest::keyClick(w->control("BLFY_QT"), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(w->focusWidget(), w->control("BLFY_BGR")) << "no hint: Ctrl+Enter moves on as well";
    EXPECT_EQ(w->record().value("BLFY_SJMS").toString(), "a");
    EXPECT_EQ(w->record().value("BLFY_QT").toString(), QString());
    leave(*w);
}

TEST_P(QualityBooksTest, AReactionReportsChoicesTakeOnlyTheirItemsAndItsPagesOpenOnTheFirst)
{
    auto w = edit(AdverseReactionRegister());
    for (const char* name : {"PageControl1", "PageControl2"}) {
        auto* pages = w->findChild<QTabWidget*>(name);
        ASSERT_NE(pages, nullptr) << name;
        EXPECT_EQ(pages->count(), 3);
        EXPECT_EQ(pages->currentIndex(), 0);
    }
    EXPECT_EQ(w->findChild<QTabWidget*>("PageControl1")->tabText(0), QStringLiteral("可疑药品1"));
    EXPECT_EQ(w->findChild<QTabWidget*>("PageControl2")->tabText(2), QStringLiteral("并用药品3"));
    // Counting the choices guards the loop itself: if a control changed its kind, the loop would
    // skip it silently and only the total of 16 would tell.
    int choices = 0;
    for (const EditControl& c : AdverseReactionRegister().controls) {
        if (c.kind != ControlKind::Choice)
            continue;
        ++choices;
        auto* box = qobject_cast<QComboBox*>(w->control(c.column.text()));
        EXPECT_FALSE(box->isEditable()) << c.column.text().toStdString();
        // HZ_XB starts on its first item because a new report has a default for it. The other
        // choices start with nothing chosen, so that a report does not state something nobody
        // entered.
        EXPECT_EQ(box->currentIndex(), c.column.text() == "HZ_XB" ? 0 : -1) << c.column.text().toStdString();
    }
    EXPECT_EQ(choices, 16);
    int typed = 0;
    for (const EditControl& c : AdverseReactionRegister().controls)
        typed += c.group.contains(u'|') ? 1 : 0;
    EXPECT_EQ(typed, 42);
    give(*w, "BM_BM", "R-1");
    give(*w, "BLFYJG_JG", "死亡");
    give(*w, "KYYP3_PH", "B9");
    prompter.clear();
    w->btSave->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(scalar("select BLFYJG_JG from GSP_YPBLFYBG").toString(), QStringLiteral("死亡"));
    EXPECT_EQ(scalar("select KYYP3_PH from GSP_YPBLFYBG").toString(), "B9");
    w->reject();

    // A stored value that is no item shows no choice; codes may repeat.
    sql("insert into GSP_YPBLFYBG (BMBM, BM_BM, BM_CD, BLFY_FSRQ, YY_BGRQ) values ('01', 'R-1', '较重', :d, :d)",
        {{"d", QDateTime(QDate(2026, 6, 1), QTime(0, 0))}});
    testkit::ChildTabs tabs(*dm);
    TRegisterListForm* list = AdverseReactionRegister().makeList(nullptr, *dm);
    list->tbHZClick();
    ASSERT_EQ(list->rows().count(), 2);
    // Row 1 is the report inserted by hand; row 0 is the one saved through the window. Both carry
    // the code R-1, which is what shows that codes may repeat.
    list->setCurrentRow(1);
    auto again = edit(AdverseReactionRegister(), list);
    // The box has no item for 较重 and shows nothing, yet the record keeps the value. Opening such a
    // report must not blank what it stored.
    EXPECT_EQ(qobject_cast<QComboBox*>(again->control("BM_CD"))->currentIndex(), -1);
    EXPECT_EQ(again->record().value("BM_CD").toString(), QStringLiteral("较重"));
    again->reject();
    list->close();
}

TEST_P(QualityBooksTest, ControlsAfterTheButtonsAreTabbedAfterThem)
{
    // These windows have controls that follow the buttons in tab order: the fields up to before,
    // then the buttons, then afterButtons.
    const struct {
        const RegisterDescription* d;
        const char* before;  // the control the last one before the buttons tabs from
        const char* afterButtons;
    } windows[] = {{&HealthCheckRegister(), "CQCS", "XCTJSJ"}, {&TrainingPlanRegister(), "BZ", "KHFS"}};
    for (const auto& c : windows) {
        auto w = edit(*c.d);
        w->control(c.before)->setFocus();
        QTest::keyClick(w->control(c.before), Qt::Key_Tab);
        // Tab lands on the first button that is shown: btPrior where the window has it visible,
        // otherwise btSave.
        EXPECT_EQ(w->focusWidget(), w->btPrior->isVisible() ? w->btPrior : w->btSave) << c.before;
        w->btExit->setFocus();
        QTest::keyClick(w->btExit, Qt::Key_Tab);
        EXPECT_EQ(w->focusWidget(), w->control(c.afterButtons)) << c.afterButtons;
        leave(*w);
    }
}

// ---- The personal health file -----------------------------------------------------------------

TEST_P(QualityBooksTest, ThePersonalFileFindsAPersonByTheWholeNameWithinTheOperatorsDepartments)
{
    // Adds one health check directly to the table. Midnight is appended to the date, so callers
    // pass the day alone.
    auto check = [&](const char* dept, const char* name, const char* date, const char* item) {
        sql("insert into GSP_YGJKJCJL (BMBM, BMMC, XM, XB, NL, GWZW, JCRQ, JCXM, CZY) "
            "values (:bm, '店', :xm, '女', '30', '营业员', :rq, :xmu, '王五')",
            {{"bm", dept}, {"xm", QString::fromUtf8(name)}, {"rq", QString(date) + " 00:00:00"}, {"xmu", QString::fromUtf8(item)}});
    };
    // The data tells three mistakes apart: the same name in two departments for the rights, 李四光
    // for a match by the beginning of the name, and a May row inserted before the March one for
    // the order of the list.
    check("02", "李四", "2026-05-01", "乙肝");
    check("01", "李四", "2026-03-01", "胸透");
    check("01", "李四光", "2026-03-02", "血常规");

    testkit::ChildTabs tabs(*dm);
    TRegisterListForm* list = HealthFileRegister().makeList(nullptr, *dm);
    shown(*list);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("企业员工个人健康档案"));
    EXPECT_TRUE(list->DBLookupComboboxEh_BM->isHidden());
    EXPECT_TRUE(list->tbTJ->isHidden());
    // The period starts on the first day of the session's year, so both checks of 李四, from March
    // and May, fall inside it without the test touching the pickers.
    EXPECT_EQ(list->DateTimePicker1->date(), QDate(2026, 1, 1));
    EXPECT_EQ(list->DateTimePicker2->date(), dm->SessionDate);
    QLineEdit* name = NameBox(*list);
    ASSERT_NE(name, nullptr);

    prompter.clear();
    list->tbHZClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[姓名]！")});
    EXPECT_EQ(QApplication::focusWidget(), name);
    // A refused query leaves the list as not queried, so a missing name cannot be mistaken for a
    // person without any checks.
    EXPECT_FALSE(list->queried());
    // 新增 with no name: the list is not queried after the window closes.
    testkit::onNextModal([&](QWidget* m) {
        // The answer is given inside the handler, which runs during tbAddClick() and so after the
        // clear() that stands between the two.
        prompter.answerYes();
        static_cast<QDialog*>(m)->reject();
    });
    prompter.clear();
    list->tbAddClick();
    EXPECT_FALSE(list->queried());
    // The question about leaving is the sole prompt. A query after the window closed would have
    // added the one about the missing name.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("数据还没有保存，您确信要退出吗？")});

    auto listed = [&] {
        QStringList out;
        for (int r = 0; r < list->rows().count(); ++r)
            out << list->rows().value(r, "JCXM").toString();
        return out;
    };
    // For admin the rights text is empty and both departments are searched. The clerk's rights are
    // a quoted list, so with '01' one of the two checks of 李四 remains, and with '02' the check of
    // 李四光, kept in 01, is not found.
    const struct {
        const char* typed;
        const char* login;
        const char* rights;
        QStringList expected;
    } cases[] = {
        {"李", "admin", "", {}},
        {"李四", "admin", "", {"胸透", "乙肝"}},
        {"李四", "clerk", "'01'", {"胸透"}},
        {"李四光", "clerk", "'02'", {}},
    };
    for (const auto& c : cases) {
        dm->LoginName = c.login;
        dm->DeptRights = c.rights;
        name->setText(QString::fromUtf8(c.typed));
        list->tbHZClick();
        EXPECT_EQ(listed(), c.expected) << c.typed << " " << c.login;
    }
    // Back to admin, because the export below counts on both checks of 李四.
    dm->LoginName = "admin";
    dm->DeptRights = "";
    name->setText(QStringLiteral("李四"));
    list->tbHZClick();
    // reportValue() gives an optional; value_or() turns a missing name into an empty variant, so
    // that case fails the comparison instead of throwing.
    EXPECT_EQ(list->reportValue("姓名").value_or(QVariant()).toString(), QStringLiteral("李四"));
    EXPECT_EQ(list->reportValue("起始日期").value_or(QVariant()).toString(), "2026-01-01 00:00:00");

    // The plain print as the export: the period, no name, the list-only fields; a format gets the name.
    const QString plain = plainPrint(*list);
    // The period ends at the last second of the session day, so a check made during that day still
    // counts.
    EXPECT_TRUE(plain.contains(QStringLiteral("日期范围:2026-01-01 00:00:00至2026-06-01 23:59:59"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("营业员"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("岗位职务"))) << plain.toStdString();
    EXPECT_FALSE(plain.contains(QStringLiteral("李四"))) << plain.toStdString();
    storeFormat(*list, "YGJKDA", QStringLiteral("[姓名]:[起始日期]~[截止日期]"));
    ASSERT_FALSE(list->FormatFile.isEmpty());
    QFile::remove(dir.filePath("out.pdf"));
    // No handler for a preview is set here: with a format loaded the click writes the PDF
    // directly, unlike the plain table, which plainPrint() has to print from the preview.
    list->tbPrintClick();
    const QString formatted = testkit::PdfPageTexts(dir.filePath("out.pdf")).join("\f");
    EXPECT_TRUE(formatted.contains(QStringLiteral("李四:2026-01-01 00:00:00~2026-06-01 23:59:59"))) << formatted.toStdString();

    // The export leaves the name out and carries what the grid does not show.
    const QString file = dir.filePath("file.xlsx");
    testkit::OpenedUrls opened({"file"});
    testkit::onNextModal([&](QWidget* d) { testkit::acceptFile(qobject_cast<QFileDialog*>(d), file); });
    list->tbDCClick();
    XlsxWorkbook book;
    QString error;
    ASSERT_TRUE(book.Open(file, error)) << error.toStdString();
    XlsxTable sheet;
    ASSERT_TRUE(book.ReadSheet(book.SheetNames().value(0), sheet, error)) << error.toStdString();
    // One title row and the two checks of 李四.
    ASSERT_EQ(sheet.Rows.size(), 3);
    QStringList titles;
    for (const QVariant& v : sheet.Rows[0])
        titles << v.toString();
    for (const char* t : {"性别", "年龄", "岗位职务", "操作员", "检查日期", "检查项目"})
        EXPECT_TRUE(titles.contains(QString::fromUtf8(t))) << t << " in " << titles.join(',').toStdString();
    EXPECT_FALSE(titles.contains(QStringLiteral("姓名")));
    EXPECT_FALSE(titles.contains("ID"));
    QStringList first;
    for (const QVariant& v : sheet.Rows[1])
        first << v.toString();
    // The row is searched as a whole, so the order of the exported columns is left open.
    EXPECT_TRUE(first.contains(QStringLiteral("营业员"))) << first.join(',').toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("李四")));
    list->close();
}

// ---- Training ---------------------------------------------------------------------------------

TEST_P(QualityBooksTest, TheTrainingRecordsNameFilterTakesTheWholeNameWithTheDepartment)
{
    // PXNR repeats the department code so that the two rows of 赵六 differ. Together with 赵六一 below
    // there are three rows, all on the session day.
    for (const char* dept : {"01", "02"})
        sql("insert into GSP_YGPXJL (BMBM, BMMC, XM, PXSJ, PXNR) values (:bm, '店', '赵六', :rq, :nr)",
            {{"bm", dept}, {"rq", "2026-06-01 00:00:00"}, {"nr", QString(dept)}});
    sql("insert into GSP_YGPXJL (BMBM, BMMC, XM, PXSJ, PXNR) values ('01', '店', '赵六一', :rq, 'x')",
        {{"rq", "2026-06-01 00:00:00"}});
    testkit::ChildTabs tabs(*dm);
    TRegisterListForm* list = TrainingRecordRegister().makeList(nullptr, *dm);
    QLineEdit* name = NameBox(*list);
    ASSERT_NE(name, nullptr);
    // A typed name has to equal the stored one: 赵六 gives 2 rows, or 1 with department 01, and 赵
    // gives none. The last text contains quotes and is compared as a plain name; read as part of
    // the statement it would list all three rows.
    const struct {
        const char* typed;
        const char* department;
        int rows;
    } cases[] = {{"", "%", 3}, {"赵六", "%", 2}, {"赵六", "01", 1}, {"赵", "%", 0}, {"赵六' or '1'='1", "%", 0}};
    for (const auto& c : cases) {
        name->setText(QString::fromUtf8(c.typed));
        // "%" is the data of the entry for all departments, so the same lookup serves it and a
        // real code.
        list->DBLookupComboboxEh_BM->setCurrentIndex(list->DBLookupComboboxEh_BM->findData(c.department));
        list->tbHZClick();
        EXPECT_EQ(list->rows().count(), c.rows) << c.typed << " " << c.department;
    }
    list->close();
}

// ---- Pharmacists ------------------------------------------------------------------------------

TEST_P(QualityBooksTest, ThePharmacistListHasNoPeriodAndTakesAConditionUnderAll)
{
    // One certificate ran out in 2020 and the other is valid until 2030, so a list that filtered
    // on YXQ would show one row instead of two.
    sql("insert into GSP_YSXX (BMBM, BMMC, XM, SFZH, ZYZG, YXQ) values "
        "('01', '本店', '甲', '1', '执业药师', '2020-01-01 00:00:00'), ('02', '二店', '乙', '2', '中医师', '2030-01-01 00:00:00')");
    testkit::ChildTabs tabs(*dm);
    TRegisterListForm* list = PharmacistRegister().makeList(nullptr, *dm);
    EXPECT_TRUE(list->DateTimePicker1->isHidden());
    EXPECT_TRUE(list->ComboBox_sd->isHidden());
    EXPECT_EQ(list->DBLookupComboboxEh_BM->currentData().toString(), "%");
    list->tbHZClick();
    EXPECT_EQ(list->rows().count(), 2) << "every pharmacist, an expired certificate too";

    const QList<QueryCondition> items = [&] {
        QList<QueryCondition> out;
        out << QueryCondition{QStringLiteral("职业资格"), QStringLiteral("="), QStringLiteral("中医师"), QStringLiteral("中医师")};
        return out;
    }();
    RegisterListScope scope;
    scope.conditions = items;
    const RegisterStatement s = RegisterListStatement(*dm, PharmacistRegister(), scope);
    // With all departments and no period, the condition is the first term after where. Terms that
    // are simply joined on with and would make a broken statement in just this case.
    EXPECT_FALSE(s.sql.contains("where and", Qt::CaseInsensitive)) << s.sql.toStdString();
    list->Conditions = items;
    list->tbHZClick();
    ASSERT_EQ(list->rows().count(), 1);
    EXPECT_EQ(list->rows().value(0, "XM").toString(), QStringLiteral("乙"));
    // Its print has no page header and answers the department only.
    const QString plain = plainPrint(*list);
    EXPECT_FALSE(plain.contains(QStringLiteral("日期范围"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("中医师"))) << plain.toStdString();
    EXPECT_EQ(list->reportValue("部门").value_or(QVariant()).toString(), list->DBLookupComboboxEh_BM->currentText());
    // Without a period the start date has no value at all, as opposed to an empty one.
    EXPECT_FALSE(list->reportValue("起始日期").has_value());
    list->close();

    auto w = edit(PharmacistRegister());
    EXPECT_EQ(w->picker("YXQ")->date(), dm->SessionDate.addDays(365));
    auto* qualification = qobject_cast<QComboBox*>(w->control("ZYZG"));
    EXPECT_EQ(qualification->count(), 4);
    EXPECT_EQ(qualification->itemText(1), QStringLiteral("临床执业、助理医师"));
    EXPECT_FALSE(qobject_cast<QComboBox*>(w->control("XB"))->isEditable());
    leave(*w);
}

TEST_P(QualityBooksTest, AnArrivalTakesThePharmacistsFirstRowOfTheNameAndThePickedMinute)
{
    // 钱七 is entered twice, first in department 02 with A1 and then in the operator's own 01 with
    // A2. The expected A1 shows that the first row wins and that the operator's department plays
    // no part.
    sql("insert into GSP_YSXX (BMBM, XM, XB, NL, SFZH) values ('02', '钱七', '女', '41', 'A1'), "
        "('01', '钱七', '男', '50', 'A2'), ('01', '孙八', '男', '35', 'B1')");
    auto w = edit(OnDutyRegister());
    auto* names = qobject_cast<QComboBox*>(w->control("XM"));
    EXPECT_GE(names->findText(QStringLiteral("钱七")), 0);
    EXPECT_GE(names->findText(QStringLiteral("孙八")), 0);
    // The unknown 周九 comes last on purpose: the data of 钱七 is in the window by then, so empty
    // values prove that a name without a match clears what the previous one filled in.
    const struct {
        const char* name;
        const char* sex;
        const char* age;
        const char* card;
    } cases[] = {{"孙八", "男", "35", "B1"}, {"钱七", "女", "41", "A1"}, {"周九", "", "", ""}};
    for (const auto& c : cases) {
        give(*w, "XM", QString::fromUtf8(c.name));
        EXPECT_EQ(w->record().value("XB").toString(), QString::fromUtf8(c.sex)) << c.name;
        EXPECT_EQ(w->record().value("NL").toString(), QString::fromUtf8(c.age)) << c.name;
        EXPECT_EQ(w->record().value("SFZH").toString(), QString::fromUtf8(c.card)) << c.name;
        EXPECT_EQ(w->edit("SFZH")->text(), QString::fromUtf8(c.card)) << c.name;
    }
    // Chosen again because 周九 left the window without personal data; the age 35 stored now is what
    // the reload below is compared with.
    give(*w, "XM", QStringLiteral("孙八"));
    // A new arrival starts with the server's clock and not with the fixed SessionDate. Only the
    // day is compared, as the time moves on while the test runs.
    EXPECT_EQ(w->picker("FWSJ")->date(), dm->GetServerNow().date());
    // Two pickers share the column FWSJ, one for the day and one for the time. They are stored as
    // one moment, here 2026-06-01 14:05.
    w->picker("FWSJ")->setDate(QDate(2026, 6, 1));
    w->timePicker("FWSJ")->setTime(QTime(14, 5));
    prompter.clear();
    w->btSave->click();
    ASSERT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    const QDateTime at = scalar("select FWSJ from GSP_YSZGFWJL").toDateTime();
    EXPECT_EQ(at.date(), QDate(2026, 6, 1));
    EXPECT_EQ(at.time().hour(), 14);
    EXPECT_EQ(at.time().minute(), 5);
    EXPECT_EQ(scalar("select FWLX from GSP_YSZGFWJL").toString(), QStringLiteral("到岗"));
    w->reject();

    // Listed by whole days; loading the row keeps what it stored.
    testkit::ChildTabs tabs(*dm);
    TRegisterListForm* list = OnDutyRegister().makeList(nullptr, *dm);
    list->DateTimePicker1->setDate(QDate(2026, 6, 1));
    list->DateTimePicker2->setDate(QDate(2026, 6, 1));
    list->tbHZClick();
    ASSERT_EQ(list->rows().count(), 1);
    // The pharmacist's age is changed behind the saved row. A window that looked the person up
    // again on loading would show 99 instead of the stored 35.
    sql("update GSP_YSXX set NL='99' where XM='孙八'");
    auto again = edit(OnDutyRegister(), list);
    EXPECT_EQ(again->edit("NL")->text(), "35") << "a stored row is not looked up again";
    EXPECT_EQ(again->timePicker("FWSJ")->time().minute(), 5);
    again->reject();
    list->close();
}

// TEST_P only defines the cases; this line is what makes them run, once for each parameter.
INSTANTIATE_BOTH_KINDS(QualityBooksTest);

}  // namespace
