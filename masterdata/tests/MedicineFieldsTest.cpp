#include "InputPriceForm.h"
#include "MasterDataWindows.h"
#include "MedicineFields.h"
#include "MedicineForm.h"
#include "SideDialogs.h"

#include "WindowTest.h"

#include "FakePickers.h"
#include "FakeWebPeer.h"
#include "Modal.h"
#include "Workbooks.h"
#include "session/InsuranceModules.h"
#include "ui/WindowRegistry.h"
#include "net/Http.h"
#include "ui/DataGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace masterdata;
using testkit::PickerScript;

namespace {

// The domains end in .test, the suffix that the package code test routes to its fake peer, so its
// look-ups are answered within the test.
const QByteArray kIni = "[Install]\nCloudScheme=http://\nCloudDomain1=.line1.test\nCloudDomain2=.line2.test\n"
                        "CloudDomain3=.line3.test\nCloudDomain4=line4.test\nCloudDomain5=.line5.test\n";

class MedicineFieldsTest : public testkit::WindowTest {
protected:
    void prepare() override
    {
        // Written before the base class prepares, so the settings file is already there for
        // whatever that step reads.
        folder.writeFile("Default.ini", kIni);
        WindowTest::prepare();
        db::exec(conn(), "INSERT INTO BM_YPLB (BM, MC, FL, CC, QY_FLAG) VALUES ('01', '西药', '*', 0, 'T')");
        medicine("01001", QStringLiteral("阿司匹林"));
    }
    // An empty barcode is stored as NULL, so medicines without one do not share an empty text.
    void medicine(const QString& bm, const QString& mc, const QString& tm = {})
    {
        db::exec(conn(), "INSERT INTO BM_YP (BM, LB, MC, TM, QY_FLAG, CB_FLAG) VALUES (:b, '01', :m, :t, 'T', 'A')",
                 {{"b", bm}, {"m", mc}, {"t", tm.isEmpty() ? QVariant() : QVariant(tm)}});
    }
    // The window on category 01 with a new medicine as its current row.
    std::unique_ptr<TFormZL_YP> window()
    {
        // Only the category is selected here; a test that needs a new medicine calls newRow
        // afterwards.
        auto w = std::make_unique<TFormZL_YP>(nullptr, *dm);
        select(*w, "01");
        return w;
    }
    // The row is appended last and made current explicitly, because the package boxes, copy and
    // paste all work on the current row.
    static int newRow(TFormZL_YP& w)
    {
        w.AddRow();
        const int row = w.table().rows().count() - 1;
        w.setCurrentRow(row);
        return row;
    }
    // NULL and empty text both read as "" here; where the difference matters, the tests ask the
    // row set for isNull().
    static QString value(TFormZL_YP& w, int row, const char* column) { return w.table().rows().value(row, column).toString(); }
};

}  // namespace

TEST(MedicineFieldRulesTest, MarginRateAndPackageCodes)
{
    // The rate is (LSJ - JJ) / LSJ in percent, rounded to two places: for 8 and 9.0125, -1.0125 /
    // 8 gives -12.65625 and so -12.66. If either price is zero or empty there is no rate, even for
    // 10 and 0, where the formula would give 100.
    const struct {
        QVariant lsj, jj, mll;
    } rates[] = {{10, 8, 20.0}, {8, 10, -25.0}, {10, 0, QVariant()}, {0, 8, QVariant()},
                 {QVariant(), 8, QVariant()}, {3, 2, 33.33}, {8, 9.0125, -12.66}};
    for (const auto& r : rates)
        EXPECT_EQ(MarginRate(r.lsj, r.jj), r.mll) << r.lsj.toString().toStdString() << "/" << r.jj.toString().toStdString();

    // The result has three entries even for an empty text, and an empty middle place is kept, so
    // each code stays with its own box.
    EXPECT_EQ(PackageBoxes("1234567,,7654321"), (QStringList{"1234567", "", "7654321"}));
    EXPECT_EQ(PackageBoxes(""), (QStringList{"", "", ""}));
    // Each code is cut to seven characters and a shorter one is kept as it is. The commas mark the
    // places, but three empty boxes give an empty text, not ",,".
    EXPECT_EQ(JoinPackageCodes({"12345678901234567890", "", ""}), "1234567,,");
    EXPECT_EQ(JoinPackageCodes({"", "", ""}), "");
    EXPECT_EQ(JoinPackageCodes({"", "abc", "1234567"}), ",abc,1234567");
}

TEST_P(MedicineFieldsTest, PackageCodesTakeSevenCharactersAndFillOnlyEmptyFieldsFromThePlatform)
{
    testkit::FakeWebPeer peer;
    peer.route(QStringLiteral(".test"));
    dm->Settings.Alihealth_EntId = "ali7";
    // The answer offers more than the name: approval_no goes to PZWH and spec to GG, which the
    // checks below use to see which fields were filled.
    peer.answerJson("/api/DrugTrace/GetDrugInfo",
                    R"({"code":200,"data":{"prod_name":"平台药名","gene_name":"通用","spec":"0.1g*24","form":"片剂",)"
                    R"("producer":"某药厂","approval_no":"国药准字H1","unit":"盒"}})");
    const QString scan = "81234567890123456789";
    auto w = window();
    int row = newRow(*w);
    w->LabeledEdit_XBZ->setText(scan);
    // Called directly in place of a focus change. Box 0 is the first of the three codes, so the
    // joined text ends in two commas, and the box itself is cut to the stored seven characters.
    w->PackageBoxLeft(0);
    EXPECT_EQ(value(*w, row, "gtin"), "8123456,,");
    EXPECT_EQ(w->LabeledEdit_XBZ->text(), "8123456");
    EXPECT_EQ(value(*w, row, "JG_FLAG"), "T");
    EXPECT_EQ(value(*w, row, "MC"), QStringLiteral("平台药名"));
    EXPECT_EQ(value(*w, row, "JP"), QStringLiteral("PTYM")) << "the name's setter ran, before the common name came";
    EXPECT_EQ(value(*w, row, "PZWH"), QStringLiteral("国药准字H1"));
    ASSERT_EQ(peer.requests().size(), 1);

    // A name already typed stays; a short code asks nobody.
    row = newRow(*w);
    // The name is typed before the scan. The platform's name must not replace it, while the still
    // empty GG takes the platform's value.
    w->table().setValue(row, "MC", QStringLiteral("自己的名字"));
    w->LabeledEdit_ZBZ->setText(scan);
    w->PackageBoxLeft(1);
    EXPECT_EQ(value(*w, row, "gtin"), ",8123456,");
    EXPECT_EQ(value(*w, row, "MC"), QStringLiteral("自己的名字"));
    EXPECT_EQ(value(*w, row, "GG"), "0.1g*24");
    // Seven characters are no longer than what is stored, so no look-up follows: the two requests
    // counted are those of the two long scans.
    w->LabeledEdit_DBZ->setText("7654321");
    w->PackageBoxLeft(2);
    EXPECT_EQ(value(*w, row, "gtin"), ",8123456,7654321");
    EXPECT_EQ(peer.requests().size(), 2);

    // All cleared: no codes, not traced.
    w->LabeledEdit_ZBZ->clear();
    w->LabeledEdit_DBZ->clear();
    // Leaving one box rebuilds gtin from all three, so the code of the middle box goes as well.
    // With nothing left the field becomes NULL, and the flag follows.
    w->PackageBoxLeft(2);
    EXPECT_TRUE(w->table().rows().value(row, "gtin").isNull());
    EXPECT_EQ(value(*w, row, "JG_FLAG"), "F");

    // Typed into the column: comma text as typed; otherwise 7 characters and the platform.
    w->table().rows().setValue(row, "JG_FLAG", "F");
    // Text with a comma counts as an already joined list: it is neither cut nor filled up to three
    // places, and it leaves JG_FLAG as it was.
    EXPECT_TRUE(w->EnterField(row, "gtin", "1234567,7654321"));
    EXPECT_EQ(value(*w, row, "gtin"), "1234567,7654321");
    EXPECT_EQ(value(*w, row, "JG_FLAG"), "F");
    // No answer: only gtin and JG_FLAG change.
    peer.answer("/api/DrugTrace/GetDrugInfo", {500, ""});
    row = newRow(*w);
    EXPECT_TRUE(w->EnterField(row, "gtin", scan));
    // A code typed into the column is cut to seven characters but gets no commas, unlike the
    // "8123456,," that the first box produced.
    EXPECT_EQ(value(*w, row, "gtin"), "8123456");
    EXPECT_EQ(value(*w, row, "JG_FLAG"), "T");
    EXPECT_TRUE(value(*w, row, "MC").isEmpty());

    // Moving to another medicine refills the boxes from its gtin.
    w->setCurrentRow(1);
    EXPECT_EQ(w->LabeledEdit_XBZ->text(), "8123456");
    EXPECT_TRUE(w->LabeledEdit_ZBZ->text().isEmpty());
    // This row holds two codes without a third place; they go into the first two boxes in order.
    w->setCurrentRow(2);
    EXPECT_EQ(w->LabeledEdit_XBZ->text(), "1234567");
    EXPECT_EQ(w->LabeledEdit_ZBZ->text(), "7654321");
    w->table().rows().CancelUpdates();
    w->close();
}

TEST_P(MedicineFieldsTest, TypedFieldsCheckDeriveAndLookUp)
{
    medicine("01002", QStringLiteral("布洛芬"), "6901234567892");
    // The initials overlap on purpose: "JN" is found in JN and also in RJN, so it matches two
    // dosage forms and the picker has to decide.
    db::exec(conn(), "INSERT INTO BM_JX (BM, MC, JP) VALUES ('7', '片剂', 'PJ'), ('8', '胶囊', 'JN'), ('9', '软胶囊', 'RJN')");
    db::exec(conn(), "INSERT INTO BM_CD (BM, MC, JP) VALUES ('1', '北京', 'BJ'), ('2', '南京', 'NJ')");
    db::exec(conn(), "INSERT INTO BM_JLDW (BM, MC, JP) VALUES ('1', '盒', 'H')");
    db::exec(conn(), "INSERT INTO BM_WLDW (BM, MC, JP, DWLX) VALUES ('G2', '乙供货商', 'YGHS', 1), ('G1', '甲供货商', 'JGHS', 1)");
    // The script takes the place of the picker window: it counts its runs and gives this same
    // result whichever table it is opened for.
    PickerScript codes("TFormChoiceCode");
    codes.result = {{"BM", "9"}, {"MC", QStringLiteral("软胶囊")}};
    auto w = window();
    const int row = newRow(*w);

    // The barcode of another medicine: asked, and stored even after No.
    prompter.answerNo();
    EXPECT_TRUE(w->EnterField(row, "TM", "6901234567892"));
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("布洛芬(01002)"))) << prompter.last().text.toStdString();
    EXPECT_EQ(value(*w, row, "TM"), "6901234567892");

    // The cases run in order on one row and build on each other: the code 9 expected for the empty
    // text comes from the pick before it, and pickerRuns is the running total, not the runs of one
    // case. The last JLDW case ends with 软胶囊 because the scripted picker has only that result to
    // give.
    struct Case {
        const char* column;
        const char* text;
        const char* code;  // JXBM after (null: not looked at)
        const char* name;  // the name column after
        int pickerRuns;
    } cases[] = {
        {"JXBM", "7", "7", "片剂", 0},             // one: both fields
        {"JXBM", "JN", "9", "软胶囊", 1},          // several: the picker
        {"JXBM", "", "9", "", 1},                  // empty: the name goes, the code stays
        {"JXBM", "zz", "9", "软胶囊", 2},          // none: the picker
        {"CDMC", "bj", nullptr, "北京", 2},
        {"CDMC", "上海", nullptr, "上海", 2},      // none: the text stays
        {"CDMC", "", nullptr, "", 2},
        {"JLDW", "h", nullptr, "盒", 2},
        {"JLDW", "", nullptr, "盒", 2},            // empty: ignored
        {"JLDW", "zz", nullptr, "软胶囊", 3},      // none: the picker
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + c.text);
        EXPECT_TRUE(w->EnterField(row, c.column, QString::fromUtf8(c.text)));
        // The dosage form is kept as a code and a name in two columns; the other fields hold the
        // name in the column that was typed into.
        const char* nameColumn = QByteArray(c.column) == "JXBM" ? "JXMC" : c.column;
        EXPECT_EQ(value(*w, row, nameColumn), QString::fromUtf8(c.name));
        if (c.code) {
            EXPECT_EQ(value(*w, row, "JXBM"), c.code);
        }
        EXPECT_EQ(codes.runs, c.pickerRuns);
    }
    // A cancelled picker leaves the field as it was.
    codes.ok = false;
    EXPECT_TRUE(w->EnterField(row, "JXBM", "JN"));
    EXPECT_EQ(value(*w, row, "JXMC"), QStringLiteral("软胶囊"));

    // The supplier: the lowest code of the matches; none empties it after the message.
    EXPECT_TRUE(w->EnterField(row, "GHSBM", "GHS"));
    EXPECT_EQ(value(*w, row, "GHSBM"), "G1");
    EXPECT_EQ(value(*w, row, "GHSMC"), QStringLiteral("甲供货商"));
    EXPECT_TRUE(w->EnterField(row, "GHSBM", ""));
    EXPECT_EQ(value(*w, row, "GHSBM"), "G1") << "an empty text is ignored";
    EXPECT_TRUE(w->EnterField(row, "GHSBM", "nobody"));
    EXPECT_EQ(prompter.last().text, QStringLiteral("无符合条件的供货商！"));
    EXPECT_TRUE(value(*w, row, "GHSBM").isEmpty());
    EXPECT_TRUE(value(*w, row, "GHSMC").isEmpty());

    // Derived values: GZJ follows JJ; device_id 16; JP on MC only.
    EXPECT_TRUE(w->EnterField(row, "JJ", "8.5"));
    EXPECT_EQ(w->table().rows().value(row, "GZJ").toDouble(), 8.5);
    EXPECT_TRUE(w->EnterField(row, "device_id", "12345678901234567890"));
    // The first 16 of the 20 typed characters are kept.
    EXPECT_EQ(value(*w, row, "device_id"), "1234567890123456");
    w->table().setValue(row, "MC", QStringLiteral("感冒"));
    EXPECT_EQ(value(*w, row, "JP"), "GM");
    EXPECT_TRUE(w->EnterField(row, "TYMC", QStringLiteral("灵")));
    EXPECT_EQ(value(*w, row, "JP"), "GM") << "the common name alone does not rebuild";
    // Setting the same name again is enough to rebuild the initials, now from both names: GM from
    // 感冒 and L from 灵.
    w->table().setValue(row, "MC", QStringLiteral("感冒"));
    EXPECT_EQ(value(*w, row, "JP"), "GML");

    // The wholesaler's item is linked at once, before any save.
    db::exec(conn(), "INSERT INTO SK_YPXX (spid, spmch) VALUES ('S1', 'x')");
    EXPECT_TRUE(w->EnterField(row, "SKBM", "S1"));
    EXPECT_EQ(value(*w, row, "SKBM"), "S1");
    EXPECT_EQ(db::scalar(conn(), "SELECT ypbm FROM SK_YPXX WHERE spid='S1'").toString(), value(*w, row, "BM"));

    // Copy, then paste into a new row: the same medicine but the code.
    w->setCurrentRow(row);
    EXPECT_FALSE(w->sbPaste->isEnabled());
    w->CopyRow();
    EXPECT_TRUE(w->sbPaste->isEnabled());
    // newRow also makes the row current, which is where PasteRow writes.
    const int second = newRow(*w);
    const QString ownCode = value(*w, second, "BM");
    w->PasteRow();
    RowSet& rows = w->table().rows();
    // Goes through the columns of the row set itself, so a column added later is compared without
    // a change here.
    for (const RowSet::Column& c : rows.columns())
        if (c.name.compare("BM", Qt::CaseInsensitive) != 0) {
            EXPECT_EQ(rows.value(second, c.name), rows.value(row, c.name)) << c.name.toStdString();
        }
    EXPECT_EQ(value(*w, second, "BM"), ownCode);
    rows.CancelUpdates();
    w->close();
}

// The grid's "..." of the look-up columns opens their pickers with an empty filter, SKBM's the
// wholesaler's items by the name; the margin rate is a column of its own, shown, never stored.
TEST_P(MedicineFieldsTest, ColumnButtonsOpenTheirPickersAndTheMarginRateIsShown)
{
    db::exec(conn(), "UPDATE BM_YP SET LSJ=10, JJ=8 WHERE BM='01001'");
    db::exec(conn(), "INSERT INTO SK_YPXX (spid, spmch) VALUES ('S1', 'x')");
    PickerScript codes("TFormChoiceCode");
    codes.result = {{"BM", "7"}, {"MC", QStringLiteral("片剂")}};
    // The maker has a picker window of its own, so it needs a separate script from the one shared
    // by the other code tables.
    PickerScript makers("TFormChoiceSCCJ");
    makers.result = {{"BM", "001001"}, {"MC", QStringLiteral("华北制药")}};
    PickerScript items("TFormChoiceSkCode");
    items.result = {{"spid", "S1"}};
    auto w = window();
    // The click further down needs real cell geometry, so the window is made wide, shown, and
    // given its pending layout events.
    w->resize(1400, 800);
    w->show();
    QCoreApplication::processEvents();
    DataGrid& grid = *w->DBGridEh1;
    RowSet& rows = w->table().rows();
    ASSERT_EQ(value(*w, 0, "BM"), "01001");

    // The margin rate: read-only, two places, following the prices; the row stays as read.
    const int mll = grid.columnOf("MLL");
    ASSERT_GE(mll, 0);
    EXPECT_TRUE(grid.columns()[mll].readOnly);
    EXPECT_EQ(grid.columns()[mll].decimals, 2);
    EXPECT_EQ(grid.columns()[mll].title, QStringLiteral("毛利率(%)"));
    EXPECT_DOUBLE_EQ(rows.value(0, "MLL").toDouble(), 20);
    // Showing the computed rate must not mark the row as changed, or merely opening the window
    // would leave something to save.
    EXPECT_FALSE(rows.HasPendingUpdates());
    EXPECT_TRUE(w->EnterField(0, "JJ", "12.5"));
    // (10 - 12.5) / 10 is -25 percent, so a purchase price above the retail price shows as a
    // negative rate.
    EXPECT_DOUBLE_EQ(rows.value(0, "MLL").toDouble(), -25);
    EXPECT_TRUE(w->EnterField(0, "JJ", "0"));
    EXPECT_TRUE(rows.value(0, "MLL").isNull());

    for (const char* field : {"JXBM", "CDMC", "SCCJ", "JLDW", "SKBM", "YBBM"})
        EXPECT_TRUE(grid.columns()[grid.columnOf(field)].ellipsis) << field;

    // A real click on the dosage form's button: the picker with no filter, both fields.
    const QModelIndex form = grid.model()->index(0, grid.columnOf("JXBM"));
    // The cell must be scrolled into the viewport before its button's rectangle is taken;
    // otherwise the click could land outside the visible area.
    grid.view()->scrollTo(form);
    QCoreApplication::processEvents();
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, grid.ellipsisRect(form).center());
    EXPECT_EQ(codes.runs, 1);
    EXPECT_EQ(codes.args.value("Caption").toString(), QStringLiteral("剂型"));
    EXPECT_TRUE(codes.args.value("SearchText").toString().isEmpty());
    EXPECT_EQ(value(*w, 0, "JXBM"), "7");
    EXPECT_EQ(value(*w, 0, "JXMC"), QStringLiteral("片剂"));

    w->EllipsisClick(0, "SCCJ");
    EXPECT_EQ(makers.runs, 1);
    EXPECT_EQ(value(*w, 0, "SCCJ"), QStringLiteral("华北制药"));
    // The script answers alike for any table, so its result is changed here and TableName is
    // checked to see which table the button asked for.
    codes.result = {{"BM", "1"}, {"MC", QStringLiteral("盒")}};
    w->EllipsisClick(0, "JLDW");
    EXPECT_EQ(codes.args.value("TableName").toString(), "BM_JLDW");
    EXPECT_EQ(value(*w, 0, "JLDW"), QStringLiteral("盒"));
    codes.ok = false;
    w->EllipsisClick(0, "CDMC");
    // The cancelled run counts too: dosage form, unit and this one.
    EXPECT_EQ(codes.runs, 3);
    EXPECT_TRUE(value(*w, 0, "CDMC").isEmpty()) << "a cancelled picker changes nothing";

    // The wholesaler's item: by the name, entered as typed, so linked at once.
    w->EllipsisClick(0, "SKBM");
    EXPECT_EQ(items.args.value("InitialText").toString(), QStringLiteral("阿司匹林"));
    EXPECT_EQ(value(*w, 0, "SKBM"), "S1");
    EXPECT_EQ(db::scalar(conn(), "SELECT ypbm FROM SK_YPXX WHERE spid='S1'").toString(), "01001");
    rows.CancelUpdates();
    w->close();
}

// "导入": the sheet's rows are pending medicines; a row without category takes the selected one,
// every row is enabled, initials come from the name; the save writes them with its checks.
TEST_P(MedicineFieldsTest, ImportAppendsPendingMedicinesUnderTheSelectedCategory)
{
    db::exec(conn(), "INSERT INTO BM_YPLB (BM, MC, FL, CC, QY_FLAG) VALUES ('02', '中药', '*', 0, 'T')");
    QTemporaryDir dir;
    const QString book = dir.filePath("medicines.xlsx");
    // The first medicine leaves its category empty and the second names 02, so the two rows show
    // both ways a category is settled while 01 is selected.
    ASSERT_TRUE(testkit::WriteSimpleWorkbook(book, "Sheet1",
                                             {{"编码", "名称", "类别", "零售价", "进价"},
                                              {"01009", QStringLiteral("感冒灵"), QVariant(), 10, 8},
                                              {"02001", QStringLiteral("板蓝根"), "02", QVariant(), QVariant()}}));
    auto w = window();
    EXPECT_TRUE(w->tbImport->isEnabled());
    EXPECT_EQ(importSheet(book, {{"BM", "编码"}, {"MC", "名称"}, {"LB", "类别"}, {"LSJ", "零售价"}, {"JJ", "进价"}},
                          [&] { w->tbImport->click(); }),
              1);
    RowSet& rows = w->table().rows();
    // The stored 01001 comes first and the imported rows follow in sheet order. The row of
    // category 02 is in the list too, although 01 is selected.
    ASSERT_EQ(rows.count(), 3);
    EXPECT_EQ(value(*w, 1, "BM"), "01009");
    EXPECT_EQ(value(*w, 1, "LB"), "01") << "no category in the sheet: the selected one";
    EXPECT_EQ(value(*w, 2, "LB"), "02") << "the sheet's category stays";
    for (int r : {1, 2}) {
        EXPECT_EQ(value(*w, r, "QY_FLAG"), "T") << r;
        EXPECT_EQ(rows.state(r), RowSet::State::Inserted) << r;
    }
    EXPECT_EQ(value(*w, 1, "JP"), "GML");
    // The imported prices 10 and 8 give the rate at once, so the derived column also works for
    // rows that did not come from the database.
    EXPECT_DOUBLE_EQ(rows.value(1, "MLL").toDouble(), 20);
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_YP").toInt(), 1) << "pending until the save";
    ASSERT_TRUE(w->Save());
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_YP WHERE QY_FLAG='T'").toInt(), 3);
    EXPECT_EQ(db::scalar(conn(), "SELECT LB FROM BM_YP WHERE BM='01009'").toString(), "01");
    w->close();
}

TEST_P(MedicineFieldsTest, RegeneratingInitialsNeedsTheRightAndTheSavesChecks)
{
    // OLD makes any rewriting visible, and the common name 片 adds the final P of the expected
    // ASPLP to the ASPL of 阿司匹林.
    db::exec(conn(), "UPDATE BM_YP SET JP='OLD', TYMC='片' WHERE BM='01001'");
    auto w = window();
    // A pending row that fails the save's check stops the whole write.
    const int row = newRow(*w);
    // Regenerating also puts the window's pending rows through the checks of a save. The row
    // without a category therefore stops it even after the Yes, and the stored initials of the
    // other medicine stay as they were.
    w->table().rows().setValue(row, "LB", QVariant());
    prompter.answerYes();
    EXPECT_FALSE(w->RegenerateInitials());
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行的[类别]还没有填呢！"));
    EXPECT_EQ(db::scalar(conn(), "SELECT JP FROM BM_YP WHERE BM='01001'").toString(), "OLD");
    w->table().rows().setValue(row, "LB", "01");
    w->table().setValue(row, "MC", QStringLiteral("新药"));
    prompter.answerYes();
    ASSERT_TRUE(w->RegenerateInitials());
    EXPECT_EQ(prompter.last().text, QStringLiteral("生成简拼成功！"));
    EXPECT_EQ(db::scalar(conn(), "SELECT JP FROM BM_YP WHERE BM='01001'").toString(), "ASPLP") << "name and common name";
    w->close();

    // Without YPTZ nothing is asked or written.
    dm->LoginName = "clerk";
    // The login and rights are changed before the second window is created, so that window works
    // under them from the start.
    dm->OtherRights.clear();
    db::exec(conn(), "UPDATE BM_YP SET JP='OLD' WHERE BM='01001'");
    auto limited = window();
    // Drops the earlier messages, which include the confirmation question, so the check below sees
    // only what this window asked.
    prompter.clear();
    EXPECT_FALSE(limited->RegenerateInitials());
    EXPECT_FALSE(prompter.texts().contains(QStringLiteral("您确信要重新生成简拼吗？")));
    EXPECT_EQ(db::scalar(conn(), "SELECT JP FROM BM_YP WHERE BM='01001'").toString(), "OLD");
    limited->close();
}

TEST(MedicineToolsTest, TheUploadGoesPageByPageUntilTheTotal)
{
    // With pages of 50, a total of 120 takes pages 0, 1 and 2 with a pause between them, so two
    // pauses. A total of exactly 50 asks for no empty second page, and a total of 0 still needs
    // one call to learn that. A failing page ends the run with no pause after it.
    const struct {
        int total;
        int failAt;  // -1: none
        QList<int> calls;
        int pauses;
    } cases[] = {{120, -1, {0, 1, 2}, 2}, {120, 1, {0, 1}, 1}, {50, -1, {0}, 0}, {0, -1, {0}, 0}, {120, 0, {0}, 0}};
    for (const auto& c : cases) {
        QList<int> calls;
        int pauses = 0;
        const int sent = UploadProductPages(
            [&](int page, int size, int& total) {
                EXPECT_EQ(size, 50);
                calls << page;
                // The total comes back from the page call itself, so the loop cannot know the
                // number of pages before the first answer.
                total = c.total;
                return page != c.failAt;
            },
            [&] { ++pauses; });
        EXPECT_EQ(calls, c.calls) << c.total << " " << c.failAt;
        EXPECT_EQ(pauses, c.pauses) << c.total << " " << c.failAt;
        // The result counts the pages that went through. Pages are numbered from 0, so a failure
        // at page 1 means one page was sent, and a failure at page 0 none.
        EXPECT_EQ(sent, c.failAt < 0 ? int(c.calls.size()) : c.failAt);
    }
}

namespace {
struct CatalogueModule : InsuranceModule {
    // The counters are static because the registered factory creates the module and hands it over,
    // so the test has no instance to ask.
    static inline int calls = 0;
    static inline int rows = 0;
    bool ReadCard(QWidget*, QString&, QString&, int) override { return false; }
    // Without this answer the window would have no reason to enable its catalogue button.
    bool OffersDrugCatalogue() const override { return true; }
    void DrugCatalogue(QWidget*, RowSet& medicines) override
    {
        ++calls;
        rows = medicines.count();
    }
};
}  // namespace

TEST_P(MedicineFieldsTest, ToolsOpenTheSideDialogsForTheShownMedicineAndWaitForTheirWindows)
{
    RegisterSideDialogs();
    // Taken out first so that the window below is built without a price window registered and its
    // button can be seen disabled.
    WindowRegistry::Unregister("TFormZL_InputPrice");
    db::exec(conn(), "UPDATE BM_YP SET HWBH='A-1' WHERE BM='01001'");
    {
        auto w = window();
        w->setCurrentRow(0);
        EXPECT_FALSE(w->sideButtons[0]->isEnabled()) << "department prices are not registered";
        EXPECT_FALSE(w->sideButtons[6]->isEnabled()) << "no insurance module";
        EXPECT_TRUE(w->sideButtons[1]->isEnabled());
        QString title, location;
        // The handler must be in place before the click: the click does not return until the
        // dialog closes, and the handler is what reads and then closes it.
        testkit::onNextModal([&](QWidget* d) {
            title = d->windowTitle();
            if (auto* h = qobject_cast<TFormZL_InputHWBH*>(d))
                location = h->medicine().HWBH;
            static_cast<QDialog*>(d)->reject();
        });
        w->sideButtons[1]->click();
        EXPECT_EQ(title, QStringLiteral("分仓库货位编号设置 - 品名:阿司匹林"));
        EXPECT_EQ(location, "A-1");
        for (int i : {2, 3}) {
            testkit::onNextModal([&](QWidget* d) {
                title = d->windowTitle();
                static_cast<QDialog*>(d)->reject();
            });
            w->sideButtons[i]->click();
            EXPECT_TRUE(title.endsWith(QStringLiteral("阿司匹林"))) << i;
        }
        // A new medicine without a code opens nothing.
        const int row = newRow(*w);
        w->table().rows().setValue(row, "BM", QVariant());
        // No handler is waiting this time, so a dialog opened by mistake would hold the test
        // instead of passing unnoticed.
        w->sideButtons[1]->click();
        w->table().rows().CancelUpdates();
        w->close();
    }

    // Once the price window and an insurance module are there, their buttons work.
    QStringList priceArgs;
    WindowRegistry::Register("TFormZL_InputPrice", [&](QWidget* owner, const QStringList& args) -> QWidget* {
        priceArgs = args;
        auto* d = new QDialog(owner);
        QTimer::singleShot(0, d, &QDialog::reject);
        return d;
    });
    CatalogueModule::calls = CatalogueModule::rows = 0;  // this test runs once per database kind
    // The order matters: the module is registered, then named in the settings, then started, and
    // only after that is the window built whose button depends on it.
    InsuranceModules::Register("catalogue", [] { return std::make_unique<CatalogueModule>(); });
    dm->Settings.InsuranceVendor = "catalogue";
    dm->StartInsuranceModule();
    auto w = window();
    w->setCurrentRow(0);
    ASSERT_TRUE(w->sideButtons[0]->isEnabled());
    w->sideButtons[0]->click();
    EXPECT_EQ(priceArgs.mid(0, 2), (QStringList{"01001", QStringLiteral("阿司匹林")}));
    // The code and the name, then eight prices, make ten.
    EXPECT_EQ(priceArgs.size(), 10) << "the name and the eight prices as shown";
    ASSERT_TRUE(w->sideButtons[6]->isEnabled());
    w->sideButtons[6]->click();
    EXPECT_EQ(CatalogueModule::calls, 1);
    EXPECT_EQ(CatalogueModule::rows, 1);
    w->close();
    // The registries outlive the test, and the factory refers to the local priceArgs, so both
    // entries are removed before the test ends.
    WindowRegistry::Unregister("TFormZL_InputPrice");
    InsuranceModules::Unregister("catalogue");
}

TEST_P(MedicineFieldsTest, DepartmentPricesStartFromTheMedicineAsShown)
{
    RegisterMasterDataWindows();
    db::exec(conn(), "UPDATE BM_YP SET LSJ=10, P5=4 WHERE BM='01001'");
    auto w = window();
    RowSetModel* m = w->DBGridEh1->model();
    const int lsj = w->table().rows().columnIndex("LSJ");
    // A stored medicine with a retail price typed over, and a new one not saved yet.
    ASSERT_TRUE(m->setData(m->index(0, lsj), "12.5", Qt::EditRole));
    const int fresh = newRow(*w);
    w->table().setValue(fresh, "MC", QStringLiteral("布洛芬"));
    ASSERT_TRUE(m->setData(m->index(fresh, lsj), "8", Qt::EditRole));
    // The first case expects the typed 12.5, not the stored 10, beside the stored P5 of 4. The
    // second has no stored row to fall back on, so its values can only come from the list, and its
    // P5 must stay empty.
    const struct {
        int row;
        const char16_t* title;
        double lsj;
        QVariant p5;
    } cases[] = {{0, u"分部门药品售价设置 - 品名:阿司匹林", 12.5, 4.0}, {fresh, u"分部门药品售价设置 - 品名:布洛芬", 8, QVariant()}};
    for (const auto& c : cases) {
        w->setCurrentRow(c.row);
        QString title;
        QVariant newLsj, newP5;
        bool opened = false;
        testkit::onNextModal([&](QWidget* d) {
            auto* p = qobject_cast<TFormZL_InputPrice*>(d);
            if (p) {
                opened = true;
                title = p->windowTitle();
                // A row added in the price window takes over the prices it was opened with, which
                // makes them readable here.
                p->nvInsert->click();
                const int row = p->list().rows().count() - 1;
                newLsj = p->list().rows().value(row, "LSJ");
                newP5 = p->list().rows().value(row, "P5");
                // The added row is dropped before reject(), so the price window has no unsaved
                // change to ask about.
                p->list().rows().CancelUpdates();
            }
            static_cast<QDialog*>(d)->reject();
        });
        w->sideButtons[0]->click();
        // Without this flag, empty results could mean either wrong prices or a dialog that never
        // opened.
        ASSERT_TRUE(opened) << c.row;
        EXPECT_EQ(title, QString::fromUtf16(c.title));
        EXPECT_DOUBLE_EQ(newLsj.toDouble(), c.lsj) << c.row;
        EXPECT_EQ(newP5.isNull(), c.p5.isNull()) << c.row;
        if (!c.p5.isNull()) {
            EXPECT_DOUBLE_EQ(newP5.toDouble(), c.p5.toDouble());
        }
    }
    w->table().rows().CancelUpdates();
    w->close();
    WindowRegistry::Unregister("TFormZL_InputPrice");
}

TEST_P(MedicineFieldsTest, AMedicineStaysSavableAfterItsBundleIsSaved)
{
    RegisterSideDialogs();
    medicine("01002", QStringLiteral("维生素C"));
    auto w = window();
    w->setCurrentRow(0);
    ASSERT_EQ(value(*w, 0, "BM"), "01001");
    bool saved = false;
    testkit::onNextModal([&](QWidget* d) {
        if (auto* b = qobject_cast<TFormZL_InputKbxs*>(d)) {
            b->AddRow();
            // The component is entered and saved inside the dialog, so KB_FLAG of 01001 changes in
            // the database while the medicine window still holds the row it read earlier.
            saved = b->EnterComponent(0, "01002") && b->Save();
        }
        static_cast<QDialog*>(d)->reject();
    });
    w->sideButtons[3]->click();
    ASSERT_TRUE(saved);
    ASSERT_EQ(db::scalar(conn(), "SELECT KB_FLAG FROM BM_YP WHERE BM='01001'").toString(), "T");
    EXPECT_EQ(value(*w, 0, "KB_FLAG"), "T") << "the list shows the flag the bundle wrote";
    // The new flag must arrive as a value read, not as an edit. A save compares columns with what
    // was read, so a row still holding the old flag would be refused as changed elsewhere.
    EXPECT_FALSE(w->table().rows().HasPendingUpdates());

    // A later edit of the same medicine saves.
    RowSetModel* m = w->DBGridEh1->model();
    ASSERT_TRUE(m->setData(m->index(0, w->table().rows().columnIndex("LSJ")), "9.5", Qt::EditRole));
    prompter.clear();
    EXPECT_TRUE(w->Save()) << prompter.texts().join(" ").toStdString();
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "SELECT LSJ FROM BM_YP WHERE BM='01001'").toDouble(), 9.5);
    // Saving the price must not write back the flag from before the bundle.
    EXPECT_EQ(db::scalar(conn(), "SELECT KB_FLAG FROM BM_YP WHERE BM='01001'").toString(), "T");
    w->close();
}

TEST_P(MedicineFieldsTest, TheSideToolsAreEnabledOnlyByTheirRights)
{
    RegisterSideDialogs();
    dm->LoginName = "clerk";
    const struct {
        const char* rights;
        bool locations, limits, bundles;
    } cases[] = {
        {"", false, false, false},
        {"'ZQ_KCYJ'", false, true, false},
        {"'ZQ_HWBH','ZQ_KBXS'", true, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rights);
        // The rights are a list of quoted codes, set before each window is built. The empty list
        // shows that nothing is enabled by default for this login.
        dm->OtherRights = c.rights;
        auto w = window();
        w->setCurrentRow(0);
        EXPECT_EQ(w->sideButtons[1]->isEnabled(), c.locations);
        EXPECT_EQ(w->sideButtons[2]->isEnabled(), c.limits);
        EXPECT_EQ(w->sideButtons[3]->isEnabled(), c.bundles);
        w->close();
    }
}

// 拆零 and 组装 open the medicine's definition, owned by the window, for its code; a definition
// window this build lacks is named, never a silent refusal; a medicine without code opens nothing.
TEST_P(MedicineFieldsTest, SplitAndAssemblyOpenTheMedicinesDefinitionOrNameItMissing)
{
    // The member pointer picks the button of each case, so both windows go through the same steps.
    const struct {
        const char* window;
        const char16_t* missing;
        QPushButton* TFormZL_YP::*button;
    } cases[] = {{"TFormYPSplit", u"[药品拆零定义]窗口尚未提供！", &TFormZL_YP::tbSplit},
                 {"TFormYPAssemble", u"[药品组装定义]窗口尚未提供！", &TFormZL_YP::tbAssemble}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        WindowRegistry::Unregister(c.window);
        {
            auto w = window();
            w->setCurrentRow(0);
            QPushButton* button = (*w).*c.button;
            ASSERT_TRUE(button->isEnabled()) << "enabled while unregistered, so the click can say so";
            prompter.clear();
            button->click();
            // Comparing the whole list of messages shows that the missing window is named once and
            // nothing else is said.
            EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf16(c.missing)});
            w->close();
        }
        QStringList args;
        QWidget* owner = nullptr;
        WindowRegistry::Register(c.window, [&](QWidget* o, const QStringList& a) -> QWidget* {
            owner = o;
            args = a;
            auto* d = new QDialog(o);
            QTimer::singleShot(0, d, &QDialog::reject);
            return d;
        });
        auto w = window();
        w->setCurrentRow(0);
        prompter.clear();
        ((*w).*c.button)->click();
        EXPECT_EQ(args, QStringList{"01001"});
        EXPECT_EQ(owner, w.get());
        EXPECT_EQ(prompter.count(), 0);
        // Emptied so that the next click would have to fill it again; staying empty proves that
        // the factory was not called.
        args.clear();
        const int row = newRow(*w);
        w->table().rows().setValue(row, "BM", QVariant());
        ((*w).*c.button)->click();
        EXPECT_TRUE(args.isEmpty()) << "no code, nothing opens";
        w->table().rows().CancelUpdates();
        w->close();
        // The factory holds references to this pass's owner and args, so it must be gone before
        // the loop leaves them behind.
        WindowRegistry::Unregister(c.window);
    }
}

// Covers the TEST_P cases only. The margin, package code and page upload tests are plain TESTs
// that use no database, so they run once.
INSTANTIATE_BOTH_KINDS(MedicineFieldsTest);
