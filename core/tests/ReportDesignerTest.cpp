/*
 * Exercises the report designer from its model up to the whole path of a printed format. The first
 * tests drive DesignerModel and FieldList directly. Later ones send mouse and key events to a real
 * designer window over a template file in a temporary folder, then read that file back. The last
 * walks one format from an operator's folder through the database to a second workstation. Dialogs
 * block their caller, so a handler for the next modal window is set before the call that opens it.
 * Registered variables and the DesignTemplate hook outlive a test, hence own names and resets.
 */
#include "session/DMForm.h"
#include "db/RowSet.h"
#include "print/DesignerModel.h"
#include "print/PreviewForm.h"
#include "print/PrintFormat.h"
#include "print/PrintFormatForms.h"
#include "print/ReportDesigner.h"
#include "print/ReportVariables.h"
#include "print/ShippedFormats.h"
#include "print/TemplateStore.h"
#include "Modal.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "DataModuleTest.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace report;
using testkit::onNextModal;
using testkit::ScriptedPrompter;

namespace {

// The rectangle is in millimetres and relative to the band's own area, not to the page or the
// design view.
ReportObject textAt(QRectF rect, const QString& text)
{
    ReportObject o;
    o.rect = rect;
    o.text = text;
    return o;
}

// A page header over lines of SQL_MX: the design view stacks them under 4 mm captions.
ReportTemplate twoBands()
{
    ReportTemplate t;
    // SQL_ZB is named here although some tests supply no such dataset; the field list and the
    // preview must both cope with that.
    t.datasets = {"SQL_ZB", "SQL_MX"};
    Band header;
    header.kind = BandKind::PageHeader;
    header.height = 10;
    header.objects = {textAt(QRectF(10, 2, 40, 5), "单号：[SQL_ZB.\"DJBH\"]")};
    Band lines;
    lines.kind = BandKind::MasterData;
    lines.height = 6;
    lines.dataset = "SQL_MX";
    lines.objects = {textAt(QRectF(0, 0, 60, 6), "[SQL_MX.\"YPMC\"]")};
    t.bands << header << lines;
    return t;
}

// A file that can't be opened reads as empty, the same as an empty file.
QByteArray contentOf(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Needs the pdftotext program on the path. The final "-" sends the text to standard output instead
// of a file. If the program can't start or runs over 30 seconds the expectation fails.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start("pdftotext", {"-layout", path, "-"});
    EXPECT_TRUE(p.waitForFinished(30000));
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// addBand returns the index where the band landed, not the end of the list. Starting from page
// header and master data, Title goes to 0, Summary to 3, ColumnHeader to 2 between header and
// lines, and PageFooter to 4, just before Summary. A second band of a kind gives -1 and leaves the
// list alone.
TEST(DesignerModel, BandsKeepPrintOrderAndOneOfEachKind)
{
    DesignerModel m(twoBands());
    EXPECT_EQ(m.addBand(BandKind::Title), 0);
    EXPECT_EQ(m.addBand(BandKind::Summary), 3);
    EXPECT_EQ(m.addBand(BandKind::ColumnHeader), 2);
    EXPECT_EQ(m.addBand(BandKind::PageFooter), 4);
    EXPECT_EQ(m.addBand(BandKind::MasterData), -1) << "the engine prints one band of a kind";
    QList<BandKind> kinds;
    for (const Band& b : m.report().bands)
        kinds << b.kind;
    EXPECT_EQ(kinds, (QList<BandKind>{BandKind::Title, BandKind::PageHeader, BandKind::ColumnHeader,
                                       BandKind::MasterData, BandKind::PageFooter, BandKind::Summary}));
    EXPECT_TRUE(m.modified());
    m.deleteBand(0);
    EXPECT_EQ(m.report().bands.size(), 5);
    // Deleting a band leaves nothing selected, so no stale index can point at the band that moved
    // into its place.
    EXPECT_EQ(m.band(), -1);
}

TEST(DesignerModel, ObjectsStayInsideTheirBand)
{
    DesignerModel m(twoBands());
    m.select(0, 0);  // 10, 2, 40 × 5 in a band 10 high and 190 wide (A4 less 10 mm margins)
    ASSERT_DOUBLE_EQ(m.width(), 190);
    const struct {
        const char* what;
        double dx, dy, dw, dh;
        QRectF expected;
    } steps[] = {
        {"move right", 5, 0, 0, 0, QRectF(15, 2, 40, 5)},
        {"move up past the top", 0, -9, 0, 0, QRectF(15, 0, 40, 5)},
        {"move down past the bottom", 0, 20, 0, 0, QRectF(15, 5, 40, 5)},
        {"move left past the edge", -50, 0, 0, 0, QRectF(0, 5, 40, 5)},
        {"grow higher than the band", 0, 0, 0, 10, QRectF(0, 0, 40, 10)},
        {"shrink below the least size", 0, 0, -60, -20, QRectF(0, 0, 1, 1)},
        {"wider than the page", 0, 0, 500, 0, QRectF(0, 0, 190, 1)},
    };
    // The steps build on one another, so their order matters: each expected rectangle starts from
    // the one before. A step with a dx or dy is a move, any other a resize. Moves are clamped with
    // the size kept: 0 + 20 down stops at 5, as the band is 10 high and the object 5. Growing caps
    // the height at 10 and then pulls the top from 5 up to 0. Sizes never fall below 1 mm.
    for (const auto& s : steps) {
        if (s.dx || s.dy)
            m.moveSelected(s.dx, s.dy);
        else
            m.resizeSelected(s.dw, s.dh);
        EXPECT_EQ(m.selectedObject()->rect, s.expected) << s.what;
    }

    // A band is never lower than its lowest object; a new object makes room for itself.
    m.setObjectRect(0, 0, QRectF(0, 2, 20, 8));
    // The object set just before ends at 2 + 8 = 10 mm, so a height of 3 is raised to 10, while 25
    // is taken as it is.
    m.setBandHeight(0, 3);
    EXPECT_DOUBLE_EQ(m.report().bands[0].height, 10);
    m.setBandHeight(0, 25);
    EXPECT_DOUBLE_EQ(m.report().bands[0].height, 25);
    // The new object also becomes the selection, which is why deleteSelected below removes the
    // barcode and leaves the text.
    const int barcode = m.addObject(1, ObjectKind::Barcode, QPointF(100, 0));
    EXPECT_DOUBLE_EQ(m.report().bands[1].height, 12) << "the lines' band grew to the barcode's height";
    EXPECT_EQ(m.report().bands[1].objects[barcode].barcode, "Code128");
    EXPECT_TRUE(m.deleteSelected());
    EXPECT_EQ(m.report().bands[1].objects.size(), 1);
    EXPECT_FALSE(m.deleteSelected()) << "nothing selected any more";
}

TEST(DesignerModel, HitsFindObjectsHandlesAndBandEdges)
{
    DesignerModel m(twoBands());
    // Page header: caption 0–4, area 4–14; lines: caption 14–18, area 18–24.
    const double tol = 1;
    // Points are in view millimetres, captions included. At 14.5 the point already lies in the
    // lines' caption, yet it is within the 1 mm tolerance of the header's edge at 14, and the edge
    // wins. Nothing is selected during these cases, so no resize handle is expected.
    const struct {
        const char* what;
        QPointF at;
        int band, object;
        bool edge, handle;
    } cases[] = {
        {"inside the header's text", {20, 8}, 0, 0, false, false},
        {"the header's caption", {100, 2}, 0, -1, false, false},
        {"empty header area", {100, 8}, 0, -1, false, false},
        {"the header's lower edge", {100, 14.5}, 0, -1, true, false},
        {"the lines' text", {30, 20}, 1, 0, false, false},
        {"the lines' lower edge", {100, 24}, 1, -1, true, false},
        {"below everything", {100, 60}, -1, -1, false, false},
    };
    for (const auto& c : cases) {
        const auto hit = m.hitTest(c.at, tol);
        EXPECT_EQ(hit.band, c.band) << c.what;
        EXPECT_EQ(hit.object, c.object) << c.what;
        EXPECT_EQ(hit.bandEdge, c.edge) << c.what;
        EXPECT_EQ(hit.resizeHandle, c.handle) << c.what;
    }
    m.select(0, 0);
    // The corner is at x = 10 + 40 = 50 and y = 4 (caption) + 2 + 5 = 11. Only the selected object
    // has a handle: with the lines' text selected, the same point gives none.
    EXPECT_TRUE(m.hitTest(QPointF(50, 11), tol).resizeHandle) << "the selected object's corner";
    m.select(1, 0);
    EXPECT_FALSE(m.hitTest(QPointF(50, 11), tol).resizeHandle);
}

TEST(DesignerModel, TheFieldListHasTheDatasetsVariablesAndOwnValues)
{
    RegisterVariables("测试单据", {"DXJE", "ZJE"});
    // SQL_MX is in both the template and the data and must be listed once; EXTRA is only in the
    // data. The template's datasets come first in their own order, so the hash's lack of order
    // doesn't show in the first three headings.
    QHash<QString, Dataset> data{{"SQL_MX", Dataset{{"YPMC", "HJ"}, {}}}, {"EXTRA", Dataset{{"A"}, {}}}};
    const auto groups = FieldList(twoBands(), data);
    QHash<QString, QStringList> byHeading;
    QStringList headings;
    for (const auto& g : groups) {
        headings << g.heading;
        byHeading[g.heading] = g.references;
    }
    EXPECT_EQ(headings.mid(0, 3), (QStringList{"SQL_ZB", "SQL_MX", "EXTRA"}));
    EXPECT_TRUE(byHeading["SQL_ZB"].isEmpty()) << "named by the template, not supplied";
    EXPECT_EQ(byHeading["SQL_MX"], (QStringList{"[SQL_MX.\"YPMC\"]", "[SQL_MX.\"HJ\"]"}));
    EXPECT_EQ(byHeading["测试单据"], (QStringList{"[DXJE]", "[ZJE]"}));
    EXPECT_TRUE(byHeading["系统变量"].contains("[TOTALPAGES#]"));
    // The registry is shared by the whole process, so a group registered twice under one heading
    // must replace the first rather than appear twice in the field list.
    RegisterVariables("测试单据", {"DXJE"});
    int count = 0;
    for (const auto& g : RegisteredVariables())
        count += g.heading == "测试单据";
    EXPECT_EQ(count, 1) << "registering again replaces";
}

namespace {

class ReportDesignerTest : public ::testing::Test {
protected:
    // Each test gets its own folder and a fresh copy of the template on disk, so saving in one
    // test can't affect another.
    ReportDesignerTest()
    {
        file = dir.filePath("格式.frf");
        TemplateStore::SaveFile(file, twoBands());
    }
    // Turns view millimetres into canvas pixels, so the tests can state positions in the same
    // units as the template whatever the canvas scale is.
    static QPoint px(const DesignCanvas& c, QPointF mm) { return c.toPx(mm).toPoint(); }
    // Goes through the midpoint so that the canvas sees movement under way, not just a jump to the
    // end. With equal ends it acts as a plain click.
    static void drag(QWidget* w, QPoint from, QPoint to)
    {
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        QTest::mouseMove(w, (from + to) / 2);
        QTest::mouseMove(w, to);
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    }

    QTemporaryDir dir;
    QString file;
    // Answers are queued with answer, answerYes or answerNo before the call that asks; count and
    // last then tell what was shown.
    ScriptedPrompter prompter;
};

}  // namespace

TEST_F(ReportDesignerTest, AFieldIsMovedByMouseAndKeysAndSavedIntoTheFile)
{
    TFormReportDesigner form(file, TemplateStore::LoadFile(file), {});
    form.show();
    DesignCanvas* c = form.canvas;
    // The header's text lies at 10, 2 in the band, whose area starts 4 mm down.
    drag(c, px(*c, {20, 8}), px(*c, {30, 9}));
    ASSERT_EQ(form.model().band(), 0);
    ASSERT_EQ(form.model().object(), 0);
    EXPECT_EQ(form.model().selectedObject()->rect, QRectF(20, 3, 40, 5));
    EXPECT_TRUE(form.windowTitle().endsWith(" *"));
    // An arrow key moves the object by 1 mm and Shift with an arrow resizes it by 1 mm: x goes
    // from 20 to 21, and the height from 5 to 6 with the top still at 3. The new corner is then at
    // 21 + 40 = 61 and 4 + 3 + 6 = 13, where the next drag takes hold.
    QTest::keyClick(c, Qt::Key_Right);
    QTest::keyClick(c, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(form.model().selectedObject()->rect, QRectF(21, 3, 40, 6));
    EXPECT_DOUBLE_EQ(form.seRect[0]->value(), 21) << "the property panel follows";

    // The corner handle resizes; the lines' lower edge drags the band's height.
    drag(c, px(*c, {61, 13}), px(*c, {71, 13}));
    EXPECT_EQ(form.model().report().bands[0].objects[0].rect, QRectF(21, 3, 50, 6));
    drag(c, px(*c, {150, 24}), px(*c, {150, 30}));
    EXPECT_DOUBLE_EQ(form.model().report().bands[1].height, 12);

    // The property panel edits the selection.
    drag(c, px(*c, {30, 7}), px(*c, {30, 7}));
    form.edText->setText("单据号：[SQL_ZB.\"DJBH\"]");
    // setText doesn't emit editingFinished, which Qt sends on Enter or loss of focus, so the test
    // emits it by hand to have the text applied.
    Q_EMIT form.edText->editingFinished();
    form.chBold->setChecked(true);
    EXPECT_EQ(form.model().selectedObject()->text, "单据号：[SQL_ZB.\"DJBH\"]");
    EXPECT_TRUE(form.model().selectedObject()->font.bold);

    // Qt delivers shortcuts only to the active window, so the save keys would do nothing before
    // activation.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keySequence(&form, QKeySequence::Save);
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_FALSE(form.windowTitle().endsWith(" *"));
    const ReportTemplate saved = TemplateStore::LoadFile(file);
    // Compares the whole template, so any property that is lost on the way to the file and back
    // fails here, not only the ones edited above.
    EXPECT_EQ(saved, form.model().report());
    EXPECT_EQ(saved.bands[0].objects[0].rect, QRectF(21, 3, 50, 6));
    EXPECT_TRUE(contentOf(file).startsWith(TemplateStore::Magic()));

    // Delete removes the selected object.
    QTest::keyClick(c, Qt::Key_Delete);
    EXPECT_TRUE(form.model().report().bands[0].objects.isEmpty());
}

TEST_F(ReportDesignerTest, FieldsBandsAndThePageAreAddedAndSet)
{
    // A name of this test's own: the bill's group (registered by other tests) has DXJE as well.
    RegisterVariables("测试单据", {"CSJE"});
    ReportData data{{{"SQL_MX", Dataset{{"YPMC", "HJ"}, {{"阿莫西林", 12.5}}}}}, {}};
    TFormReportDesigner form(file, TemplateStore::LoadFile(file), data);
    form.show();
    // Double-clicking a column with no band selected puts it into the master data band.
    const auto items = form.fieldList->findItems("[SQL_MX.\"HJ\"]", Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(items.size(), 1);
    Q_EMIT form.fieldList->itemDoubleClicked(items[0], 0);
    ASSERT_EQ(form.model().report().bands[1].objects.size(), 2);
    EXPECT_EQ(form.model().report().bands[1].objects[1].text, "[SQL_MX.\"HJ\"]");
    EXPECT_EQ(form.fieldList->findItems("[CSJE]", Qt::MatchExactly | Qt::MatchRecursive).size(), 1);

    form.addBand(BandKind::Summary);
    EXPECT_EQ(form.model().report().bands.last().kind, BandKind::Summary);
    // The second summary is refused with a message instead of being added, and the first stays in
    // place.
    form.addBand(BandKind::Summary);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("报表中已有[报表合计]栏！"));
    // The line lands in the summary band, so the refused addBand has not moved the selection away
    // from it.
    form.addObject(ObjectKind::Line);
    EXPECT_EQ(form.model().report().bands.last().objects.size(), 1);

    // Labels: the master band runs three across.
    form.model().select(1);
    form.showMaximized();
    // y = 16 lies in the caption of the lines' band (14 to 18 mm), so the click selects the band
    // itself and not its text object. The column count belongs to the band.
    QTest::mouseClick(form.canvas, Qt::LeftButton, {}, form.canvas->toPx({150, 16}).toPoint());
    ASSERT_EQ(form.model().band(), 1);
    form.seColumns->setValue(3);
    EXPECT_EQ(form.model().report().bands[1].columns, 3);

    form.btPage->click();
    form.cbPaper->setCurrentText("A5");
    form.chLandscape->setChecked(true);
    form.seMargins[0]->setValue(5);
    EXPECT_EQ(form.model().report().page.paper, "A5");
    EXPECT_TRUE(form.model().report().page.landscape);
    // A5 on its side is 210 mm wide; the first margin is now 5 and the opposite one still 10,
    // which leaves 195.
    EXPECT_DOUBLE_EQ(form.model().width(), 210 - 5 - 10);
}

TEST_F(ReportDesignerTest, ThePreviewUsesTheCallersDataAndClosingAsksToSave)
{
    QStringList asked;
    Dataset lines{{"YPMC"}, {}};
    for (int i = 1; i <= 3; ++i)
        lines.rows << QVariantList{QString("药品%1").arg(i)};
    // Returning nullopt means "not mine": the engine then looks in the datasets. The names are
    // recorded to show that the callback is asked even for fields a dataset could supply.
    ReportData data{{{"SQL_MX", lines}}, [&](const VariableRequest& r) -> std::optional<QVariant> {
                        asked << r.name;
                        return std::nullopt;
                    }};
    TFormReportDesigner form(file, TemplateStore::LoadFile(file), data);
    form.show();
    QString pageLabel;
    int pages = 0;
    // Has to be set before Preview, which doesn't return until the preview window closes. The
    // results are copied out because the window is gone afterwards.
    onNextModal([&](QWidget* w) {
        auto* preview = qobject_cast<TFormReportPreview*>(w);
        ASSERT_NE(preview, nullptr);
        pages = preview->model().pageCount();
        pageLabel = preview->findChild<QLabel*>("pageLabel")->text();
        preview->reject();
    });
    EXPECT_TRUE(form.Preview());
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(pageLabel, QStringLiteral("第 1 页 / 共 1 页"));
    EXPECT_TRUE(asked.contains("SQL_MX.\"YPMC\"")) << "the caller's callback is asked first";
    EXPECT_TRUE(asked.contains("SQL_ZB.\"DJBH\"")) << "a dataset the caller lacks prints empty, no error";

    form.model().select(1, 0);
    // Any change will do here; it marks the report as modified, without which closing wouldn't
    // ask.
    form.model().moveSelected(5, 0);
    const QByteArray before = contentOf(file);
    prompter.answer(mb::IdCancel);
    form.reject();
    EXPECT_TRUE(form.isVisible()) << "Cancel keeps the designer open";
    EXPECT_EQ(prompter.last().text, QStringLiteral("打印格式已修改，是否保存？"));
    EXPECT_EQ(prompter.last().flags, mb::YesNoCancel | mb::IconQuestion);
    prompter.answerNo();
    form.reject();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(contentOf(file), before) << "No leaves the file as it was";

    // A second designer starts from the unchanged file, so the text is at x = 0 again and Yes must
    // save it at 5.
    TFormReportDesigner again(file, TemplateStore::LoadFile(file), {});
    again.show();
    again.model().select(1, 0);
    again.model().moveSelected(5, 0);
    prompter.answerYes();
    again.reject();
    EXPECT_FALSE(again.isVisible());
    EXPECT_EQ(TemplateStore::LoadFile(file).bands[1].objects[0].rect.x(), 5);
}

TEST_F(ReportDesignerTest, TheDesignButtonsOpenTheDesigner)
{
    // Fills the DesignTemplate hook, through which the print format code opens the designer
    // without depending on it directly.
    RegisterReportDesigner();
    bool opened = false;
    onNextModal([&](QWidget* w) {
        opened = qobject_cast<TFormReportDesigner*>(w) != nullptr;
        static_cast<QDialog*>(w)->reject();
    });
    PrintFormats::DesignTemplate(nullptr, PrintFormats::Family::Report, dir.filePath("格式.frf"), nullptr);
    EXPECT_TRUE(opened);

    // A file that is no template is refused and left alone.
    const QString foreign = dir.filePath("foreign.frf");
    {
        // The inner block closes the file before the hook opens it, so the written bytes are on
        // disk by then.
        QFile f(foreign);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("FRF\x01 not ours");
    }
    PrintFormats::DesignTemplate(nullptr, PrintFormats::Family::Bill, foreign, nullptr);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("打印格式文件(") + foreign + QStringLiteral(")无法打开！")))
        << prompter.last().text.toStdString();
    // The refused file must keep its bytes: a designer that opened it as an empty report could
    // overwrite it on saving.
    EXPECT_EQ(contentOf(foreign), "FRF\x01 not ours");
    // The hook is global; emptied here so that later tests don't find a designer they haven't
    // registered.
    PrintFormats::DesignTemplate = {};
}

TEST(DataModuleFileTime, KeepsTwoSecondsAndSaysNothingForAMissingFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.frf");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        // Without the flush, closing the file would write the buffered byte later and replace the
        // time set below with the current one.
        f.flush();
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2026, 12, 1), QTime(10, 0, 7, 500)), QFileDevice::FileModificationTime));
    }
    // Times are cut down to even seconds: 10:00:07.500 becomes 10:00:06, not 10:00:08. Code that
    // compares such a time with an exact one must allow for the difference.
    EXPECT_EQ(TFormDM::GetFileDateTime(path, 1), QDateTime(QDate(2026, 12, 1), QTime(10, 0, 6)));
    EXPECT_TRUE(TFormDM::GetFileDateTime(path, 0).isValid());
    EXPECT_TRUE(TFormDM::GetFileDateTime(path, 2).isValid());
    // Kinds 0 to 2 select a file time, 1 being the last modification; any other kind, like a
    // missing file, gives an invalid date, so callers can test isValid.
    EXPECT_FALSE(TFormDM::GetFileDateTime(path, 3).isValid());
    EXPECT_FALSE(TFormDM::GetFileDateTime(dir.filePath("none.frf"), 1).isValid());
}

namespace {

// Two workstations of one account set: the administrator's and a clerk's on global formats.
class PrintFormatWalkTest : public testkit::DataModuleTest {
protected:
    PrintFormatWalkTest() : DataModuleTest(testkit::Contents::BaseData, "cashier", "01") {}
    void prepare() override
    {
        // PrintFormatDJ decides where an operator's formats come from: 1 for employee 01 means own
        // files, 2 for employee 02 the published ones.
        db::exec(conn(), "INSERT INTO BM_YG (BM, PrintFormatDJ) VALUES ('01', '1'), ('02', '2')");
        // Both workstations need the shipped files, since each looks in its own program folder.
        // LayShippedFormats returns an error text, empty on success.
        for (testkit::ProgramFolder* f : {&folder, &clerk})
            ASSERT_EQ(PrintFormats::LayShippedFormats(f->path()), "");
        DataModuleTest::prepare();
    }
    // Three lines at 2.5 with quantities 1, 2 and 3 make 2.5 + 5 + 7.5 = 15, which is what the
    // DXJE text spells out. The engine doesn't work that text out; it comes from the callback
    // alone.
    static ReportData sale()
    {
        Dataset header{{"ID", "RQ", "DWMC", "CZY"}, {{"XS0001", QDate(2026, 12, 26), "仁和诊所", "张三"}}};
        Dataset lines{{"YPBM", "YPMC", "YPGG", "JLDW", "SCPH", "SL", "DJ", "JE"}, {}};
        for (int i = 1; i <= 3; ++i)
            lines.rows << QVariantList{QString("Y%1").arg(i), QString("药品%1").arg(i), "10g", "盒", "B1", i, 2.5, 2.5 * i};
        return {{{"SQL_ZB", header}, {"SQL_MX", lines}},
                [](const VariableRequest& r) -> std::optional<QVariant> {
                    if (r.name == "DXJE")
                        return QStringLiteral("合计：壹拾伍元整");
                    return std::nullopt;
                }};
    }

    testkit::ProgramFolder& admin = folder;  // the administrator's workstation
    testkit::ProgramFolder clerk;
};

}  // namespace

// An operator on own formats designs the shipped sales template, previews it with the document's
// data and saves a PDF; the administrator publishes it; a second workstation prints it after its
// cache is refreshed.
TEST_P(PrintFormatWalkTest, ADesignedFormatIsPublishedAndPrintedElsewhere)
{
    using namespace PrintFormats;
    RegisterReportDesigner();
    const QString title = QStringLiteral("销售出库单");
    const QString shipped = FamilyFolder(admin.path(), Family::Bill) + title + "/" + title + "打印格式1.frf";
    const QString mine = OwnFolder(admin.path(), Family::Bill) + title + "/mine.frf";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(mine).absolutePath()));
    // QFile::copy doesn't overwrite and needs the target folder, hence the mkpath before it.
    ASSERT_TRUE(QFile::copy(shipped, mine));
    const ReportData data = sale();

    // Own-format dialog: pick the file, design it (move the document number 4 mm right with the
    // keys, save), close.
    ReportTemplate designed;
    // Two nested modal windows: the inner handler is set inside the outer one, just before the
    // click that opens the designer. Set any earlier, it could be taken by the wrong window.
    onNextModal([&](QWidget* w) {
        auto* d = static_cast<TFormPrintFormat_ALL*>(w);
        d->Edit_FileName->setText("mine.frf");
        onNextModal([&](QWidget* dw) {
            auto* designer = qobject_cast<TFormReportDesigner*>(dw);
            ASSERT_NE(designer, nullptr);
            designer->model().select(0, 1);
            for (int i = 0; i < 4; ++i)
                QTest::keyClick(designer->canvas, Qt::Key_Right);
            // Saving before reject avoids the question about unsaved changes. The template is
            // copied now, as the designer is gone once the dialogs close.
            designer->Save();
            designed = designer->model().report();
            designer->reject();
        });
        d->btDesign->click();
        d->reject();
    });
    ASSERT_TRUE(OpenPrintFormatSetup(*dm, "DJ", "XSD", &data));
    const ReportTemplate original = DefaultDocumentTemplate(title);
    ASSERT_FALSE(designed.bands.isEmpty());
    // Four presses at 1 mm each. The comparison is with the built-in template, which also shows
    // that the shipped file places this object where the built-in one does.
    EXPECT_DOUBLE_EQ(designed.bands[0].objects[1].rect.x(), original.bands[0].objects[1].rect.x() + 4);

    // The operator's print takes the own file and shows its preview.
    const ChosenFormat own = ChoosePrintFormat(nullptr, ContextOf(*dm), Family::Bill, "XSD", {});
    EXPECT_EQ(own.lookup.fileName, mine);
    EXPECT_TRUE(own.fromFile);
    EXPECT_EQ(own.report, designed);
    int previewPages = 0;
    onNextModal([&](QWidget* w) {
        previewPages = static_cast<TFormReportPreview*>(w)->model().pageCount();
        static_cast<QDialog*>(w)->reject();
    });
    // The built-in template is passed only as the fallback; the operator's own file is what gets
    // printed.
    EXPECT_TRUE(PrintWithFormat(*dm, Family::Bill, "XSD", original, data));
    EXPECT_EQ(previewPages, 1);
    ReportEngine engine(own.report);
    // Feeds the same datasets and variables to an engine of its own, because the preview above is
    // closed without producing a file whose text could be read.
    for (auto [name, d] : data.datasets.asKeyValueRange())
        engine.SetDataset(name, d);
    engine.SetVariables(data.variables);
    const QString pdf = admin.file("sale.pdf");
    engine.SavePdf(pdf);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains("XS0001") && text.contains(QStringLiteral("药品3")) &&
                text.contains(QStringLiteral("壹拾伍元整")))
        << text.toStdString();

    // The administrator publishes the designed file.
    dm->LoginName = "admin";
    onNextModal([&](QWidget* w) {
        auto* d = static_cast<TFormPrintFormat_ALL*>(w);
        // A full path this time: the file lies in the operator's own folder, and the administrator
        // picks it from there.
        d->Edit_FileName->setText(mine);
        d->reject();
    });
    ASSERT_TRUE(OpenPrintFormatSetup(*dm, "DJ", "XSD"));

    // The clerk's workstation fetches it at its next print.
    const PrintFormats::Context there{conn(), clerk.path(), "clerk", "02", nullptr};
    ChosenFormat global = ChoosePrintFormat(nullptr, there, Family::Bill, "XSD", original);
    // The print uses a local copy named after the document's short name in the clerk's cache
    // folder, not the administrator's path, which another machine couldn't reach.
    EXPECT_EQ(global.lookup.fileName, CacheFolder(clerk.path(), Family::Bill) + "XSD.frf");
    EXPECT_TRUE(global.fromFile);
    EXPECT_EQ(global.report, designed);

    // Published again after another change: the cache is refreshed, not kept.
    designed.bands[0].objects[1].rect.translate(0, 1);
    TemplateStore::SaveFile(mine, designed);
    // AddDate must be later than the copy already fetched for the change to be noticed. It is set
    // 60 seconds ahead of the server's clock here and 120 below, so each publication is newer than
    // the last even though the test runs within seconds.
    db::exec(conn(), "UPDATE GG_PZ SET FileData=:d, AddDate=:t WHERE ShortName='XSD'",
             {{"d", contentOf(mine)}, {"t", dm->GetServerNow().addSecs(60)}});
    global = ChoosePrintFormat(nullptr, there, Family::Bill, "XSD", original);
    EXPECT_EQ(global.report, designed);

    // A published file that is no template prints with the caller's built-in one, after a message.
    db::exec(conn(), "UPDATE GG_PZ SET FileData=:d, AddDate=:t WHERE ShortName='XSD'",
             {{"d", QByteArray("garbage")}, {"t", dm->GetServerNow().addSecs(120)}});
    global = ChoosePrintFormat(nullptr, there, Family::Bill, "XSD", original);
    // An unreadable format must not stop the sale from being printed: the choice falls back to the
    // caller's template and fromFile tells that no file was used.
    EXPECT_FALSE(global.fromFile);
    EXPECT_EQ(global.report, original);
    ASSERT_GE(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral(")无法读取，按默认格式打印！"))) << prompter.last().text.toStdString();
    PrintFormats::DesignTemplate = {};
}

INSTANTIATE_BOTH_KINDS(PrintFormatWalkTest);
