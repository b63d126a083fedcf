/*
 * Checks the import window TFormImportData, which copies the rows of an .xlsx sheet into the grid
 * of whichever form opened it. A Target plays that form; the window builds one mapping row for
 * each of its visible columns, the operator pairs them with sheet titles, and the import appends
 * typed rows to the Target's row set. Mappings are kept in GG_IMPORT under a key, here "DHD", and
 * are written when the save button is pressed. The usual order is browse, map, import: the titles
 * are looked up in the sheet opened last, and a failed opening leaves none to import from.
 */
#include "ImportDataForm.h"

#include "db/RowSet.h"
#include "ui/DataGrid.h"
#include "CellEditor.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "Workbooks.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLocalServer>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The caller's side: document lines held in memory behind a grid, one column hidden.
struct Target {
    // The model is built on rows in the initialiser list, which works because rows is declared
    // before it.
    explicit Target(db::Connection& c) : rows(c), model(rows)
    {
        rows.AddColumn({"BM", "varchar", 0, false, 20});
        rows.AddColumn({"MC", "varchar"});
        rows.AddColumn({"SL", "numeric", 2});
        rows.AddColumn({"RQ", "datetime"});
        rows.AddColumn({"ID", "int"});
        // The model goes in before the titles are set, since the loop below indexes the grid's
        // columns, and these follow the row set's five columns.
        grid.setModel(&model);
        const QStringList titles = {"编码", "名称", "数量", "日期"};
        // Four titles for five columns: the loop covers indexes 0 to 3 and leaves ID untitled.
        for (int i = 0; i < titles.size(); ++i)
            grid.columns()[i].title = titles[i];
        // Index 4 is ID. Hiding it here is what lets the tests see that a hidden column gets no
        // mapping row.
        grid.columns()[4].visible = false;
        grid.applyColumns();
    }
    // The order of these members matters: destruction runs backwards, so the grid goes first, then
    // the model it shows, then the rows beneath them.
    RowSet rows;
    RowSetModel model;
    DataGrid grid;
};

class ImportDataTest : public testkit::DataModuleTest {
protected:
    // Gives a path in the temporary directory and creates nothing, so it also serves for a file
    // meant to be missing.
    QString file(const QString& name) const { return dir.filePath(name); }
    QString workbook(const QString& name, const QList<QVariantList>& rows, const QString& sheet = "Sheet1")
    {
        const QString path = file(name);
        // A failed write is reported but does not stop the test. Writing under a name used before
        // replaces that workbook, which a test uses to mend a sheet.
        EXPECT_TRUE(testkit::WriteSimpleWorkbook(path, sheet, rows));
        return path;
    }
    // "浏览..." with the path typed into the file dialog.
    static void browse(TFormImportData& w, const QString& path)
    {
        // Set up before the click, which blocks while the dialog is open. That is also why
        // capturing the path by reference works: this function has not returned when the lambda
        // runs. An assertion failing inside leaves the lambda, not the test.
        testkit::onNextModal([&](QWidget* d) {
            auto* dialog = qobject_cast<QFileDialog*>(d);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("选择数据源"));
            EXPECT_EQ(dialog->nameFilters(), QStringList{"Excel files (*.xlsx)"});
            // "fileNameEdit" is the object name of the line edit in Qt's own file dialog, so this
            // needs that dialog and not the platform's native one.
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
            // QFileDialog declares accept as protected; through the base class it is public, and
            // being virtual it still runs the file dialog's version.
            static_cast<QDialog*>(dialog)->accept();
        });
        w.spBrowse->click();
    }
    // Maps one field (by its row's ZD) onto a sheet title, as choosing it in the grid does.
    static void map(TFormImportData& w, const QString& field, const QString& title)
    {
        RowSet& m = w.mapping();
        for (int r = 0; r < m.count(); ++r)
            if (m.value(r, "ZD").toString() == field) {
                // Goes through the grid's model and not the row set, because it is an edit in the
                // grid that also ticks or unticks XZ.
                auto* model = w.mappingGrid()->model();
                model->setData(model->index(r, m.columnIndex("BL")), title, Qt::EditRole);
                return;
            }
        // Reached when no mapping row has that field. Without this failure a misspelt name would
        // leave the mapping unchanged and show up much later.
        ADD_FAILURE() << field.toStdString();
    }
    // Nulls become empty strings here, so "" in an expected list stands for null as well as for
    // empty text; tests that care ask isNull.
    static QStringList column(const RowSet& rows, const QString& name)
    {
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, name).toString();
        return out;
    }
    void import(TFormImportData& w)
    {
        // Cleared first so that texts() afterwards holds this import's prompts alone: the
        // question, then the outcome if there is one. The queued yes answers the question.
        prompter.clear();
        prompter.answerYes();
        w.spImport->click();
    }
    // Counts the saved mapping rows of this key, which is how tests see whether a save really
    // reached the table.
    int stored() { return db::scalar(conn(), "SELECT count(*) FROM GG_IMPORT WHERE BBName='DHD'").toInt(); }
    // The parts of a workbook whose one sheet "Sheet1" holds the given rows.
    static QList<QPair<QByteArray, QByteArray>> workbookParts(const QByteArray& rows, const QByteArray& sheets = {})
    {
        const QByteArray rels =
            R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
            R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>)"
            R"(</Relationships>)";
        // Without a sheets argument the book names the single sheet "Sheet1"; a caller who passes
        // its own sheet elements replaces that entry entirely.
        const QByteArray book =
            R"(<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
            R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>)" +
            (sheets.isEmpty() ? QByteArray(R"(<sheet name="Sheet1" sheetId="1" r:id="rId1"/>)") : sheets) + "</sheets></workbook>";
        // Both relationship ids point at the same sheet1.xml, so a workbook can name two sheets
        // while the package holds one worksheet part.
        const QByteArray bookRels =
            R"(<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
            R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
            R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
            R"(</Relationships>)";
        return {{"_rels/.rels", rels},
                {"xl/workbook.xml", book},
                {"xl/_rels/workbook.xml.rels", bookRels},
                {"xl/worksheets/sheet1.xml", testkit::SheetXml(rows)}};
    }
    // Two sheets, neither of them Sheet1.
    QString twoSheetWorkbook(const QString& name) const
    {
        const QString path = file(name);
        EXPECT_TRUE(testkit::WriteZip(path, workbookParts(R"(<row r="1"><c t="inlineStr"><is><t>编码</t></is></c></row>)",
                                                          R"(<sheet name="Data" sheetId="1" r:id="rId1"/>)"
                                                          R"(<sheet name="Notes" sheetId="2" r:id="rId2"/>)")));
        return path;
    }

    QTemporaryDir dir;
    // A title row and two lines. "001" and "0002" are text, so their zeros must survive; the
    // second line has gaps that must arrive as nulls; and 备注 has no counterpart in the Target.
    const QList<QVariantList> sheet = {
        {"编码", "名称", "数量", "日期", "备注"},
        {"001", QStringLiteral("阿莫西林"), 12.5, "2024-03-01", "x"},
        {"0002", QVariant(), 3, QVariant(), QVariant()},
    };
};

TEST_P(ImportDataTest, ANewKeyStartsFromTheVisibleColumnsUntickedAndASavedMappingComesBack)
{
    Target t(conn());
    {
        // Each window in this test lives in a scope of its own, so whatever the next one shows can
        // only have come from the table or from the grid.
        TFormImportData w(nullptr, t.grid, "DHD", *dm);
        const RowSet& m = w.mapping();
        EXPECT_EQ(column(m, "XH"), QStringList({"1", "2", "3", "4"}));
        EXPECT_EQ(column(m, "ZD"), QStringList({"BM", "MC", "SL", "RQ"}));
        EXPECT_EQ(column(m, "ZDMC"), QStringList({"编码", "名称", "数量", "日期"}));
        EXPECT_EQ(column(m, "XZ"), QStringList({"F", "F", "F", "F"}));
        EXPECT_EQ(column(m, "BL"), QStringList({"", "", "", ""}));
        EXPECT_EQ(stored(), 0);  // nothing written before the definition is saved

        // Choosing a title ticks the row, emptying it unticks it.
        map(w, "SL", "数量");
        EXPECT_EQ(column(m, "XZ"), QStringList({"F", "F", "T", "F"}));
        map(w, "SL", "");
        EXPECT_EQ(column(m, "XZ"), QStringList({"F", "F", "F", "F"}));
        // The two buttons tick and untick every row whatever its title: all four turn T although
        // no title is set at this point.
        w.BitBtn1->click();
        EXPECT_EQ(column(m, "XZ"), QStringList({"T", "T", "T", "T"}));
        w.BitBtn2->click();
        EXPECT_EQ(column(m, "XZ"), QStringList({"F", "F", "F", "F"}));

        map(w, "BM", "编码");
        map(w, "SL", "数量");
        w.tbSave->click();
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
        EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
        EXPECT_EQ(prompter.last().flags, mb::Ok);
        // All four rows are stored, the two without a title too, so the whole definition can be
        // rebuilt at the next opening.
        EXPECT_EQ(stored(), 4);
    }
    {
        TFormImportData w(nullptr, t.grid, "DHD", *dm);
        EXPECT_EQ(column(w.mapping(), "BL"), QStringList({"编码", "", "数量", ""}));
        EXPECT_EQ(column(w.mapping(), "XZ"), QStringList({"T", "F", "T", "F"}));
        // Clearing reaches the table only with the save; then the next opening starts afresh.
        w.tbDelete->click();
        EXPECT_EQ(w.mapping().count(), 0);
        EXPECT_EQ(stored(), 4);
        w.tbSave->click();
        EXPECT_EQ(stored(), 0);
    }
    TFormImportData w(nullptr, t.grid, "DHD", *dm);
    // With no row left for the key, the list is built from the visible columns again, and the
    // final count shows that opening it wrote nothing.
    EXPECT_EQ(column(w.mapping(), "ZD"), QStringList({"BM", "MC", "SL", "RQ"}));
    EXPECT_EQ(column(w.mapping(), "XZ"), QStringList({"F", "F", "F", "F"}));
    EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM GG_IMPORT").toInt(), 0);
}

TEST_P(ImportDataTest, TheSaveTakesATitleStillBeingTyped)
{
    Target t(conn());
    TFormImportData w(nullptr, t.grid, "DHD", *dm);
    // A cell editor takes part in focus handling, so the window has to be shown and active before
    // the editor is opened.
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // The title is still in the cell's editor when the save comes (a click that leaves the focus
    // where it is, as the button's Alt+S does).
    QTableView* view = w.mappingGrid()->view();
    const QModelIndex cell = view->model()->index(0, w.mapping().columnIndex("BL"));
    QWidget* editor = testkit::OpenCellEditor(view, cell);
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
    // Typed over the selection (key clicks carry no Chinese).
    qobject_cast<QLineEdit*>(editor)->insert(QStringLiteral("编码"));
    w.tbSave->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
    // XH 1 is the first mapping row, field BM, whose editor was open. Both the title and the tick
    // it causes must have been taken over before the rows were written.
    EXPECT_EQ(db::scalar(conn(), "SELECT BL FROM GG_IMPORT WHERE BBName='DHD' AND XH=1").toString(), QStringLiteral("编码"));
    EXPECT_EQ(db::scalar(conn(), "SELECT XZ FROM GG_IMPORT WHERE BBName='DHD' AND XH=1").toString(), "T");
    EXPECT_FALSE(w.mapping().HasPendingUpdates());
}

TEST_P(ImportDataTest, AFailedSaveIsToldAfterTheRollbackAndKeepsTheEdits)
{
    Target t(conn());
    TFormImportData w(nullptr, t.grid, "DHD", *dm);
    map(w, "MC", "名称");
    // Another workstation saved a mapping of the key meanwhile.
    db::exec(conn(), "INSERT INTO GG_IMPORT (BBName, XH, ZD, XZ) VALUES ('DHD', 1, 'BM', 'F')");
    w.tbSave->click();
    ASSERT_EQ(prompter.count(), 1);
    // Only the beginning is compared, since the rest is the reason given by the database and its
    // wording depends on that.
    EXPECT_THAT(prompter.last().text.toStdString(), testing::StartsWith("保存失败！原因："));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(prompter.last().flags, mb::IconWarning);
    // The one row is the other workstation's. None of this window's four rows may remain, even if
    // some could have been inserted.
    EXPECT_EQ(stored(), 1);
    // The edits must still be pending after the rollback, otherwise a second attempt would have
    // nothing to save.
    EXPECT_TRUE(w.mapping().HasPendingUpdates());
    EXPECT_EQ(column(w.mapping(), "XZ"), QStringList({"F", "T", "F", "F"}));
}

TEST_P(ImportDataTest, RowsAreAppendedTypedByTheTargetAndASecondImportAppendsNothing)
{
    Target t(conn());
    t.rows.setValue(t.rows.Append(), "BM", "KEEP");  // the caller's own line stays first
    TFormImportData w(nullptr, t.grid, "DHD", *dm);
    browse(w, workbook("lines.xlsx", sheet));
    EXPECT_EQ(w.edFile->text(), file("lines.xlsx"));
    EXPECT_EQ(prompter.count(), 0);
    map(w, "BM", "编码");
    map(w, "MC", "名称");
    map(w, "SL", "数量");
    map(w, "RQ", "日期");

    import(w);
    EXPECT_EQ(prompter.texts(), QStringList({"您确信要导入数据吗?", "导入成功！"}));
    EXPECT_EQ(prompter.prompts().first().flags, mb::YesNo | mb::IconQuestion | mb::DefaultButton2);
    EXPECT_EQ(prompter.last().flags, mb::Ok);
    ASSERT_EQ(t.rows.count(), 3);
    EXPECT_EQ(column(t.rows, "BM"), QStringList({"KEEP", "001", "0002"}));
    EXPECT_EQ(t.rows.value(1, "MC").toString(), QStringLiteral("阿莫西林"));
    // The target column decides the type: the number cell becomes numeric 12.5, and below the text
    // "2024-03-01" becomes a datetime at midnight.
    EXPECT_DOUBLE_EQ(t.rows.value(1, "SL").toDouble(), 12.5);
    EXPECT_EQ(t.rows.value(1, "RQ").toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0)));
    // Empty cells arrive as nulls.
    EXPECT_TRUE(t.rows.value(2, "MC").isNull());
    EXPECT_TRUE(t.rows.value(2, "RQ").isNull());
    // The imported lines are marked as new, so they count as inserts in the caller's row set just
    // like lines added by hand.
    EXPECT_EQ(t.rows.state(2), RowSet::State::Inserted);
    EXPECT_EQ(t.model.rowCount(), 3);  // the caller's grid shows them

    import(w);
    // The second run asks and reports success as before, yet the count stays at 3, because the
    // lines of this sheet have already been taken.
    EXPECT_EQ(prompter.texts(), QStringList({"您确信要导入数据吗?", "导入成功！"}));
    EXPECT_EQ(t.rows.count(), 3);

    // Browsing again starts the sheet over.
    browse(w, file("lines.xlsx"));
    import(w);
    // Opening the file again makes its two lines available once more: 3 + 2 = 5.
    EXPECT_EQ(t.rows.count(), 5);
}

TEST_P(ImportDataTest, AValueTheColumnCannotHoldStopsTheImportNamesRowColumnAndValueAndAppendsNothing)
{
    Target t(conn());
    t.rows.setValue(t.rows.Append(), "BM", "KEEP");
    TFormImportData w(nullptr, t.grid, "DHD", *dm);
    // A copy, since the shared sheet is const and this test goes on to add a bad line and later
    // mend it.
    QList<QVariantList> rows = sheet;
    // The bad value sits in the middle on purpose: good lines come before and after it, so a
    // partial import in either direction would show.
    rows << QVariantList{"003", "C", "abc", QVariant(), QVariant()} << QVariantList{"004", "D", 1, QVariant(), QVariant()};
    browse(w, workbook("bad.xlsx", rows));
    map(w, "BM", "编码");
    map(w, "SL", "数量");
    // Two rows naming one title: the later one fills it.
    map(w, "MC", "编码");

    import(w);
    ASSERT_EQ(prompter.count(), 2);
    // The number counts the sheet's rows including the titles: titles 1, 001 in row 2, 0002 in row
    // 3, and 003 with "abc" in row 4.
    EXPECT_EQ(prompter.last().text, QStringLiteral("导入失败！原因：第4行[数量]列的值“abc”不能存入[数量]"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(prompter.last().flags, mb::IconWarning);
    // All or nothing: the rows before the bad one are not left behind.
    EXPECT_EQ(column(t.rows, "BM"), QStringList{"KEEP"});
    EXPECT_EQ(t.model.rowCount(), 1);

    // The mended sheet goes in once, whole.
    rows[3][2] = 7;
    // Index [3][2] was the "abc" cell: fourth row, third column. The mapping is not set again, so
    // it has to survive the new browse.
    browse(w, workbook("bad.xlsx", rows));
    import(w);
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("导入成功！"));
    // MC holds the codes because its mapping row comes after BM's and names the same title. The
    // first entry is empty because the KEEP line has no MC.
    EXPECT_EQ(column(t.rows, "MC"), QStringList({"", "001", "0002", "003", "004"}));
    EXPECT_EQ(column(t.rows, "SL"), QStringList({"", "12.5", "3", "7", "1"}));
}

// Sheets of other programs: a workbook's only sheet whatever its name, text dates with "/" or ".".
TEST_P(ImportDataTest, TheOnlySheetOfAWorkbookAndTextDatesOfOtherProgramsAreRead)
{
    Target t(conn());
    TFormImportData w(nullptr, t.grid, "DHD", *dm);
    const QList<QVariantList> rows = {
        {"编码", "日期"},
        {"1", "2025/12/1"},
        {"2", "2025.12.1"},
        {"3", "2025-12-1"},
        {"4", "2025/12/1 10:11:12"},
    };
    // The sheet is called "Data". It is accepted without a prompt as the only one in the book,
    // whereas a book with two sheets and no Sheet1 is refused further down.
    browse(w, workbook("data.xlsx", rows, "Data"));
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
    map(w, "BM", "编码");
    map(w, "RQ", "日期");
    import(w);
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("导入成功！"));
    ASSERT_EQ(t.rows.count(), 4);
    // The first three spellings mean the same day, written without leading zeros, and must all
    // give midnight of 1 December 2025.
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(t.rows.value(r, "RQ").toDateTime(), QDateTime(QDate(2025, 12, 1), QTime(0, 0))) << r;
    EXPECT_EQ(t.rows.value(3, "RQ").toDateTime(), QDateTime(QDate(2025, 12, 1), QTime(10, 11, 12)));

    // Mixed separators are no date.
    t.rows.RemoveFrom(0);
    // The target was emptied just before, so a count of 0 afterwards shows that the refused line
    // left nothing. The date "2025/12-1" stands in sheet row 2, as the message says.
    browse(w, workbook("mixed.xlsx", {{"编码", "日期"}, {"1", "2025/12-1"}}));
    import(w);
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("导入失败！原因：第2行[日期]列的值“2025/12-1”不能存入[日期]"));
    EXPECT_EQ(t.rows.count(), 0);
}

TEST_P(ImportDataTest, RefusalsBeforeAnyRowIsAppended)
{
    Target t(conn());
    TFormImportData w(nullptr, t.grid, "DHD", *dm);
    const QString good = workbook("good.xlsx", sheet);
    QFile xls(file("old.xls"));
    ASSERT_TRUE(xls.open(QIODevice::WriteOnly));
    // Eight header bytes and 504 zeros make 512 bytes, enough for the file to be told apart as an
    // old .xls although it holds no workbook.
    xls.write(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0'));
    xls.close();
    const QString twoSheets = twoSheetWorkbook("two.xlsx");
    // A number cell whose text is no number.
    const QString broken = file("broken.xlsx");
    // The cell A2 has no type attribute, which in SpreadsheetML means a number, so its text "x"
    // cannot be read. The refusal has to name the cell.
    ASSERT_TRUE(testkit::WriteZip(broken, workbookParts(R"(<row r="1"><c t="inlineStr"><is><t>编码</t></is></c></row>)"
                                                        R"(<row r="2"><c r="A2"><v>x</v></c></row>)")));
    // A file that no one can open, whatever their rights (the tests may run as root): a socket.
    const QString heldFile = file("held.xlsx");
    QLocalServer socket;
    // The server object must live until the table below has been worked through, because it is
    // what keeps the socket at this path.
    ASSERT_TRUE(socket.listen(heldFile));
    QString unreadable;
    {
        XlsxWorkbook probe;
        // The probe fetches the reason the reader gives for this file, so the expected message can
        // be put together from it instead of fixing a text that the system may word differently.
        ASSERT_FALSE(probe.Open(heldFile, unreadable));
        ASSERT_TRUE(probe.FileUnreadable());
    }

    // No file has been chosen, so the refusal comes before the question: one prompt, and no answer
    // needs to be queued.
    w.spImport->click();
    EXPECT_EQ(prompter.texts(), QStringList{"请先选择[数据源文件]！"});
    EXPECT_EQ(prompter.last().flags, mb::IconWarning);

    const struct {
        QString path;
        QString text;
        QString caption;
    } opening[] = {
        {file("missing.xlsx"), "[数据源文件]不存在！", "提示："},
        {xls.fileName(), "这是Excel 97-2003工作簿(.xls)，只能导入.xlsx工作簿，请先在Excel中另存为.xlsx", "出错信息"},
        // What is wrong inside the file: closing it elsewhere would not help, so no such advice.
        {twoSheets, "打开数据源文件失败！\n\n失败原因：工作簿中没有名为[Sheet1]的工作表", "提示："},
        {broken, "打开数据源文件失败！\n\n失败原因：工作表的单元格A2的数值“x”无法识别", "提示："},
        // A file that cannot be opened at all: the advice.
        {heldFile,
         "打开数据源文件失败！\n\n失败原因：" + unreadable + "\n\n解决方法：请先关闭[" + heldFile + "]，然后再尝试导入!",
         "提示："},
        {workbook("empty.xlsx", {}), "[数据源文件]无数据！", "提示："},
    };
    // The same window goes through all the files, so every entry also shows that an earlier
    // failure does not spoil the next opening.
    for (const auto& c : opening) {
        SCOPED_TRACE(c.path.toStdString());
        prompter.clear();
        browse(w, c.path);
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().text, c.text);
        EXPECT_EQ(prompter.last().caption, c.caption);
        // A failed opening leaves no workbook to import from.
        prompter.clear();
        w.spImport->click();
        EXPECT_EQ(prompter.texts(), QStringList{"请先选择[数据源文件]！"});
    }

    browse(w, good);
    prompter.clear();
    // With a good file open the question does come. Declining it must end the import without a
    // further message.
    prompter.answerNo();
    w.spImport->click();
    EXPECT_EQ(prompter.texts(), QStringList{"您确信要导入数据吗?"});

    import(w);
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("请先设置[数据源文件表栏]，然后再导入！"));

    // A saved title the sheet lacks: the mapping grid is left on that row.
    RowSet& m = w.mapping();
    // Written straight into the row set, as a saved mapping would be, so the tick is set by hand
    // too. Row 2 is SL, and 单价 is not among the titles of the sheet.
    m.setValue(2, "BL", QStringLiteral("单价"));
    m.setValue(2, "XZ", "T");
    // BM is mapped properly, so a good row precedes the faulty one and the grid has to move on to
    // row 2 instead of stopping at the first.
    map(w, "BM", "编码");
    import(w);
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("当前行的[数据源文件表栏]在[数据源文件]中不存在！"));
    EXPECT_EQ(w.mappingGrid()->view()->currentIndex().row(), 2);

    // Field names come from the caller's columns only.
    m.setValue(2, "BL", QString());
    m.setValue(2, "XZ", "F");
    // Row 0 is still ticked and has a valid title; only its field name no longer matches a column
    // of the target. The message names the row by its ZDMC, 编码.
    m.setValue(0, "ZD", "BM; DROP TABLE GG_IMPORT");
    import(w);
    EXPECT_EQ(prompter.texts().last(), QStringLiteral("导入失败！原因：[编码]不是要导入数据的字段"));
    EXPECT_EQ(t.rows.count(), 0);

    // An empty mapping ends without a word.
    w.tbDelete->click();
    import(w);
    // With no mapping rows left there is nothing to object to and nothing to report: the question
    // is the only prompt, and no success message follows.
    EXPECT_EQ(prompter.texts(), QStringList{"您确信要导入数据吗?"});
    EXPECT_EQ(t.rows.count(), 0);
}

// Needed for the tests above to run at all, as googletest leaves a TEST_P suite idle until it is
// instantiated.
INSTANTIATE_BOTH_KINDS(ImportDataTest);

}  // namespace
