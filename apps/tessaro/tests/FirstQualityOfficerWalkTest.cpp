// A new account set through the quality officer's last GSP windows, each opened from the GSP menu
// and walked by keys: near-expiry batches generated and saved, a trace code followed, a medicine's
// quality file kept, a department's certificate seen due, a supplier's staff member entered and
// approved and offered in a variety, and a document added, opened and deleted. The medicine comes
// through its windows; its stock, the trace code booked, the supplier and the certificate date are
// the rows the stock-in, the partner and department windows leave.
#include "PickerWindows.h"
#include "PurchasingWindows.h"

#include "GSP_DocForm.h"
#include "GSP_JXQYPGZJLForm.h"
#include "GSP_JYPZForm.h"
#include "GSP_JgmQueryForm.h"
#include "GSP_RYZZForm.h"
#include "GSP_ZJGQTXForm.h"
#include "GSP_ZLDAForm.h"
#include "GspApprovalWindows.h"

#include "app/MainForm.h"

#include "ChildTabs.h"
#include "Modal.h"
#include "NewMedicine.h"
#include "NewSet.h"
#include "OpenedUrls.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using newset::focusIn;
using newset::raised;

// Fixture that gives each test a logged-in administrator, a main window and a fresh set. The usual
// path of a test is to seed rows with sql(), open a window through the main form's menu, arm a
// handler for the next modal dialog, press the key that opens it, and then check the list and the
// database.
class FirstQualityOfficerWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        // The base step comes first because the lines after it use dm and conn(). The main window
        // is made last and handed to dm as a bare pointer, so the fixture stays its owner.
        WalkTest::prepare();
        // The records carry the server's day: the session is on it too.
        dm->SessionDate = QDate::currentDate();
        RegisterPickerWindows();
        newset::LogInAdministrator(*dm);
        RegisterGspApprovalWindows();
        tabs = std::make_unique<testkit::ChildTabs>(*dm);
        main = std::make_unique<TFormMain>();
        dm->MainForm = main.get();
        // The lowest code in BM_BM stands for the shop. The tests put it in their seeded rows and
        // compare it with what the windows show.
        department = db::scalar(conn(), "select min(BM) from BM_BM").toString();
    }
    void TearDown() override
    {
        // The windows and the main form were built on *dm, so they go before the base tears down.
        // Left to the member destructors, they would outlive the base's TearDown.
        open.clear();
        main.reset();
        tabs.reset();
        WalkTest::TearDown();
    }
    // Chinese text arrives as the input method sends it: key events carrying the text.
    static void typeText(QWidget* into, const QString& text)
    {
        for (const QChar ch : text) {
            // The key code is 0, so the receiver has only the text to go by. sendEvent delivers
            // before it returns, which is why an event on the stack is enough.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(into, &press);
        }
    }
    // Runs one statement on the set's own connection; values are bound by name, so "bm" in the
    // list fills :bm in the text.
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {})
    {
        db::exec(conn(), statement, params);
    }
    std::unique_ptr<testkit::ChildTabs> tabs;
    std::unique_ptr<TFormMain> main;
    // Owns the windows that EnterFirstMedicine opens, keeping them alive until TearDown clears the
    // list.
    std::vector<std::unique_ptr<QWidget>> open;
    QString department;  // the new set's own shop
};

}  // namespace

TEST_P(FirstQualityOfficerWalkTest, NearExpiryBatchesAreGeneratedAndSaved)
{
    const QString medicine = newset::EnterFirstMedicine(*dm, prompter, open);
    ASSERT_FALSE(medicine.isEmpty());
    // The batch seeded next expires 30 days from today, inside the 90 written to JXQX here, and
    // generation is expected to return that one row. Counting from the current date keeps the gap
    // at 30 whenever the test runs.
    sql("update BM_YP set YXQX=730, JXQX=90 where BM=:bm", {{"bm", medicine}});
    sql("insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, YXQZ, DWMC) "
        "values (:bm, '01', :yp, 'B2601', '1', 12, 12, :xq, '甲医药')",
        {{"bm", department}, {"yp", medicine},
         {"xq", QDate::currentDate().addDays(30).toString("yyyy-MM-dd") + " 00:00:00"}});
    ASSERT_TRUE(main->Item("GSP_JXQYPGZJL")->isEnabled());
    auto* list = newset::OpenFromMenu<gsp::TFormGSP_JXQYPGZJL_List>(*dm, *main, "GSP_JXQYPGZJL");
    ASSERT_NE(list, nullptr) << prompter.texts().join("|").toStdString();
    QStringList said;
    bool closed = false;
    // The handler has to be armed before Alt+A is sent below, since a modal dialog holds that key
    // click until it closes. An ASSERT in here leaves only the lambda; said then stays empty and
    // the comparison after the key click fails.
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* w = qobject_cast<gsp::TFormGSP_JXQYPGZJL_Add*>(m);
        ASSERT_NE(w, nullptr);
        // The shop is chosen in the department box by the keyboard.
        if (w->DBLookupComboBox_BM->currentData().toString() != department) {
            w->DBLookupComboBox_BM->setFocus();
            // Down moves the box by one entry, so this reaches the shop only when it is the next
            // one; the assertion that follows stops the handler otherwise.
            QTest::keyClick(w->DBLookupComboBox_BM, Qt::Key_Down);
        }
        ASSERT_EQ(w->DBLookupComboBox_BM->currentData().toString(), department);
        QTest::keyClick(focusIn(w), Qt::Key_T, Qt::AltModifier);
        EXPECT_EQ(w->record().rows().count(), 1);
        EXPECT_EQ(w->record().rows().value(0, "SCPH").toString(), "B2601");
        // Cleared just before saving and copied straight after, so said holds the messages of the
        // save alone and nothing that generating or closing may add.
        prompter.clear();
        QTest::keyClick(focusIn(w), Qt::Key_S, Qt::AltModifier);
        said = prompter.texts();
        QTest::keyClick(focusIn(w), Qt::Key_Escape);
        closed = !w->isVisible();
    });
    ASSERT_TRUE(raised(list->window()));
    list->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(list->window()), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(said, QStringList{QStringLiteral("保存成功！")}) << prompter.texts().join("|").toStdString();
    EXPECT_TRUE(closed);
    // No 汇总 is pressed here: the list has to show the new row by itself once the dialog has
    // closed.
    ASSERT_EQ(list->rows().count(), 1);
    EXPECT_EQ(list->rows().value(0, "YPMC").toString(), QStringLiteral("阿莫西林胶囊"));
    EXPECT_EQ(list->rows().value(0, "CS").toString(), QStringLiteral("催销"));
    EXPECT_EQ(list->rows().value(0, "CZY").toString(), QStringLiteral("管理员"));
}

TEST_P(FirstQualityOfficerWalkTest, ATraceCodeIsFollowedToTheStockInThatBookedIt)
{
    const QString medicine = newset::EnterFirstMedicine(*dm, prompter, open);
    ASSERT_FALSE(medicine.isEmpty());
    // DJLX and DJID link the code to its document. The query should show 'RKD' as 采购入库单 in LXMC
    // and pass RK0001 through as the number.
    sql("insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, BMBM, YPBM, SCPH, SJ, CZY) "
        "values ('RKD', 'RK0001', '1', '81234567890123456789', 1, :bm, :yp, 'B1', '2026-06-01 09:00:00', '管理员')",
        {{"bm", department}, {"yp", medicine}});
    ASSERT_TRUE(main->Item("GSP_JgmQuery")->isEnabled());
    auto* w = newset::OpenFromMenu<gsp::TFormGSP_JgmQuery>(*dm, *main, "GSP_JgmQuery");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    QTest::keyClick(focusIn(w->window()), Qt::Key_T, Qt::AltModifier);
    // Alt+T must bring the focus to the code box, because the code and Enter are then sent there.
    ASSERT_EQ(focusIn(w->window()), w->LabeledEdit_CODE);
    QTest::keyClicks(w->LabeledEdit_CODE, "81234567890123456789");
    QTest::keyClick(w->LabeledEdit_CODE, Qt::Key_Return);
    ASSERT_EQ(w->rows().count(), 1);
    EXPECT_EQ(w->rows().value(0, "LXMC").toString(), QStringLiteral("采购入库单"));
    EXPECT_EQ(w->rows().value(0, "DJID").toString(), "RK0001");
    EXPECT_EQ(w->rows().value(0, "YPMC").toString(), QStringLiteral("阿莫西林胶囊"));

    // A double click on the row opens the stock-in that booked the code.
    RegisterPurchasingWindows();
    // The header's ID repeats the DJID of the trace row, which is how the double click can lead to
    // this document.
    sql("insert into RKD_ZB (ID, ZDR, SH, RQ) values ('RK0001', '管理员', 'T', '2026-06-01 00:00:00')");
    // visualRect answers in viewport coordinates, so the click goes to the viewport and not to the
    // view itself.
    const QRect cell = w->DBGridEh1->view()->visualRect(w->DBGridEh1->model()->index(0, 1));
    QTest::mouseDClick(w->DBGridEh1->view()->viewport(), Qt::LeftButton, {}, cell.center());
    QWidget* stockIn = nullptr;
    for (QWidget* child : dm->ChildWindows())
        if (QString::fromLatin1(child->metaObject()->className()).endsWith(QLatin1String("TFormCG_RKD")))
            stockIn = child;
    ASSERT_NE(stockIn, nullptr) << prompter.texts().join("|").toStdString();
    // The window is held as a plain QWidget, so its number box is found by object name.
    auto* number = stockIn->findChild<QLineEdit*>(QStringLiteral("Edit_ID"));
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->text(), "RK0001");
}

TEST_P(FirstQualityOfficerWalkTest, AMedicinesQualityFileIsKept)
{
    const QString medicine = newset::EnterFirstMedicine(*dm, prompter, open);
    ASSERT_FALSE(medicine.isEmpty());
    auto* list = newset::OpenFromMenu<gsp::TFormGSP_ZLDA_List>(*dm, *main, "GSP_ZLDA_List");
    ASSERT_NE(list, nullptr) << prompter.texts().join("|").toStdString();
    QStringList said;
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* w = qobject_cast<gsp::TFormGSP_ZLDA_Add*>(m);
        ASSERT_NE(w, nullptr);
        w->Edit_BM->setFocus();
        QTest::keyClicks(w->Edit_BM, medicine);
        QTest::keyClick(w->Edit_BM, Qt::Key_Return);
        // Enter on the code must open the file first; the boxes below are filled only after that.
        // PZLB is not typed by the test, so its text has to come from the medicine.
        ASSERT_TRUE(w->file().isOpen()) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(qobject_cast<QLineEdit*>(w->box("PZLB"))->text(), QStringLiteral("西药"));
        const struct {
            const char* column;
            const char* text;
        } typed[] = {{"TYMC", "阿莫西林"}, {"GG", "0.25g"},     {"JXMC", "胶囊"},     {"PZWH", "国药准字H1"},
                     {"GMPZH", "GMP-1"},   {"GSPZH", "GSP-1"}};
        // The table holds UTF-8 literals, hence fromUtf8. Each box is looked up by its column
        // name, and a missing one stops the handler with that name in the message.
        for (const auto& t : typed) {
            QWidget* box = w->box(t.column);
            ASSERT_NE(box, nullptr) << t.column;
            box->setFocus();
            typeText(box, QString::fromUtf8(t.text));
        }
        w->DBComboBox_CCTJ->setFocus();
        // The text goes to the line edit inside the combo box, which is the part that takes typed
        // characters.
        typeText(w->DBComboBox_CCTJ->lineEdit(), QStringLiteral("阴凉"));
        prompter.clear();
        QTest::keyClick(focusIn(w), Qt::Key_S, Qt::AltModifier);
        said = prompter.texts();
        QTest::keyClick(focusIn(w), Qt::Key_Escape);
    });
    ASSERT_TRUE(raised(list->window()));
    list->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(list->window()), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(said, QStringList{QStringLiteral("保存成功！")}) << prompter.texts().join("|").toStdString();
    ASSERT_EQ(list->rows().count(), 1);
    EXPECT_EQ(list->rows().value(0, "YPBM").toString(), medicine);
    // Saving the quality file must also leave the typed storage condition on the medicine's own
    // record in BM_YP.
    EXPECT_EQ(db::scalar(conn(), "select CCTJ from BM_YP where BM=:bm", {{"bm", medicine}}).toString(),
              QStringLiteral("阴凉"));
}

TEST_P(FirstQualityOfficerWalkTest, ADepartmentsCertificateIsSeenDue)
{
    // Ten days ahead falls within the 30 that the days box shows on opening, so the certificate is
    // listed without typing a range. The single row expected also means no other certificate is
    // due.
    sql("update BM_BM set XQ2=:d where BM=:bm",
        {{"d", QDate::currentDate().addDays(10).toString("yyyy-MM-dd")}, {"bm", department}});
    ASSERT_TRUE(main->Item("GSP_ZJGQTX_BM")->isEnabled());
    auto* w = newset::OpenFromMenu<gsp::TFormGSP_ZJGQTX_BM>(*dm, *main, "GSP_ZJGQTX_BM");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    // The days box first, as the window opens on it.
    w->Edit1->setFocus();
    ASSERT_EQ(w->Edit1->text(), "30");
    QTest::keyClick(focusIn(w->window()), Qt::Key_H, Qt::AltModifier);
    ASSERT_EQ(w->rows().count(), 1);
    EXPECT_EQ(w->rows().value(0, "ZJLX").toString(), QStringLiteral("GSP认证证书"));
    EXPECT_EQ(w->rows().value(0, "BM").toString(), department);
}

TEST_P(FirstQualityOfficerWalkTest, ASuppliersStaffMemberIsEnteredApprovedAndOfferedInAVariety)
{
    // One row serves both halves of the test: G001 is typed in the staff dialog, which must fill
    // in 甲医药, and JYY is typed in lower case as "jyy" in the variety dialog.
    sql("insert into BM_WLDW (BM, MC, JP, DWLX, QY_FLAG) values ('G001', '甲医药', 'JYY', 1, 'T')");
    auto* list = newset::OpenFromMenu<gsp::TFormGSP_RYZZ_List>(*dm, *main, "GSP_GHFRYZZ");
    ASSERT_NE(list, nullptr) << prompter.texts().join("|").toStdString();
    QStringList said;
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* w = qobject_cast<gsp::TFormGSP_RYZZ_Add*>(m);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(focusIn(w), w->DBEdit_DW);
        QTest::keyClicks(w->DBEdit_DW, "G001");
        // Enter does two things that are checked next: it fills in the supplier's name and moves
        // the focus on to the staff member's name.
        QTest::keyClick(w->DBEdit_DW, Qt::Key_Return);
        EXPECT_EQ(w->DBEdit_DWMC->text(), QStringLiteral("甲医药"));
        ASSERT_EQ(focusIn(w), w->DBEdit_XM);
        typeText(w->DBEdit_XM, QStringLiteral("王五"));
        prompter.clear();
        QTest::keyClick(focusIn(w), Qt::Key_S, Qt::AltModifier);
        said = prompter.texts();
        QTest::keyClick(focusIn(w), Qt::Key_Escape);
    });
    ASSERT_TRUE(raised(list->window()));
    list->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(list->window()), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(said, QStringList{QStringLiteral("保存成功！")}) << prompter.texts().join("|").toStdString();
    ASSERT_EQ(list->rows().count(), 1);
    // The button's caption follows the row ("审核[S]"): it is clicked.
    EXPECT_EQ(list->btAudit->text(), QStringLiteral("审核[S]"));
    prompter.clear();
    QTest::mouseClick(list->btAudit, Qt::LeftButton);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("审核成功！")});
    // The same button now offers the reverse step, so a second click would withdraw the approval.
    // The variety dialog below is opened with the approval still standing.
    EXPECT_EQ(list->btAudit->text(), QStringLiteral("取消审核[Q]"));
    EXPECT_EQ(db::scalar(conn(), "select SHR from GSP_RYZZ").toString(), QStringLiteral("管理员"));

    auto* varieties = newset::OpenFromMenu<gsp::TFormGSP_JYPZ_List>(*dm, *main, "GSP_GHFPZGL");
    ASSERT_NE(varieties, nullptr) << prompter.texts().join("|").toStdString();
    QStringList offered;
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* w = qobject_cast<gsp::TFormGSP_JYPZ_Add*>(m);
        ASSERT_NE(w, nullptr);
        QTest::keyClicks(focusIn(w), "jyy");
        QTest::keyClick(focusIn(w), Qt::Key_Return);
        // The names are copied out while the dialog is open and compared after it has closed. If
        // the handler never ran, offered would be empty and the comparison would fail.
        for (int i = 0; i < w->DBComboBox_GFRY->count(); ++i)
            offered << w->DBComboBox_GFRY->itemText(i);
        // The variety was begun but not saved, so the yes is made ready before Escape in case
        // closing asks about it.
        prompter.answerYes();
        QTest::keyClick(focusIn(w), Qt::Key_Escape);
    });
    ASSERT_TRUE(raised(varieties->window()));
    varieties->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(varieties->window()), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(offered, QStringList{QStringLiteral("王五")});
}

TEST_P(FirstQualityOfficerWalkTest, ADocumentIsAddedOpenedAndDeleted)
{
    // The folder is removed when this object goes out of scope, so it is declared first and
    // outlasts the file dialog that picks from it.
    QTemporaryDir files;
    const QString path = QDir(files.path()).filePath(QStringLiteral("质量管理制度.txt"));
    {
        // The inner block closes the file, so its content is on disk before the dialog picks it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("rules");
    }
    // Set up before Alt+B so that the file address the window opens is collected in opened.urls,
    // where the test can read it.
    testkit::OpenedUrls opened({QStringLiteral("file")});
    auto* w = newset::OpenFromMenu<gsp::TFormGSP_Doc>(*dm, *main, "GSP_DOC");
    ASSERT_NE(w, nullptr) << prompter.texts().join("|").toStdString();
    testkit::onNextModal([&](QWidget* m) {
        auto* dialog = qobject_cast<QFileDialog*>(m);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("选择文件"));
        testkit::acceptFile(dialog, path);
    });
    w->Edit_FilterContent->setFocus();
    QTest::keyClick(focusIn(w->window()), Qt::Key_A, Qt::AltModifier);
    ASSERT_EQ(w->rows().count(), 1) << prompter.texts().join("|").toStdString();
    QTest::keyClick(focusIn(w->window()), Qt::Key_B, Qt::AltModifier);
    ASSERT_EQ(opened.urls.size(), 1);
    // The address opened lies in Document under the program folder, not in the temporary folder
    // the file was picked from, and keeps the file's name.
    EXPECT_EQ(opened.urls.value(0).toLocalFile(), QDir(dm->ProgramFolder).filePath(QStringLiteral("Document/质量管理制度.txt")));
    // The answer has to be in place before Alt+D, because the question comes up while that key is
    // being handled.
    prompter.answerYes();
    QTest::keyClick(focusIn(w->window()), Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要删除当前行文件吗?")});
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_DOC").toInt(), 0);
}

// A TEST_P body runs only for the parameters instantiated for its fixture, so without this line
// none of the tests above would run.
INSTANTIATE_BOTH_KINDS(FirstQualityOfficerWalkTest);
