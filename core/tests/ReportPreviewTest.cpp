/*
 * Drives the report preview window, its page and zoom model, and the ways a report reaches a
 * printer, with a layout of three pages. The fixture fills an engine from a template and a
 * dataset; the tests press buttons by object name and then read the model, the page label or the
 * page image. A call that opens a modal dialog blocks, so its handler is registered with
 * onNextModal beforehand. Prints go to PDF files in a temporary folder, where their pages are
 * counted. The current printer outlives a test, so the fixture resets it.
 */
#include "print/CurrentPrinter.h"
#include "print/PreviewForm.h"
#include "Modal.h"
#include "ScriptedPrompter.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using report::Band;
using report::BandKind;
using report::CurrentPrinter;
using report::Dataset;
using report::PreviewModel;
using report::PrinterChoice;
using report::ReportEngine;
using report::ReportObject;
using report::ReportTemplate;
using report::TFormReportPreview;
using testkit::onNextModal;
using testkit::ScriptedPrompter;

namespace {

// A band with one text object across it.
Band band(BandKind kind, double height, const QString& text)
{
    ReportObject o;
    o.rect = QRectF(0, 0, 100, 6);
    o.text = text;
    Band b;
    b.kind = kind;
    b.height = height;
    b.objects = {o};
    return b;
}

// Six lines, two a page: three pages, each saying which it is.
ReportTemplate threePages()
{
    ReportTemplate t;
    t.datasets = {"SQL_MX"};
    Band lines = band(BandKind::MasterData, 6, "[SQL_MX.\"YPMC\"]");
    // This name has to match the key used by sixLines and the name inside the text expression, or
    // the band finds no rows.
    lines.dataset = "SQL_MX";
    lines.rowsPerPage = 2;
    t.bands << band(BandKind::PageHeader, 8, "第[PAGE#]页 共[TOTALPAGES#]页") << lines;
    return t;
}

QHash<QString, Dataset> sixLines()
{
    Dataset d{{"YPMC"}, {}};
    for (int i = 1; i <= 6; ++i)
        d.rows << QVariantList{QString("药品%1").arg(i)};
    return {{"SQL_MX", d}};
}

// Asks the external pdfinfo program, which must be on the path. Without a "Pages:" line in its
// output the capture is empty and toInt gives 0, so the caller's comparison fails.
int pdfPages(const QString& path)
{
    QProcess p;
    p.start("pdfinfo", {path});
    EXPECT_TRUE(p.waitForFinished(30000));
    static const QRegularExpression pagesLine("Pages:\\s+(\\d+)");
    return pagesLine.match(QString::fromUtf8(p.readAllStandardOutput())).captured(1).toInt();
}

// Types a full path into the file dialog and confirms it.
void choose(QWidget* w, const QString& path)
{
    auto* dialog = qobject_cast<QFileDialog*>(w);
    ASSERT_NE(dialog, nullptr);
    // "fileNameEdit" is the object name of the line edit inside Qt's own file dialog; a native
    // dialog has no such child.
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText(path);
    // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own accept still runs.
    static_cast<QDialog*>(dialog)->accept();
}

class ReportPreviewTest : public ::testing::Test {
protected:
    ReportPreviewTest() : engine(threePages())
    {
        // Called on a temporary, asKeyValueRange takes the hash over, so its entries live until
        // the loop ends.
        for (auto [name, data] : sixLines().asKeyValueRange())
            engine.SetDataset(name, data);
    }
    // The destructor body runs before the members go, so the global printer choice stops naming a
    // file in dir before that folder is removed.
    ~ReportPreviewTest() override { CurrentPrinter() = PrinterChoice(); }

    QString file(const QString& name) const { return dir.filePath(name); }
    void click(TFormReportPreview& form, const char* button)
    {
        // An ASSERT leaves this helper but not the calling test, which then goes on and reports
        // its own mismatches.
        auto* b = form.findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        b->click();
    }
    static QString pageText(TFormReportPreview& form) { return form.findChild<QLabel*>("pageLabel")->text(); }

    QTemporaryDir dir;
    ScriptedPrompter prompter;
    ReportEngine engine;
};

}  // namespace

TEST_F(ReportPreviewTest, NavigationStaysWithinThePages)
{
    TFormReportPreview form(engine);
    form.show();
    EXPECT_EQ(form.model().pageCount(), 3);
    EXPECT_EQ(pageText(form), QStringLiteral("第 1 页 / 共 3 页"));

    // The rows build on each other, starting from page 0. Pressing back on the first page stays at
    // 0, and the third btnNext stays at 2, the last index.
    const struct {
        const char* button;
        int page;
    } steps[] = {{"btnPrevious", 0}, {"btnNext", 1}, {"btnNext", 2}, {"btnNext", 2},
                 {"btnFirst", 0},    {"btnLast", 2}, {"btnPrevious", 1}};
    for (const auto& s : steps) {
        click(form, s.button);
        EXPECT_EQ(form.model().page(), s.page) << s.button;
        // The model counts from 0 and the label from 1, so page 2 reads "第 3 页".
        EXPECT_EQ(pageText(form), QStringLiteral("第 %1 页 / 共 3 页").arg(s.page + 1)) << s.button;
    }

    // The page shown is the one counted: its image differs from the first page's.
    const QImage last = form.findChild<QLabel*>("pageView")->pixmap().toImage();
    // The walk ended with btnPrevious from page 2, so the image just kept is that of the middle
    // page.
    click(form, "btnFirst");
    EXPECT_NE(form.findChild<QLabel*>("pageView")->pixmap().toImage(), last);

    // A model without pages must stay at index 0 after last(), not go to -1, and must show 0 of 0
    // rather than 1 of 0.
    PreviewModel empty;
    empty.last();
    EXPECT_EQ(empty.page(), 0);
    EXPECT_EQ(empty.pageText(), QStringLiteral("第 0 页 / 共 0 页"));
}

TEST_F(ReportPreviewTest, ZoomStepsFromWhatIsShown)
{
    const QSizeF page(800, 1000);
    const QSizeF viewport(416, 816);  // 400 × 800 once the gap around the page is taken
    // A new model starts in whole page mode, where the smaller ratio wins: 400/800 = 0.5 across
    // against 800/1000 = 0.8 down.
    PreviewModel m;
    EXPECT_DOUBLE_EQ(m.zoom(page, viewport), 0.5);  // whole page: the height limits
    m.fitWidth();
    EXPECT_DOUBLE_EQ(m.zoom(page, viewport), 0.5);
    // Across, (816 - 16) / 800 = 1.0. The whole page in the same viewport, checked next, is held
    // to (416 - 16) / 1000 = 0.4.
    EXPECT_DOUBLE_EQ(m.zoom(page, QSizeF(816, 416)), 1.0);  // fit width ignores the height
    m.wholePage();
    EXPECT_DOUBLE_EQ(m.zoom(page, QSizeF(816, 416)), 0.4);

    // A step goes to the next fixed zoom in its direction, also from a value between two: 0.8 goes
    // up to 1.0 and down to 0.75. At the ends, 4.0 and 0.1, the zoom stays as it is.
    const struct {
        double from;
        bool in;
        double to;
    } cases[] = {{1.0, true, 1.25}, {1.0, false, 0.75}, {0.8, true, 1.0}, {0.8, false, 0.75},
                 {4.0, true, 4.0},  {0.1, false, 0.1},  {3.0, true, 4.0}};
    for (const auto& c : cases) {
        PreviewModel z;
        z.setZoom(c.from);
        if (c.in)
            z.zoomIn(page, viewport);
        else
            z.zoomOut(page, viewport);
        EXPECT_EQ(z.zoomMode(), PreviewModel::ZoomMode::Fixed);
        EXPECT_DOUBLE_EQ(z.zoom(page, viewport), c.to) << c.from << (c.in ? " in" : " out");
    }
    // From a fit mode the step starts at the fitted zoom (0.4 here).
    m.zoomIn(page, QSizeF(816, 416));
    EXPECT_DOUBLE_EQ(m.zoom(page, viewport), 0.5);

    // The window shows the page at the zoom: 100 % is A4 at 96 dpi.
    TFormReportPreview form(engine);
    form.show();
    click(form, "btn100");
    EXPECT_DOUBLE_EQ(form.shownZoom(), 1.0);
    const QSize shown = form.findChild<QLabel*>("pageView")->pixmap().size();
    // 210 mm at 96 dpi is about 793.7 pixels and 297 mm about 1122.5, so one pixel of tolerance
    // covers the rounding.
    EXPECT_NEAR(shown.width(), 210 / 25.4 * 96, 1);
    EXPECT_NEAR(shown.height(), 297 / 25.4 * 96, 1);
    click(form, "btnZoomIn");
    EXPECT_DOUBLE_EQ(form.shownZoom(), 1.25);
    EXPECT_NEAR(form.findChild<QLabel*>("pageView")->pixmap().width(), 1.25 * 210 / 25.4 * 96, 1);
    // Two steps down from 1.25 pass through 1.0 and end at 0.75.
    click(form, "btnZoomOut");
    click(form, "btnZoomOut");
    EXPECT_DOUBLE_EQ(form.shownZoom(), 0.75);
    click(form, "btnFitWidth");
    EXPECT_GT(form.shownZoom(), 0.75);  // the 900 px wide window is wider than A4 at 75 %
}

// The first preview shows the whole page at the zoom it reports, fitted to the shown viewport.
TEST_F(ReportPreviewTest, TheFirstPreviewFitsTheWholePageToTheWindow)
{
    TFormReportPreview form(engine);
    form.show();
    // Delivers the pending show and resize events, so that the sizes read below are those of the
    // laid out window.
    QCoreApplication::processEvents();
    const QSize viewport = form.findChild<QScrollArea*>()->viewport()->size();
    const QSize shown = form.findChild<QLabel*>("pageView")->pixmap().size();
    EXPECT_NEAR(shown.height(), viewport.height() - 16, 2) << "whole page: the height limits in a 900 × 700 window";
    EXPECT_NEAR(shown.width(), form.shownZoom() * 210 / 25.4 * 96, 1);
    EXPECT_GT(form.shownZoom(), 0.4);
}

TEST_F(ReportPreviewTest, EscClosesThePreview)
{
    bool seen = false;
    // Runs inside the modal loop of ShowReport. The flag proves that a preview did open; without
    // it the test could pass with no window at all.
    onNextModal([&](QWidget* w) {
        auto* form = qobject_cast<TFormReportPreview*>(w);
        ASSERT_NE(form, nullptr);
        seen = true;
        EXPECT_EQ(form->model().pageCount(), 3);
        QTest::keyClick(form, Qt::Key_Escape);
    });
    // Closing the preview with Esc still counts as success: the result tells that the report could
    // be shown.
    EXPECT_TRUE(report::ShowReport(nullptr, threePages(), sixLines()));
    EXPECT_TRUE(seen);
    EXPECT_EQ(prompter.count(), 0);
}

TEST_F(ReportPreviewTest, SaveAsPdfWritesEveryPageToTheChosenFile)
{
    TFormReportPreview form(engine);
    form.show();
    // First the cancelled dialog: SavePdf must report false when no file was chosen.
    onNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
    EXPECT_FALSE(form.SavePdf());

    const QString target = file("preview.pdf");
    onNextModal([&](QWidget* w) { choose(w, target); });
    // The click returns once the dialog is closed and the pages are written, so the file can be
    // examined right away.
    click(form, "btnSavePdf");
    ASSERT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(pdfPages(target), 3);
    EXPECT_EQ(prompter.count(), 0);
}

TEST_F(ReportPreviewTest, ThePrinterChoiceIsKeptAndUsedByEveryPrint)
{
    // The choice survives the trip through a printer.
    PrinterChoice choice;
    // With an output file set, printing writes a PDF, so the test needs no real printer.
    choice.outputFile = file("chosen.pdf");
    choice.paper = "A5";
    choice.orientation = QPageLayout::Landscape;
    QPrinter printer;
    choice.ApplyTo(printer);
    const PrinterChoice back = PrinterChoice::From(printer);
    EXPECT_EQ(back.outputFile, choice.outputFile);
    EXPECT_EQ(back.paper, "A5");
    EXPECT_EQ(back.orientation, QPageLayout::Landscape);

    // The preview's print, the engine's and ShowReport's without a preview go to the current printer.
    CurrentPrinter() = choice;
    {
        // The third argument is the number of copies: 3 pages twice make 6 in one file.
        TFormReportPreview form(engine, nullptr, 2);
        form.show();
        click(form, "btnPrint");
        EXPECT_EQ(pdfPages(choice.outputFile), 6);  // two copies
    }
    // Just the file name changes from here on; A5 landscape stays in the current printer. The
    // count remains 3, as rowsPerPage breaks the pages.
    CurrentPrinter().outputFile = file("engine.pdf");
    engine.PrintTo(QString());
    EXPECT_EQ(pdfPages(file("engine.pdf")), 3);
    CurrentPrinter().outputFile = file("direct.pdf");
    // The last argument turns the preview off, so this call prints at once and no modal handler is
    // needed.
    EXPECT_TRUE(report::ShowReport(nullptr, threePages(), sixLines(), {}, false));
    EXPECT_EQ(pdfPages(file("direct.pdf")), 3);
    EXPECT_EQ(prompter.count(), 0);

    // Printing through the dialog keeps what it was accepted with for the next prints.
    CurrentPrinter().outputFile = file("dialog.pdf");
    {
        TFormReportPreview form(engine);
        form.show();
        // Accepts the dialog unchanged, so the file set above has to come through the dialog and
        // back into the current printer.
        onNextModal([](QWidget* w) {
            auto* dialog = qobject_cast<QPrintDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            dialog->accept();
        });
        EXPECT_TRUE(form.Print(true));
    }
    EXPECT_EQ(CurrentPrinter().outputFile, file("dialog.pdf"));
    EXPECT_EQ(pdfPages(file("dialog.pdf")), 3);
}

TEST_F(ReportPreviewTest, AReportThatCannotBeLaidOutIsNamedNotShown)
{
    bool shown = false;
    // No window is expected. Should one open, the handler records it and closes it, so that the
    // test fails instead of waiting in a modal loop.
    onNextModal([&](QWidget* w) { shown = true; static_cast<QDialog*>(w)->reject(); }, 500);
    EXPECT_FALSE(report::ShowReport(nullptr, threePages(), {}));  // no lines to lay out
    EXPECT_FALSE(shown);
    ASSERT_EQ(prompter.count(), 1);
    // Compares just the fixed beginning, since the reason may follow it.
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("无法预览报表！"))) << prompter.last().text.toStdString();
}
