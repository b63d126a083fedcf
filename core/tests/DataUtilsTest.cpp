/*
 * Exercises the data helpers in two settings: on row sets held in memory, and on real tables
 * through a fixture that repeats its cases for both database kinds. The memory cases build columns
 * with AddField, fill rows through the helper under test and compare the result as FieldText
 * strings, so a refused value shows up as an empty text. The database cases share the tables and
 * the four BM_T rows made in prepare(), and add further rows themselves. Within a case the steps
 * build on one another: later expectations count on rows that earlier statements changed or
 * deleted.
 */
#include "catalogue/AccountSetBuilder.h"
#include "session/DMForm.h"
#include "docs/DataUtils.h"
#include "docs/DocumentHelpers.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "CatalogueRows.h"
#include "TestDatabase.h"

#include <QFile>
#include <QJsonDocument>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <tuple>

namespace {

// ---- sets in memory (no database) ----

// A set in memory over a connection that is never opened.
struct MemorySet {
    // Must stay declared before rs: members are initialised in order of declaration, and rs is
    // constructed from this connection.
    db::Connection none;
    RowSet rs{none};
    // Returns the set itself so that columns can be chained in one statement. The caption is
    // empty, the width 0 and the column visible, since these cases look at values and not at
    // display.
    MemorySet& field(const QString& name, const QString& type, int size = 0)
    {
        TDataSetUtils::AddField(rs, name, QString(), type, size, 0, true);
        return *this;
    }
    // Gives one row as texts in column order, which lets a whole row be compared with one list.
    // Empty fields come out as "", the same as fields whose value was refused.
    QStringList texts(int row) const
    {
        QStringList out;
        for (int i = 0; i < rs.columns().size(); ++i)
            out << FieldText(rs, row, i);
        return out;
    }
};

// One value offered to a one-column set: type and size define the column, accepted is the expected
// result of TrySetValue. For a refused input text is "", because the row is new and the refusal
// leaves its field empty.
struct FieldCase {
    const char* type;
    int size;
    const char* input;
    bool accepted;
    const char* text;  // FieldText afterwards
};

class DataUtilFieldKinds : public ::testing::TestWithParam<FieldCase> {};

}  // namespace

TEST_P(DataUtilFieldKinds, AcceptsWhatTheKindHoldsAndReadsItBack)
{
    const FieldCase& c = GetParam();
    MemorySet m;
    m.field("F", c.type, c.size);
    // Append returns the index of the new row, and that index addresses the field in both checks
    // below.
    const int r = m.rs.Append();
    EXPECT_EQ(m.rs.TrySetValue(r, 0, QString::fromUtf8(c.input)), c.accepted);
    EXPECT_EQ(FieldText(m.rs, r, 0), QString::fromUtf8(c.text));
}

// Decimals are kept to four places, so 12.34567 reads back as 12.3457. A datetime of size 10 shows
// the date alone, while size 19 shows the time as well. Text size counts characters, not bytes:
// "中文" takes six bytes in UTF-8 and still fits size 2, under a type name that is simply treated as
// text. An empty input is accepted even by an int and leaves the field empty.
INSTANTIATE_TEST_SUITE_P(Cases, DataUtilFieldKinds,
                         ::testing::Values(FieldCase{"int", 0, "42", true, "42"}, FieldCase{"int", 0, "4x", false, ""},
                                           FieldCase{"int", 0, "12.5", false, ""},
                                           FieldCase{"decimal", 0, "12.34567", true, "12.3457"},
                                           FieldCase{"decimal", 0, "abc", false, ""},
                                           FieldCase{"decimal", 0, "1234567890123", false, ""},  // 13 whole digits
                                           FieldCase{"date", 0, "2024-05-06", true, "2024-05-06"},
                                           FieldCase{"date", 0, "2024-02-30", false, ""},
                                           FieldCase{"datetime", 10, "2024-05-06 10:11:12", true, "2024-05-06"},
                                           FieldCase{"datetime", 19, "2024-05-06 10:11:12", true, "2024-05-06 10:11:12"},
                                           FieldCase{"varchar", 3, "abc", true, "abc"},
                                           FieldCase{"varchar", 3, "abcd", false, ""},
                                           FieldCase{"anything", 2, "中文", true, "中文"},
                                           FieldCase{"int", 0, "", true, ""}));

TEST(DataUtilAddField, KeepsCaptionWidthAndVisibility)
{
    MemorySet m;
    // After the type come size, display width and visibility, in that order; the two numbers are
    // easily swapped. Here size is 0 and width 12, while the next call has size 50 and width 0.
    TDataSetUtils::AddField(m.rs, "SL", "数量", "decimal", 0, 12, false);
    TDataSetUtils::AddField(m.rs, "MC", "", "varchar", 50, 0, true);
    ASSERT_EQ(m.rs.columns().size(), 2);
    EXPECT_EQ(m.rs.columns()[0].display.caption, QStringLiteral("数量"));
    EXPECT_EQ(m.rs.columns()[0].display.width, 12);
    EXPECT_FALSE(m.rs.columns()[0].display.visible);
    EXPECT_EQ(m.rs.columns()[1].display.width, 0);
    EXPECT_THROW(TDataSetUtils::AddField(m.rs, "sl", "", "int", 0, 0, true), db::DbError) << "names are case-blind";
    // Adding columns ties the set to no database table, so the table name stays empty.
    EXPECT_TRUE(m.rs.table().isEmpty());
}

TEST(DataUtilMemorySet, FilledRowsAreNotPendingAndCanBeFiltered)
{
    MemorySet m;
    m.field("BM", "varchar", 10);
    for (const char* bm : {"01", "02", "03"})
        m.rs.setValue(m.rs.Append(), 0, bm);
    // Turns the three appended rows into the set's settled state. After this nothing is pending,
    // and CancelUpdates further down has no insertions left to take back.
    m.rs.MergeChangeLog();
    EXPECT_FALSE(m.rs.HasPendingUpdates());
    // The predicate keeps the rows for which it returns true. Row "02" is hidden rather than
    // removed: count() drops from 3 to 2 and returns to 3 once the filter is cleared.
    m.rs.SetFilter([](const RowSet& s, int row) { return s.value(row, 0).toString() != "02"; });
    EXPECT_EQ(m.rs.count(), 2);
    m.rs.ClearFilter();
    m.rs.CancelUpdates();
    EXPECT_EQ(m.rs.count(), 3) << "cancelling keeps the merged rows";
}

// A condition loses its leading blanks and one leading "and" in any case, then gets " where " in
// front. So "  and x=1" becomes " x=1" and ends with two blanks after "where". If nothing remains,
// as with " and ", the result is empty, so that no bare "where" gets into a statement. An opening
// bracket ends the word "and" just as a blank does.
TEST(DataUtilMakeWhereText, Cases)
{
    const QList<QPair<QString, QString>> cases{
        {"  and x=1", " where  x=1"},    // the blank after "and" stays
        {"AND x=1", " where  x=1"},
        {"   ", ""},
        {"", ""},
        {"x=1", " where x=1"},
        {"android=1", " where android=1"},  // "and" only as a word
        {"and(x=1 or y=2)", " where (x=1 or y=2)"},
        {" and ", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeWhereText(c.first), c.second) << c.first.toStdString();
    // The SqlFilter overload rewrites the text alone; the bound values must come through
    // unchanged, or :c would have no value when the statement runs.
    const SqlFilter f = MakeWhereText(SqlFilter{" and code=:c", {{"c", "A"}}});
    EXPECT_EQ(f.sql, " where  code=:c");
    ASSERT_EQ(f.params.size(), 1);
    EXPECT_EQ(f.params[0].second.toString(), "A");
}

namespace {

// Writes the bytes as given, without text translation, so line ends and encodings reach the loader
// exactly as the test spells them. An existing file of that name is replaced. Leaving the function
// closes the file, which flushes it before the caller reads it. The path is valid as long as the
// caller's QTemporaryDir lives.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write the test file");
    return path;
}

}  // namespace

TEST(DataUtilTextFile, SplitsLinesIntoFields)
{
    QTemporaryDir dir;
    MemorySet m;
    m.field("A", "varchar", 20).field("B", "varchar", 20).field("N", "int");
    // The adjacent literals form one file of eight lines with mixed line ends. They cover a run of
    // tab and blanks as a single separator, quotes around a blank, a doubled quote inside quotes,
    // an empty line, and a last line that ends without closing its quote.
    const QString file = writeFile(dir, "in.txt",
                                   "a b\r\n"
                                   "\"a b\"\tc\n"
                                   "x\t\t y\r\n"
                                   "\"say \"\"hi\"\"\"\n"
                                   "\n"
                                   "u v w 7\n"
                                   "p q 5\n"
                                   "\"open quote\tstill");
    LoadTextFileToDataSet(file, m.rs, true);
    const QList<QStringList> expected{
        {"a", "b", ""},        {"a b", "c", ""}, {"x", "y", ""}, {"say \"hi\"", "", ""},
        {"", "", ""},          // an empty line is an empty row
        {"u", "v", ""},        // "w" is no number: skipped; the fourth part has no column
        {"p", "q", "5"},       {"open quote\tstill", "", ""},
    };
    // Stops the test on a wrong row count, since the loop below indexes rows up to the expected
    // number.
    ASSERT_EQ(m.rs.count(), expected.size());
    for (int r = 0; r < expected.size(); ++r)
        EXPECT_EQ(m.texts(r), expected[r]) << "line " << r + 1;
}

// The last argument of the loader chooses between UTF-8 (true) and GBK (false). A byte order mark
// outweighs it: the third case passes false and is still read as UTF-8.
TEST(DataUtilTextFile, EncodingsAndAMissingFile)
{
    QTemporaryDir dir;
    QStringEncoder gbk("GBK");
    // GBK is not among the encodings Qt always provides, so the test stops here if the encoder is
    // unavailable instead of comparing bytes that were never encoded.
    ASSERT_TRUE(gbk.isValid());
    const QByteArray gbkBytes = gbk.encode(QStringLiteral("中文 b"));
    for (const auto& c : QList<std::tuple<QByteArray, bool, QString>>{
             {gbkBytes, false, QStringLiteral("中文")},
             {QStringLiteral("中文 b").toUtf8(), true, QStringLiteral("中文")},
             {"\xEF\xBB\xBF" + QStringLiteral("中文 b").toUtf8(), false, QStringLiteral("中文")},  // marked UTF-8
         }) {
        // A fresh set for each encoding keeps the row count at 1; the file enc.txt is overwritten
        // each time round.
        MemorySet m;
        m.field("A", "varchar", 20).field("B", "varchar", 20);
        LoadTextFileToDataSet(writeFile(dir, "enc.txt", std::get<0>(c)), m.rs, std::get<1>(c));
        ASSERT_EQ(m.rs.count(), 1);
        EXPECT_EQ(m.texts(0), (QStringList{std::get<2>(c), "b"}));
    }
    MemorySet m;
    m.field("A", "varchar", 20);
    EXPECT_THROW(LoadTextFileToDataSet(dir.filePath("missing.txt"), m.rs, true), std::runtime_error);
}

TEST(DataUtilJson, ArrayIntoRowsAndBack)
{
    MemorySet m;
    m.field("BM", "varchar", 10).field("SL", "decimal").field("RQ", "date").field("MC", "varchar", 20);
    // The rows mix what the loader has to cope with: a number and a text for SL, a null, a key
    // without a column ("extra"), a key in lower case, a date with a time part, a boolean for a
    // text column, and an 11-character code for a column of 10. A refused value costs its own
    // field and not the row, so three rows are expected.
    const QJsonDocument doc = QJsonDocument::fromJson(R"([
        {"BM": "01", "SL": 5, "RQ": "2024-05-06", "MC": null, "extra": 1},
        {"bm": "02", "SL": "bad", "RQ": "2024-05-07 10:00:00", "MC": "名"},
        {"BM": "0123456789X", "SL": 1.25, "MC": true}
    ])");
    JsonArrayToDataSet(doc.array(), m.rs);
    ASSERT_EQ(m.rs.count(), 3);
    EXPECT_EQ(m.texts(0), (QStringList{"01", "5", "2024-05-06", ""}));
    EXPECT_EQ(m.texts(1), (QStringList{"02", "", "2024-05-07", "名"})) << "any case of the name; a refused value skipped";
    EXPECT_EQ(m.texts(2), (QStringList{"", "1.25", "", "true"})) << "too long for BM";

    // A single object is not taken as an array of one: the call adds nothing and does not throw.
    JsonArrayToDataSet(QJsonValue(QJsonObject{{"BM", "09"}}), m.rs);
    EXPECT_EQ(m.rs.count(), 3) << "not an array";

    // Writes into the given row and touches just the fields named in the object, so BM and RQ keep
    // "01" and "2024-05-06".
    JsonToCurrentRecord(QJsonObject{{"MC", "x"}, {"SL", 7}}, m.rs, 0);
    EXPECT_EQ(m.texts(0), (QStringList{"01", "7", "2024-05-06", "x"}));

    const QJsonArray out = DataSetToJsonArray(m.rs);
    ASSERT_EQ(out.size(), 3);
    // Values leave as JSON strings whatever the column type, hence "7" and not 7 for SL. Loading
    // them into a set with the same columns must give the same texts, the empty fields included.
    EXPECT_EQ(out[0].toObject(), (QJsonObject{{"BM", "01"}, {"SL", "7"}, {"RQ", "2024-05-06"}, {"MC", "x"}}));
    MemorySet back;
    back.field("BM", "varchar", 10).field("SL", "decimal").field("RQ", "date").field("MC", "varchar", 20);
    JsonArrayToDataSet(out, back.rs);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(back.texts(r), m.texts(r));
}

// Columns are paired by name without regard to case, so MC fills mc. BM has no counterpart and is
// dropped, and OTHER has no source and stays empty. The datetime turns into text for the varchar
// column RQ. "a longer name" exceeds size 5, which empties that one field while the rest of its
// row is copied.
TEST(DataUtilCopyRows, SameNamedColumnsAndRefusedValues)
{
    MemorySet source;
    source.field("BM", "varchar", 10).field("MC", "varchar", 20).field("RQ", "datetime");
    for (const auto& [bm, mc] : QList<QPair<QString, QString>>{{"1", "short"}, {"2", "a longer name"}}) {
        const int r = source.rs.Append();
        source.rs.setValue(r, "BM", bm);
        source.rs.setValue(r, "MC", mc);
        source.rs.setValue(r, "RQ", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    }
    MemorySet target;
    target.field("mc", "varchar", 5).field("RQ", "varchar", 30).field("OTHER", "int");
    CopyDataSetRows(source.rs, target.rs);
    ASSERT_EQ(target.rs.count(), 2);
    EXPECT_EQ(target.texts(0), (QStringList{"short", "2024-05-06 07:08:09", ""}));
    EXPECT_EQ(target.texts(1), (QStringList{"", "2024-05-06 07:08:09", ""})) << "too long: skipped";

    // Source and target are the same set, so the copy must work from the row count at the start;
    // following the growing count would never end. Two rows become four, and row 3 is the copy of
    // row 1.
    CopyDataSetRows(source.rs, source.rs);
    EXPECT_EQ(source.rs.count(), 4) << "a set copied into itself doubles once";
    EXPECT_EQ(source.texts(3), source.texts(1));
}

// A window is found by its complete title, even though this one is never shown. The inner block
// destroys the widget, after which the same title must no longer be found. The application path
// ends with a slash, so a file name can be appended directly.
TEST(DataUtilCommon, WindowExistsAndAppPath)
{
    EXPECT_FALSE(TCommonUtils::WindowExists(QStringLiteral("药品目录窗口")));
    {
        QWidget w;
        w.setWindowTitle(QStringLiteral("药品目录窗口"));
        EXPECT_TRUE(TCommonUtils::WindowExists(QStringLiteral("药品目录窗口")));
        EXPECT_FALSE(TCommonUtils::WindowExists(QStringLiteral("药品目录"))) << "the whole title";
    }
    EXPECT_FALSE(TCommonUtils::WindowExists(QStringLiteral("药品目录窗口")));
    EXPECT_EQ(TCommonUtils::GetAppPath(), QCoreApplication::applicationDirPath() + "/");
}

// ---- on the database ----

namespace {

// Reorders the arguments for CatalogueCol, which takes xsw before the flag, and turns key into
// that flag: "F" for a key column, "T" for others.
CatalogueColumn col(const char* table, int xh, const QString& mc, const QString& lx, int kd, bool key, int xsw = 0)
{
    return testkit::CatalogueCol(table, xh, mc, lx, kd, xsw, key ? "F" : "T");
}

// The catalogue copy, the report definition tables, and a code table, a dictionary and a
// category tree of their own.
class DataUtilDb : public testkit::BothKinds {
protected:
    void prepare() override
    {
        Catalogue c;
        // The GG_ tables take their columns from the built-in catalogue, so the services are
        // tested against the real definitions. BM_T, DT_T and TR_T get theirs from the addColumn
        // calls after the loop.
        const Catalogue& real = Catalogue::builtIn();
        for (const char* t : {"GG_TB_ZB", "GG_TB_MX", "GG_ReportColumn", "GG_ReportParam", "BM_T", "DT_T", "TR_T"}) {
            CatalogueTable tb;
            tb.TableName = t;
            tb.DisplayName = t;
            tb.IsType = "9";
            tb.IsUse = "T";
            c.addTable(tb);
            for (const CatalogueColumn& k : real.columns(t))
                c.addColumn(k);
        }
        c.addColumn(col("BM_T", 10, "BM", "varchar", 10, true));
        c.addColumn(col("BM_T", 20, "MC", "varchar", 50, false));
        c.addColumn(col("BM_T", 30, "QY_FLAG", "varchar", 1, false));
        c.addColumn(col("BM_T", 40, "SL", "numeric", 12, false, 2));
        c.addColumn(col("BM_T", 50, "RQ", "datetime", 0, false));
        c.addColumn(col("DT_T", 10, "id", "int", 0, true));
        c.addColumn(col("DT_T", 20, "code", "varchar", 20, false));
        c.addColumn(col("DT_T", 30, "name", "varchar", 50, false));
        c.addColumn(col("DT_T", 40, "layer", "int", 0, false));
        c.addColumn(col("DT_T", 50, "sn", "int", 0, false));
        c.addColumn(col("DT_T", 60, "is_use", "int", 0, false));
        c.addColumn(col("TR_T", 10, "id", "int", 0, true));
        c.addColumn(col("TR_T", 20, "code", "varchar", 20, false));
        c.addColumn(col("TR_T", 30, "name", "varchar", 50, false));
        c.addColumn(col("TR_T", 40, "pid", "int", 0, false));
        c.addColumn(col("TR_T", 50, "is_use", "int", 0, false));
        c.addColumn(col("TR_T", 60, "sn", "int", 0, false));
        AccountSetBuilder b(conn(), c, [](const QString&) { return false; });
        ASSERT_TRUE(b.CreateSystemTables());
        b.CopyCatalogue();

        // The codes are inserted out of order, and "02" carries the flag F. A list that comes back
        // as 01, 03, A1 therefore shows both the sorting and the filter on QY_FLAG.
        for (const auto& [bm, mc, flag] : QList<std::tuple<const char*, const char*, const char*>>{
                 {"03", "三", "T"}, {"01", "一", "T"}, {"02", "二", "F"}, {"A1", "甲", "T"}})
            db::exec(conn(), "INSERT INTO BM_T (BM, MC, QY_FLAG) VALUES (:b, :m, :f)", {{"b", bm}, {"m", mc}, {"f", flag}});
    }
    int count(const QString& table) { return db::scalar(conn(), "SELECT COUNT(*) FROM " + table).toInt(); }
    // Reads one column from top to bottom as texts in the set's row order, so a single comparison
    // checks both content and sorting.
    QStringList column(const RowSet& rs, const QString& name)
    {
        QStringList out;
        for (int r = 0; r < rs.count(); ++r)
            out << FieldText(rs, r, rs.columnIndex(name));
        return out;
    }
};

}  // namespace

TEST_P(DataUtilDb, QueriesStatementsAndRefusedNames)
{
    // The last argument names the table that edits are written back to, and its case does not
    // matter. It is what lets ApplyUpdates below turn the changed MC into an update of row "01".
    auto rs = TDataSetUtils::CreateQuery(conn(), "SELECT * FROM BM_T WHERE QY_FLAG=:f ORDER BY BM", {{"f", "T"}}, "bm_t");
    EXPECT_EQ(column(*rs, "BM"), (QStringList{"01", "03", "A1"}));
    rs->setValue(0, "MC", "壹");
    rs->ApplyUpdates();
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM BM_T WHERE BM='01'").toString(), QStringLiteral("壹"));
    EXPECT_EQ(TDataSetUtils::CreateQuery(conn())->columns().size(), 0) << "no statement: left for the caller";

    // Numbers and date-times read from either kind give the same texts.
    db::exec(conn(), "UPDATE BM_T SET SL=:s, RQ=:r WHERE BM='03'",
             {{"s", 2.5}, {"r", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))}});
    auto typed = TDataSetUtils::CreateQuery(conn(), "SELECT * FROM BM_T WHERE BM=:b", {{"b", "03"}}, "BM_T");
    EXPECT_EQ(DataSetToJsonArray(*typed)[0].toObject(),
              (QJsonObject{{"BM", "03"},
                           {"MC", QStringLiteral("三")},
                           {"QY_FLAG", "T"},
                           {"SL", "2.5"},
                           {"RQ", "2024-05-06 07:08:09"}}));

    db::exec(conn(), "INSERT INTO TR_T (id, code, name, pid, is_use, sn) VALUES (7, 'X', 'x', 0, 1, 1)");
    // The id is passed as text although the column is an int; DeleteById further down takes the
    // same id as a number.
    auto one = TDataSetUtils::OpenById(conn(), "TR_T", "7");
    ASSERT_EQ(one->count(), 1);
    one->setValue(0, "name", "y");
    one->ApplyUpdates();
    EXPECT_EQ(db::scalar(conn(), "SELECT name FROM TR_T WHERE id=7").toString(), "y");

    // The result is the number of rows affected: three of the four rows carry the flag T.
    EXPECT_EQ(TDataSetUtils::ExecSql(conn(), "UPDATE BM_T SET MC=:m WHERE QY_FLAG=:f", {{"m", "z"}, {"f", "T"}}), 3);
    QString error;
    // Failure is reported as -1 with the message in error, which keeps it apart from 0, a
    // statement that ran and matched no row.
    EXPECT_EQ(TDataSetUtils::TryExecSql(conn(), "UPDATE NO_SUCH_TABLE SET x=1", error), -1);
    EXPECT_TRUE(error.contains("NO_SUCH_TABLE", Qt::CaseInsensitive)) << error.toStdString();
    error = "kept";
    EXPECT_EQ(TDataSetUtils::TryExecSql(conn(), "UPDATE BM_T SET MC=:m WHERE BM='02'", error, {{"m", "w"}}), 1);
    EXPECT_EQ(error, "kept") << "left alone on success";
    // Row 7 has pid 0, so id 0 has a child and id 7 has none.
    EXPECT_TRUE(HasChildRecords(conn(), "TR_T", 0));
    EXPECT_FALSE(HasChildRecords(conn(), "TR_T", 7));
    EXPECT_TRUE(RecordExists(conn(), "BM_T", "mc", "w"));
    EXPECT_FALSE(RecordExists(conn(), "BM_T", "MC", "nobody"));
    EXPECT_EQ(TDataSetUtils::DeleteById(conn(), "TR_T", 7), 1);
    EXPECT_EQ(count("TR_T"), 0);

    // Names that are not catalogued plain identifiers never reach the SQL.
    for (const char* bad : {"BM_T; DELETE FROM BM_T", "NO_SUCH_TABLE", "BM_T b", ""}) {
        EXPECT_THROW(TDataSetUtils::DeleteById(conn(), bad, "01"), db::DbError) << bad;
        EXPECT_THROW(TDataSetUtils::OpenById(conn(), bad, "01"), db::DbError) << bad;
        EXPECT_THROW(RecordExists(conn(), bad, "BM", "01"), db::DbError) << bad;
    }
    EXPECT_THROW(RecordExists(conn(), "BM_T", "BM=BM OR 1", "01"), db::DbError);
    // pid is a catalogued column of TR_T, but the check goes by the table named in the call, and
    // BM_T has no such column.
    EXPECT_THROW(RecordExists(conn(), "BM_T", "pid", "01"), db::DbError) << "not a column of the table";
    EXPECT_THROW(TDataSetUtils::CreateQuery(conn(), "SELECT * FROM BM_T", {}, "BM_T x"), db::DbError);
    // All four rows are still there, so none of the refused calls deleted anything.
    EXPECT_EQ(count("BM_T"), 4);
}

// Target 0 runs on ZTConnection and target 1 on MainConnection; any other number is refused before
// anything runs. Failures come back as false with a message instead of an exception.
TEST_P(DataUtilDb, ExecOnConnectionPicksTheConnection)
{
    testkit::ProgramFolder folder;
    auto dm = folder.makeDataModule();
    // Opens the same database that conn() uses, so count() sees what ExecOnConnection changes
    // through the data module.
    dm->MainConnection.open(database().params());
    QTemporaryDir dir;
    db::ConnectParams zt;
    zt.file = dir.filePath("zt.db");
    dm->ZTConnection.open(zt);
    // GG_ZT is created in the separate file alone. The same insert can thus succeed on target 0
    // and fail on target 1, which shows which connection was used.
    dm->ZTConnection.execute("CREATE TABLE GG_ZT (ZTMC varchar(50))");

    QString error;
    EXPECT_TRUE(ExecOnConnection(*dm, "INSERT INTO GG_ZT (ZTMC) VALUES (:n)", 0, error, {{"n", "门店"}}));
    EXPECT_EQ(db::scalar(dm->ZTConnection, "SELECT COUNT(*) FROM GG_ZT").toInt(), 1);
    EXPECT_TRUE(ExecOnConnection(*dm, "DELETE FROM BM_T WHERE BM=:b", 1, error, {{"b", "A1"}}));
    EXPECT_EQ(count("BM_T"), 3);
    EXPECT_EQ(error, "");
    EXPECT_FALSE(ExecOnConnection(*dm, "INSERT INTO GG_ZT (ZTMC) VALUES ('x')", 1, error)) << "no such table in the set";
    EXPECT_TRUE(error.contains("GG_ZT", Qt::CaseInsensitive)) << error.toStdString();
    // Success leaves error as it was, so the text is cleared between calls to make sure the next
    // message is a new one.
    error.clear();
    EXPECT_FALSE(ExecOnConnection(*dm, "DELETE FROM BM_T", 2, error)) << "an unknown target is an error";
    EXPECT_EQ(error, "no database connection has the number 2");
    EXPECT_EQ(count("BM_T"), 3) << "and runs nothing";
    error.clear();
    // A closed connection must be reported through error like any other failed statement.
    dm->ZTConnection.close();
    EXPECT_FALSE(ExecOnConnection(*dm, "DELETE FROM GG_ZT", 0, error));
    EXPECT_FALSE(error.isEmpty());
}

// A statement that fails through the reporting helpers still spoils the caller's transaction.
TEST_P(DataUtilDb, AFailureReportedInsideATransactionMakesItsCommitThrow)
{
    testkit::ProgramFolder folder;
    auto dm = folder.makeDataModule();
    dm->MainConnection.open(database().params());
    const QString bad = "UPDATE NO_SUCH_TABLE SET x=1";
    // Wraps the four helpers into one signature that returns true on success. TryExecSql gives a
    // row count, so 0 or more counts as success and -1 as failure.
    const std::vector<std::pair<const char*, std::function<bool(QString&)>>> helpers = {
        {"TryExecSql", [&](QString& e) { return TDataSetUtils::TryExecSql(dm->MainConnection, bad, e) >= 0; }},
        {"ExecSqlCatch", [&](QString& e) { return ExecSqlCatch(dm->MainConnection, bad, e); }},
        {"ExecSqlDirect", [&](QString& e) { return ExecSqlDirect(*dm, bad, e); }},
        {"ExecOnConnection", [&](QString& e) { return ExecOnConnection(*dm, bad, 1, e); }},
    };
    for (const auto& [name, run] : helpers) {
        {
            // Each helper gets a transaction of its own. The update before it succeeds, so there
            // is work that could be lost or half saved. The helper then swallows the error, and
            // commit() has to throw so that a caller who ignored the false result does not keep
            // partial work. The end of the block closes the transaction before conn(), a different
            // connection, looks at the row.
            db::Transaction t(dm->MainConnection);
            db::exec(dm->MainConnection, "UPDATE BM_T SET MC='spoilt' WHERE BM='01'");
            QString error;
            EXPECT_FALSE(run(error)) << name;
            EXPECT_FALSE(error.isEmpty()) << name;
            EXPECT_THROW(t.commit(), db::DbError) << name;
        }
        EXPECT_NE(db::scalar(conn(), "SELECT MC FROM BM_T WHERE BM='01'").toString(), "spoilt") << name;
    }
}

TEST_P(DataUtilDb, CodeListsAndDictionaryLists)
{
    RowSet list(conn());
    // The text "all" puts a row with code % and the name 全部 ahead of the codes in use; "02" is
    // missing because its flag is F. The word is compared with its case, as the reopening with
    // "ALL" shows.
    TDataSetUtils::OpenCodeList(list, "BM_T", "all");
    EXPECT_EQ(column(list, "BM"), (QStringList{"%", "01", "03", "A1"}));
    EXPECT_EQ(column(list, "MC")[0], QStringLiteral("全部"));
    EXPECT_EQ(list.columns()[list.columnIndex("BM")].display.width, 10);
    EXPECT_EQ(list.columns()[list.columnIndex("MC")].display.width, 30);
    EXPECT_FALSE(list.HasPendingUpdates()) << "the 全部 row is never written";
    // Index 1 is the row "01", since the added row stands at 0. Saving an edit of a real row must
    // not carry the added row along, so the table still has four rows and no code %.
    list.setValue(1, "MC", "壹");
    list.ApplyUpdates();
    EXPECT_EQ(count("BM_T"), 4);
    EXPECT_FALSE(RecordExists(conn(), "BM_T", "BM", "%"));

    TDataSetUtils::OpenCodeList(list, "BM_T", "ALL");
    EXPECT_EQ(column(list, "BM"), (QStringList{"01", "03", "A1"})) << "only \"all\" adds the row";

    // A, A01 and A0101 share sn 1, so their order comes from the code, and B follows with sn 2. C
    // has is_use 0 and must not appear.
    for (const auto& [id, code, name, layer, sn, use] : QList<std::tuple<int, const char*, const char*, int, int, int>>{
             {1, "B", "乙", 0, 2, 1}, {2, "A", "甲", 0, 1, 1}, {3, "A01", "甲一", 1, 1, 1}, {4, "C", "丙", 0, 3, 0},
             {5, "A0101", "甲一一", 2, 1, 1}})
        db::exec(conn(), "INSERT INTO DT_T (id, code, name, layer, sn, is_use) VALUES (:i, :c, :n, :l, :s, :u)",
                 {{"i", id}, {"c", code}, {"n", name}, {"l", layer}, {"s", sn}, {"u", use}});
    RowSet dict(conn());
    TDataSetUtils::OpenDictList(dict, "DT_T", "");
    EXPECT_EQ(column(dict, "code"), (QStringList{"A", "A01", "A0101", "B"})) << "by sn, code; in use only";
    // The name is indented by four blanks per layer: layer 1 gives four and layer 2 gives eight.
    // The indent counts as no edit, as the next check shows, so it is not waiting to be written to
    // the table.
    EXPECT_EQ(column(dict, "name"), (QStringList{QStringLiteral("甲"), QStringLiteral("    甲一"),
                                                 QStringLiteral("        甲一一"), QStringLiteral("乙")}));
    EXPECT_FALSE(dict.HasPendingUpdates());
    TDataSetUtils::OpenDictList(dict, "DT_T", "all");
    EXPECT_EQ(column(dict, "code"), (QStringList{"%", "A", "A01", "A0101", "B"}));
    EXPECT_EQ(dict.columns()[dict.columnIndex("name")].display.width, 30);
}

TEST_P(DataUtilDb, DictionaryDataSetByMode)
{
    struct Case {
        int mode;
        QStringList bm, mc;
    };
    // Mode 0 lists the codes in use alone, and mode 1 puts % with 全部 on top. Modes 2 and 5 both
    // start with an empty code and 请选择. The added row must not count as a pending change in any of
    // them.
    for (const Case& c : QList<Case>{
             {0, {"01", "03", "A1"}, {"一", "三", "甲"}},
             {1, {"%", "01", "03", "A1"}, {"全部", "一", "三", "甲"}},
             {2, {"", "01", "03", "A1"}, {"请选择", "一", "三", "甲"}},
             {5, {"", "01", "03", "A1"}, {"请选择", "一", "三", "甲"}},
         }) {
        auto rs = TDicService::GetDictDataSet(conn(), "BM_T", c.mode);
        EXPECT_EQ(column(*rs, "BM"), c.bm) << "mode " << c.mode;
        EXPECT_EQ(column(*rs, "MC"), c.mc) << "mode " << c.mode;
        EXPECT_FALSE(rs->HasPendingUpdates());
    }
    // Makes the empty two-column set, with captions and widths already in place but no rows read
    // from a table.
    auto empty = TDicService::CreateDictDataSet(conn());
    EXPECT_EQ(empty->columns()[0].display.caption, QStringLiteral("编码"));
    EXPECT_EQ(empty->columns()[1].display.width, 20);
    EXPECT_THROW(TDicService::GetDictDataSet(conn(), "BM_T WHERE 1=1 --", 0), db::DbError);
}

TEST_P(DataUtilDb, ReportColumnsAndParameters)
{
    const char* insert =
        "INSERT INTO GG_ReportColumn (modules, report_code, column_name, column_caption, data_type, display_width, "
        "is_visible, is_use, sn) VALUES (:m, :r, :n, :c, :t, :w, :v, :u, :s)";
    // The rows for R1 include one that is not in use and one of another module, neither of which
    // may show up. R2 holds x and X, which collide because column names ignore case.
    for (const auto& [module, report, name, caption, type, width, visible, use, sn] :
         QList<std::tuple<const char*, const char*, const char*, const char*, const char*, int, int, int, int>>{
             {"YB", "R1", "ypbm", "编码", "varchar", 8, 1, 1, 1},
             {"YB", "R1", "old", "旧", "varchar", 8, 1, 0, 2},  // not in use: counts for no position
             {"YB", "R1", "sl", "数量", "decimal", 0, 1, 1, 3},
             {"YB", "R1", "", "备注", "varchar", 20, 0, 1, 4},
             {"YB", "R1", "rq", "日期", "date", 10, 1, 1, 5},
             {"ZS", "R1", "other", "别的模块", "int", 5, 1, 1, 1},
             {"YB", "R2", "x", "x", "int", 5, 1, 1, 1},
             {"YB", "R2", "X", "y", "int", 5, 1, 1, 2},
         })
        db::exec(conn(), insert,
                 {{"m", module}, {"r", report}, {"n", QString(name)}, {"c", caption}, {"t", type}, {"w", width},
                  {"v", visible}, {"u", use}, {"s", sn}});
    TReportColumnService columns(conn(), "YB");
    auto rs = columns.GetColumnDataSet("R1");
    ASSERT_EQ(rs->columns().size(), 4);
    QStringList names;
    for (const RowSet::Column& c : rs->columns())
        names << c.name;
    // A row without a column name is named after its position among the columns in use: ypbm is 1,
    // sl is 2, so the unnamed one becomes c3. Had the unused row "old" counted, it would be c4.
    EXPECT_EQ(names, (QStringList{"ypbm", "sl", "c3", "rq"}));
    const RowSet::Column& sl = rs->columns()[1];
    EXPECT_EQ(sl.LX, "numeric");
    EXPECT_EQ(sl.display.width, 30) << "width 0 is 30";
    EXPECT_EQ(sl.display.caption, QStringLiteral("数量"));
    EXPECT_FALSE(rs->columns()[2].display.visible);
    // The size of a varchar column is 255 and does not follow the display width, which is 20 in
    // this row.
    EXPECT_EQ(rs->columns()[2].KD, 255);
    EXPECT_EQ(rs->columns()[3].display.format, "yyyy-MM-dd");

    testkit::ScriptedPrompter prompter;
    // A report without definitions gives a set without columns. The message box appears just when
    // an owner widget is passed, so the prompter counts 0 after this call and 1 after the next.
    auto none = columns.GetColumnDataSet("NOPE");
    EXPECT_TRUE(none->columns().isEmpty());
    EXPECT_EQ(prompter.count(), 0) << "no owner, no box";
    QWidget owner;
    columns.GetColumnDataSet("NOPE", &owner);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("[GG_ReportColumn]中缺少[NOPE]的表结构定义信息,请导入"));
    EXPECT_THROW(columns.GetColumnDataSet("R2"), db::DbError) << "two columns of one name";

    const char* param = "INSERT INTO GG_ReportParam (modules, report_code, param_key, param_label, param_value, is_use, sn) "
                        "VALUES (:m, 'R1', :k, :l, :v, :u, :s)";
    // "end" is inserted before "begin" but has the higher sn, so the expected order proves the
    // sorting. The unused parameter and the one of module ZS must be left out.
    for (const auto& [module, key, label, value, use, sn] :
         QList<std::tuple<const char*, const char*, const char*, const char*, int, int>>{
             {"YB", "end", "结束", "2024-12-31", 1, 2},
             {"YB", "begin", "开始", "2024-01-01", 1, 1},
             {"YB", "off", "停用", "x", 0, 3},
             {"ZS", "begin", "别的", "y", 1, 1}})
        db::exec(conn(), param, {{"m", module}, {"k", key}, {"l", label}, {"v", value}, {"u", use}, {"s", sn}});
    TReportParamService params(conn(), "YB");
    auto p = params.GetParamDataSet("R1");
    EXPECT_EQ(column(*p, "key"), (QStringList{"begin", "end"}));
    EXPECT_EQ(column(*p, "label"), (QStringList{QStringLiteral("开始"), QStringLiteral("结束")}));
    EXPECT_EQ(column(*p, "value"), (QStringList{"2024-01-01", "2024-12-31"}));
    EXPECT_FALSE(p->columns()[0].display.visible);
    EXPECT_EQ(p->columns()[2].display.caption, QStringLiteral("参数值"));
    EXPECT_FALSE(p->HasPendingUpdates());
}

namespace {

// Lists the direct children alone, in tree order, which is enough because the loads checked here
// add one level at a time.
QStringList childTexts(QTreeWidgetItem* item)
{
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

}  // namespace

TEST_P(DataUtilDb, IdTrees)
{
    // Categories 1 to 3 hang under parent 0, and 3 is not in use; 4 and 5 belong to category 2.
    // "02" is inserted before "01", so the expected order cannot be mere insertion order.
    for (const auto& [id, code, name, pid, use, sn] : QList<std::tuple<int, const char*, const char*, int, int, int>>{
             {1, "02", "中成药", 0, 1, 2}, {2, "01", "西药", 0, 1, 1}, {3, "03", "停用类", 0, 0, 3},
             {4, "0101", "抗生素", 2, 1, 1}, {5, "0102", "维生素", 2, 1, 2}})
        db::exec(conn(), "INSERT INTO TR_T (id, code, name, pid, is_use, sn) VALUES (:i, :c, :n, :p, :u, :s)",
                 {{"i", id}, {"c", code}, {"n", name}, {"p", pid}, {"u", use}, {"s", sn}});
    QTreeWidget tree;
    // The first "0" is the id given to the top node, the second is the parent whose rows are
    // loaded. The two flags then ask for the add node and for active categories only. Children are
    // labelled code, dot, name.
    BuildIdTree(conn(), &tree, "0", QStringLiteral("全部类别"), "0", "TR_T", true, true);
    ASSERT_EQ(tree.topLevelItemCount(), 2);
    QTreeWidgetItem* top = tree.topLevelItem(0);
    EXPECT_EQ(top->text(0), QStringLiteral("全部类别"));
    EXPECT_EQ(top->data(0, IdTreeIdRole).toString(), "0");
    EXPECT_EQ(childTexts(top), (QStringList{QStringLiteral("01.西药"), QStringLiteral("02.中成药")}));
    EXPECT_EQ(top->child(0)->data(0, IdTreeIdRole).toString(), "2");
    EXPECT_EQ(top->child(0)->data(0, IdTreeImageRole).toInt(), 3);
    EXPECT_EQ(top->child(0)->data(0, IdTreeSelectedImageRole).toInt(), 4);
    EXPECT_EQ(top->child(0)->childCount(), 0) << "one level only";
    EXPECT_EQ(tree.topLevelItem(1)->text(0), QStringLiteral("新增类别"));
    EXPECT_EQ(tree.topLevelItem(1)->data(0, IdTreeIdRole).toString(), IdTreeAddNodeId);
    EXPECT_TRUE(top->isExpanded());
    EXPECT_EQ(tree.currentItem(), top);
    // Tag is 0 and painting is switched on once the load is over. The same two checks follow the
    // failed load at the end of this test.
    EXPECT_EQ(tree.property("Tag").toInt(), 0);
    EXPECT_TRUE(tree.updatesEnabled());

    // A click on a category loads its children once.
    tree.setCurrentItem(top->child(0));
    LoadIdTreeChildren(conn(), &tree, "2", "TR_T", true);
    EXPECT_EQ(childTexts(top->child(0)), (QStringList{QStringLiteral("0101.抗生素"), QStringLiteral("0102.维生素")}));
    EXPECT_TRUE(top->child(0)->isExpanded());
    // A second load of the same node must not append the children again: two remain, not four.
    LoadIdTreeChildren(conn(), &tree, "2", "TR_T", true);
    EXPECT_EQ(top->child(0)->childCount(), 2);
    EXPECT_EQ(tree.topLevelItemCount(), 2) << "no add node from a click";

    // Without activeOnly the unused category shows; a condition with its own values narrows it.
    BuildIdTree(conn(), &tree, "0", "all", "0", "TR_T", false, false);
    EXPECT_EQ(childTexts(tree.topLevelItem(0)).size(), 3);
    EXPECT_EQ(tree.topLevelItemCount(), 1);
    BuildIdTree(conn(), &tree, "0", "all", "0", "TR_T", false, false, SqlFilter{"code<>:skip", {{"skip", "02"}}});
    EXPECT_EQ(childTexts(tree.topLevelItem(0)), (QStringList{QStringLiteral("01.西药"), QStringLiteral("03.停用类")}));
    // A condition may also be plain text starting with "and". Of the top categories 02 and 03 have
    // sn above 1, and 03 drops out because active categories are asked for. Row 5 also has sn 2,
    // but its parent is 2.
    BuildIdTree(conn(), &tree, "0", "all", "0", "TR_T", false, true, QString("and sn>1"));
    EXPECT_EQ(childTexts(tree.topLevelItem(0)), (QStringList{QStringLiteral("02.中成药")}));
    // No parent id: every row, flat.
    BuildIdTree(conn(), &tree, "0", "all", "", "TR_T", false, true);
    // Four of the five rows are in use, and those from the second level now stand directly under
    // the top node.
    EXPECT_EQ(childTexts(tree.topLevelItem(0)).size(), 4);

    EXPECT_THROW(BuildIdTree(conn(), &tree, "0", "all", "0", "TR_T WHERE 1=0 --", false, true), db::DbError);
    EXPECT_EQ(tree.property("Tag").toInt(), 0) << "a failed load leaves the tree usable";
    EXPECT_TRUE(tree.updatesEnabled());
}

// Without this the TEST_P cases of DataUtilDb would have no parameters to run with.
INSTANTIATE_BOTH_KINDS(DataUtilDb);
