// A new account set on the national platform to its first insurance match: the first medicine
// entered through its windows, then 医保目录对照 from the menu, a two-row catalogue sheet taken
// in through the import dialog, the root category chosen, the name filter reached by F2 and
// 确认对码 pressed: the medicine carries the catalogue's code.
#include "ImportDataForm.h"
#include "PickerWindows.h"
#include "YB_YPXXForm.h"

#include "app/MainForm.h"
#include "session/InsuranceModules.h"

#include "ChildTabs.h"
#include "Modal.h"
#include "NewMedicine.h"
#include "NewSet.h"
#include "Workbooks.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <vector>

namespace {

using newset::focusIn;
using newset::raised;

// Matches a medicine of the set to an entry of an imported catalogue, by keys, and checks the
// result in the windows' row sets and in the database. The fixture registers the windows first,
// since the menu opens the catalogue window later. The walk then runs in one thread: a key press
// that opens a dialog does not return until that dialog closes, so the handler that drives the
// dialog is queued before the press, and its findings come back through captured locals.
class FirstCatalogueMatchWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        RegisterPickerWindows();
        RegisterNationalCatalogueWindow();
    }
    void TearDown() override
    {
        // The window registry is reached through static calls, not through the fixture, so the
        // name is taken out here instead of going away with the test object.
        WindowRegistry::Unregister("TFormYB_YPXX");
        WalkTest::TearDown();
    }
    // Space clicks a focused QPushButton. If the click opens a modal dialog, the call returns
    // after the dialog has closed.
    static void press(QPushButton* button)
    {
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
    }
    QTemporaryDir dir;
};

}  // namespace

TEST_P(FirstCatalogueMatchWalkTest, ANewSetMatchesItsFirstMedicineFromAnImportedSheet)
{
    newset::LogInAdministrator(*dm);
    // Owns the windows put into it and keeps them alive until the test body ends.
    std::vector<std::unique_ptr<QWidget>> open;
    const QString medicine = newset::EnterFirstMedicine(*dm, prompter, open);
    ASSERT_FALSE(medicine.isEmpty());
    // Set before the main form is built, so both it and the catalogue window start with the
    // national vendor.
    dm->Settings.InsuranceVendor = insurance::kNational;

    const QString sheet = dir.filePath(QStringLiteral("目录.xlsx"));
    // The first row holds the titles, and these must equal the texts mapped in the import dialog
    // below. The two medicine names share no leading text, so the name filter can later tell them
    // apart.
    ASSERT_TRUE(testkit::WriteSimpleWorkbook(
        sheet, "Sheet1",
        {{QStringLiteral("国家药品代码"), QStringLiteral("药品名称"), QStringLiteral("药品企业"), QStringLiteral("批准文号")},
         {"XA0001", QStringLiteral("阿莫西林胶囊"), QStringLiteral("甲制药厂"), QStringLiteral("国药准字H1")},
         {"XB0002", QStringLiteral("布洛芬缓释胶囊"), QStringLiteral("乙制药厂"), QStringLiteral("国药准字H2")}}));

    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("YB_YPXX")->isEnabled());
    prompter.clear();
    auto* w = newset::OpenFromMenu<TFormYB_YPXX>(*dm, main, "YB_YPXX");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("医保目录对照(对码)"));
    EXPECT_TRUE(w->btnUploadCheck->isEnabled());
    EXPECT_FALSE(w->btnDownloadCheck->isEnabled());
    EXPECT_EQ(w->catalogue().count(), 0);

    // 导入医保药品: the sheet chosen, its four titles mapped onto the catalogue's columns, imported.
    QStringList importSaid;
    // A failed ASSERT in this lambda leaves the lambda but not the test. The guard is therefore
    // built first, so that it is destroyed on every way out.
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* d = qobject_cast<TFormImportData*>(m);
        ASSERT_NE(d, nullptr);
        // Queued just before Browse is pressed, because it takes whichever modal window comes
        // next.
        testkit::onNextModal([&](QWidget* f) { testkit::acceptFile(qobject_cast<QFileDialog*>(f), sheet); });
        press(d->spBrowse);
        RowSet& mapping = d->mapping();
        const std::pair<const char*, QString> titles[] = {{"YbCode", QStringLiteral("国家药品代码")},
                                                          {"YbName", QStringLiteral("药品名称")},
                                                          {"YbFactory", QStringLiteral("药品企业")},
                                                          {"YbApproval", QStringLiteral("批准文号")}};
        // Rows are found by the field name in ZD, ignoring case, so their order does not matter.
        // For YbCode the matching row gets 国家药品代码 in BL; a field without a row is reported by
        // name.
        for (const auto& [fieldName, title] : titles) {
            bool found = false;
            for (int r = 0; r < mapping.count(); ++r)
                if (mapping.value(r, "ZD").toString().compare(QLatin1String(fieldName), Qt::CaseInsensitive) == 0) {
                    auto* model = d->mappingGrid()->model();
                    model->setData(model->index(r, mapping.columnIndex("BL")), title, Qt::EditRole);
                    found = true;
                }
            EXPECT_TRUE(found) << fieldName;
        }
        // Cleared first and copied before the exit button is pressed, so importSaid holds just the
        // import's question and its result. The yes is queued ahead because the question is asked
        // during the press.
        prompter.clear();
        prompter.answerYes();
        press(d->spImport);
        importSaid = prompter.texts();
        press(d->spExit);
    });
    press(w->btnImport);
    EXPECT_EQ(importSaid, (QStringList{QStringLiteral("您确信要导入数据吗?"), QStringLiteral("导入成功！")}));
    ASSERT_EQ(w->catalogue().count(), 2);
    EXPECT_EQ(db::scalar(conn(), "SELECT count(*) FROM YB_YPXX WHERE is_upload=0").toInt(), 2);

    // The root category by the arrow key lists the medicine, unmatched.
    w->tv_lb->setFocus();
    QTest::keyClick(w->tv_lb, Qt::Key_Down);
    ASSERT_EQ(w->medicines().count(), 1);
    EXPECT_EQ(w->medicines().value(0, "BM").toString(), medicine);
    EXPECT_TRUE(w->medicines().value(0, "YBBM").toString().isEmpty());

    // F2 into the name filter, part of the name typed: one entry left; 确认对码.
    QTest::keyClick(focusIn(w), Qt::Key_F2);
    ASSERT_EQ(focusIn(w), w->Edit_Name);
    // Chinese characters have no Qt key code, so each is sent as Key_unknown carrying its text.
    // 阿莫西林 is part of the first name and not of the second, which takes the list from two entries
    // to one.
    for (const QChar ch : QStringLiteral("阿莫西林"))
        QTest::sendKeyEvent(QTest::Click, focusIn(w), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    ASSERT_EQ(w->catalogue().count(), 1);
    prompter.clear();
    press(w->btnMatch);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w->medicines().value(0, "YBBM").toString(), "XA0001");
    // Read from the table as well as from the window: the match is stored by the button itself,
    // with no separate save.
    EXPECT_EQ(db::scalar(conn(), "SELECT YBBM FROM BM_YP WHERE BM=:bm", {{"bm", medicine}}).toString(), "XA0001");

    QTest::keyClick(focusIn(w), Qt::Key_Escape);
    // deleteLater takes effect when deferred deletes are delivered, so they are sent by hand
    // before the child windows are counted.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dm->ChildWindows().isEmpty());
    // main is a local of this test, so the data module must let go of it before it is destroyed.
    dm->MainForm = nullptr;
}

INSTANTIATE_BOTH_KINDS(FirstCatalogueMatchWalkTest);
