// The till's store exchange window, offscreen, on a store set of each kind; the head office a
// PostgreSQL database beside it where an upload runs.
#include "FrontDeskSet.h"
#include "FrontDeskWindows.h"
#include "PosMainForm.h"
#include "exchange/HeadOffice.h"
#include "exchange/StoreUpload.h"
#include "exchange/ZT_JKForm.h"
#include "exchange/ZT_Up_DownDataForm.h"

#include "KeysIntoFocus.h"
#include "Modal.h"
#include "base/IniFile.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using frontdesk_test::FrontDeskSet;

namespace {

// The day the window under test takes as today. prepare() gives it to dm as the session date, so
// expected picker dates and the stamps of inserted documents do not depend on the machine's clock.
const QDate kToday(2026, 6, 15);

// Acts on the first modal window of class T, from the event loop it runs in: a window opened from
// inside another modal one (whose own script is still running) is told from that one by its class.
template <class T>
void onModalOf(std::function<void(T*)> act)
{
    // The timer belongs to qApp and not to the caller, because this function returns before the
    // window it waits for exists. The window's own modal loop keeps timers running, which is what
    // lets the poll fire while the opener is still blocked.
    auto* timer = new QTimer(qApp);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, act = std::move(act)] {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            // Stopped before act runs: act spins the event loop itself (key clicks, waits), and a
            // timer still ticking there would run the script a second time on the same window.
            timer->stop();
            timer->deleteLater();
            act(w);
        } else if (clock->elapsed() > 30000) {
            // After 30 seconds the poll ends without calling act and without a failure of its own.
            // The caller has to check for something that act does, as the launcher test does with
            // its wait for the saved settings.
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Each test builds the real window over dm, drives its widgets, and reads the outcome back from
// the store's database through conn() or from the message boxes that prompter recorded.
class StoreExchangeWindow : public FrontDeskSet {
protected:
    void prepare() override
    {
        FrontDeskSet::prepare();
        dm->SessionDate = kToday;
        dm->AccountSetKind = 1;
        RegisterFrontDeskWindows();
        // The factory captures this fixture and hands out its dm, so the entry must not outlive
        // the test.
        WindowRegistry::Register("TFormZT_JK_Database", [this](QWidget* owner, const QStringList&) { return new TFormZT_JK_Database(owner, *dm); });
    }
    void TearDown() override
    {
        // The registry is reached through static calls, so its entries would carry over into the
        // next test. They go before the base class takes its set down. A test may have
        // unregistered one of the names already, so removing a name twice has to be harmless.
        WindowRegistry::Unregister("TFormZT_Up_DownData");
        WindowRegistry::Unregister("TFormZT_JK_Database");
        FrontDeskSet::TearDown();
    }
    // Reads the window's own dataset row by row, so a comparison with an expected list checks the
    // order as well as the content.
    QStringList listed(TFormZT_Up_DownData& w)
    {
        QStringList out;
        for (int r = 0; r < w.SQL_TB_ZB.count(); ++r)
            out << w.SQL_TB_ZB.value(r, "TableName").toString();
        return out;
    }
    // Reads the stored row and not the window, which shows whether a change was written at once. A
    // ticked sale gives "T|销售出库单", a NULL tick gives nothing before the bar, and a table not in
    // the catalogue gives an empty string.
    QString tableRow(const char* table)
    {
        db::Query q(conn(), "select IsExecute, DisplayName from GG_TB_ZB where TableName=:t");
        q.bind("t", table).exec();
        return q.next() ? q.value(0).toString() + u'|' + q.value(1).toString() : QString();
    }
    int ticked(const QString& where)
    {
        // The brackets matter: with "IsType='1' or IsType='3'" put in bare, AND would bind first
        // and every row of type 3 would count, ticked or not.
        return db::scalar(conn(), "select count(*) from GG_TB_ZB where IsExecute='T' and (" + where + ")").toInt();
    }
    // The head office's settings pointing at a PostgreSQL database of the test's own.
    std::unique_ptr<testkit::TestDatabase> headOffice()
    {
        auto head = std::make_unique<testkit::TestDatabase>(db::Kind::PostgreSQL, testkit::Contents::BaseData);
        const db::ConnectParams p = head->params();
        // The server setting carries the port after a comma, as in "host,5432". The launcher test
        // types the same form by hand.
        exchange::WriteHeadOfficeSettings(*dm->IniDefault, {p.host + u',' + QString::number(p.port), p.user, p.password, p.database});
        return head;
    }
    // An SQL condition naming the nine document tables of the upload page, so ticked(kNine) is 9
    // when the whole page is ticked.
    const QString kNine = "TableName in ('XSD_ZB','CFD_ZB','XTD_ZB','BHD_ZB','CLD_ZB','PDD_ZB','CZD_ZB','DFD_ZB','JBD_ZB')";
};

TEST_P(StoreExchangeWindow, ButtonSevenIsEnabledOnceTheWindowIsRegistered)
{
    // prepare() has registered the window already, so it is taken out first. The button is read
    // straight after construction, hence a new launcher for each state of the registry.
    WindowRegistry::Unregister("TFormZT_Up_DownData");
    {
        TFormPosMain m(nullptr, *dm);
        EXPECT_FALSE(m.BitBtn7->isEnabled());
    }
    RegisterFrontDeskWindows();
    TFormPosMain m(nullptr, *dm);
    EXPECT_TRUE(m.BitBtn7->isEnabled());
}

TEST_P(StoreExchangeWindow, ThePagesListTheirTablesAndKeepTheTicks)
{
    // The ticks are laid out before the window is built, because building it already writes to the
    // table. Each page gets one NULL tick and one 'T' among rows that are otherwise 'F', so
    // exactly one ticked row is expected on either page.
    db::exec(conn(), "update GG_TB_ZB set IsExecute='F'");
    db::exec(conn(), "update GG_TB_ZB set IsExecute=NULL where TableName in ('XSD_ZB', 'BM_JX')");
    db::exec(conn(), "update GG_TB_ZB set IsExecute='T' where TableName in ('XTD_ZB', 'BM_YP')");
    db::exec(conn(), "update GG_TB_ZB set DisplayName='销售退货单主表' where TableName='XTD_ZB'");
    TFormZT_Up_DownData w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), "门店上传.下载数据");
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
    EXPECT_EQ(w.PanelTs->text(), "<<1.门店上传业务数据>>功能相关表：");
    EXPECT_EQ(listed(w), QStringList({"JBD_ZB", "CZD_ZB", "DFD_ZB", "XSD_ZB", "XTD_ZB", "BHD_ZB", "CFD_ZB", "CLD_ZB", "PDD_ZB"}));
    EXPECT_EQ(tableRow("XSD_ZB"), "F|销售出库单") << "an empty tick and the document's name are written at once";
    // The stored name was "销售退货单主表"; the window put the document's name in its place and left the
    // tick alone.
    EXPECT_EQ(tableRow("XTD_ZB"), "T|销售退货单");
    EXPECT_TRUE(w.CheckBox1->isChecked());
    EXPECT_EQ(ticked(kNine), 1) << "the box shown ticked ticks no row";
    EXPECT_TRUE(w.BitBtn21->isEnabled()) << "the download is wired";
    EXPECT_EQ(w.DateTimePicker_rq21->date(), kToday);
    EXPECT_EQ(w.DateTimePicker_rq22->date(), kToday);

    // The download page: classes 1 and 3 only, the box ticked again, no row ticked by it.
    w.CheckBox1->click();
    EXPECT_FALSE(w.CheckBox1->isChecked());
    EXPECT_EQ(ticked(kNine), 0) << "clearing clears every listed row";
    EXPECT_EQ(ticked("TableName='BM_YP'"), 1) << "and no other";
    w.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(w.PanelTs->text(), "<<2.门店下载基础数据>>功能相关表：");
    const QStringList base = listed(w);
    EXPECT_TRUE(base.contains("BM_JX"));
    EXPECT_TRUE(base.contains("BM_YP"));
    EXPECT_FALSE(base.contains("XSD_ZB"));
    // Together with the names checked above, the equal count shows that the page leaves out no row
    // of class 1 or 3.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GG_TB_ZB where IsType='1' or IsType='3'").toInt(), base.size());
    EXPECT_EQ(tableRow("BM_JX"), "F|剂型");
    // The box was cleared on the first page and shows ticked again after the page change. That is
    // display only: the count below is still the single 'T' laid out at the start.
    EXPECT_TRUE(w.CheckBox1->isChecked());
    EXPECT_EQ(ticked("IsType='1' or IsType='3'"), 1);

    // A tick in the grid is written at once and kept over a page change.
    const int tick = w.SQL_TB_ZB.columnIndex("IsExecute");
    // The position in the dataset's list is used as the grid model's row, so this relies on the
    // grid showing the rows in dataset order.
    const int jx = int(base.indexOf("BM_JX"));
    QAbstractItemModel* m = w.DBGridEh1->model();
    ASSERT_TRUE(m->setData(m->index(jx, tick), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(tableRow("BM_JX").left(1), "T");
    w.PageControl1->setCurrentIndex(0);
    EXPECT_EQ(listed(w).size(), 9);
    // The page change has set the box to ticked, so the first click clears all nine rows and the
    // second ticks them. One click alone would leave the page empty.
    w.CheckBox1->click();
    w.CheckBox1->click();
    EXPECT_EQ(ticked(kNine), 9);
    w.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(ticked("TableName in ('BM_JX', 'BM_YP')"), 2);
}

// Esc closes from any control; closing writes the two boxes. The period is today's at every opening.
TEST_P(StoreExchangeWindow, EscClosesFromAnyControlAndTheBoxesAreWritten)
{
    // The key is sent to a different kind of control on each pass, since an edit, a grid or a memo
    // may handle Esc itself before the window sees it.
    for (const char* control : {"date", "grid", "memo", "box"}) {
        SCOPED_TRACE(control);
        // Made with new because WA_DeleteOnClose deletes the window when it closes; the QPointer
        // turns null at that moment and so tells that it closed.
        QPointer<TFormZT_Up_DownData> w = new TFormZT_Up_DownData(nullptr, *dm);
        w->setAttribute(Qt::WA_DeleteOnClose);
        ASSERT_TRUE(testkit::ShowActive(*w));
        // The opposite of what the window loaded. As the previous pass stored its value, every
        // pass writes a changed one, and a setting left over from before cannot satisfy the checks
        // below.
        const bool on = !w->CheckBox_wldw_upload->isChecked();
        w->CheckBox_wldw_upload->setChecked(on);
        w->CheckBox_cxd_download->setChecked(!on);
        // Moved back five days so that the last check of the pass can tell a period set anew from
        // one that was remembered.
        w->DateTimePicker_rq21->setDate(kToday.addDays(-5));
        QWidget* target = QString(control) == "date"   ? static_cast<QWidget*>(w->DateTimePicker_rq22)
                          : QString(control) == "grid" ? static_cast<QWidget*>(w->DBGridEh1->view())
                          : QString(control) == "memo" ? static_cast<QWidget*>(w->Memo1)
                                                       : static_cast<QWidget*>(w->CheckBox_wldw_upload);
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Escape);
        QTest::qWait(0);
        // The deletion is a posted DeferredDelete event, which ordinary event processing at this
        // level does not deliver. It is sent by hand, or w would still be set at the next check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull()) << "closed";
        // The default handed to ReadBool is the opposite of the expected value, so a key that was
        // never written fails here and does not pass by luck.
        EXPECT_EQ(dm->IniDefault->ReadBool("JK", "wldw_upload", !on), on);
        EXPECT_EQ(dm->IniDefault->ReadBool("JK", "cxd_download", on), !on);
        TFormZT_Up_DownData again(nullptr, *dm);
        EXPECT_EQ(again.CheckBox_wldw_upload->isChecked(), on);
        EXPECT_EQ(again.DateTimePicker_rq21->date(), kToday);
    }
}

TEST_P(StoreExchangeWindow, EnterMovesToTheNextControl)
{
    TFormZT_Up_DownData w(nullptr, *dm);
    ASSERT_TRUE(testkit::ShowActive(w));
    w.DateTimePicker_rq21->setFocus();
    QTest::keyClick(w.DateTimePicker_rq21, Qt::Key_Return);
    // Which control comes next is left open. What counts is that Enter leaves the date and, with
    // the check below, that it does not close the window.
    EXPECT_NE(QApplication::focusWidget(), w.DateTimePicker_rq21);
    EXPECT_TRUE(w.isVisible());
}

TEST_P(StoreExchangeWindow, TheSettingsDialogOpensAndAMissingOneIsNamed)
{
    TFormZT_Up_DownData w(nullptr, *dm);
    bool sawIt = false;
    // Set up before the click, because the click does not return until the dialog has closed. An
    // ASSERT in here leaves only this lambda, which is why sawIt is checked outside.
    testkit::onNextModal([&](QWidget* modal) {
        auto* d = qobject_cast<TFormZT_JK_Database*>(modal);
        ASSERT_NE(d, nullptr);
        sawIt = true;
        EXPECT_EQ(d->parentWidget(), &w) << "owned by the exchange window";
        d->EditServer->setText("hq.example");
        d->EditDbname->setText("chain");
        d->btSave->click();
        // Ends the dialog's modal loop so that the click on btSetup can return. The values were
        // stored by the save button, and rejecting the dialog does not take them back.
        d->reject();
    });
    w.btSetup->click();
    EXPECT_TRUE(sawIt);
    EXPECT_EQ(prompter.last().text, "保存成功！");
    EXPECT_EQ(dm->IniDefault->ReadString("JK", "Server", ""), "hq.example");

    WindowRegistry::Unregister("TFormZT_JK_Database");
    prompter.clear();
    w.btSetup->click();
    EXPECT_EQ(prompter.texts(), QStringList({"[总店数据库服务器(SQLServer)配置]窗口尚未提供！"}));
}

// The head office's settings as the connection reads them: a missing item named, a failed
// connection told with its reason (never the password), nothing sent.
TEST_P(StoreExchangeWindow, TheConnectionNamesWhatIsMissingOrWhyItFailed)
{
    db::exec(conn(), "update GG_TB_ZB set IsExecute='T' where " + kNine);
    TFormZT_Up_DownData w(nullptr, *dm);
    // The settings stand in the order server, user, password, database. The server is looked at
    // before the database: with both empty, the server is the one named. An empty user is not
    // reported as missing; that case goes on to the connection and fails there.
    const struct {
        exchange::HeadOfficeSettings settings;
        QString told;
    } cases[] = {
        {{"", "", "", ""}, "[服务器]还没有配置！"},
        {{"hq", "", "", ""}, "[数据库]还没有配置！"},
        {{"", "", "", "chain"}, "[服务器]还没有配置！"},
        {{"127.0.0.1,1", "store", "Pw-Secret-7", "chain"}, "数据库链接失败！原因："},
        {{"127.0.0.1,1", "store_md5", "Pw-Secret-7", "chain"}, "数据库链接失败！原因："},
        {{"127.0.0.1,1", "", "", "chain"}, "数据库链接失败！原因："},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings.server.toStdString() + "/" + c.settings.user.toStdString());
        // The window was built before these settings were written and serves all the cases, so
        // each click has to read the settings afresh.
        exchange::WriteHeadOfficeSettings(*dm->IniDefault, c.settings);
        prompter.clear();
        w.BitBtn11->click();
        ASSERT_EQ(prompter.count(), 1) << prompter.texts().join('\n').toStdString();
        EXPECT_TRUE(prompter.last().text.startsWith(c.told)) << prompter.last().text.toStdString();
        EXPECT_FALSE(prompter.last().text.contains("Pw-Secret-7"));
        EXPECT_EQ(prompter.last().caption, "提示：");
        EXPECT_EQ(prompter.last().flags, 0u);
        EXPECT_FALSE(w.Con_DB.isOpen());
    }
}

// A sale of the day uploaded from the window: its log line and the closing box; then a failing
// table shows only its own box, and the connection is closed after either.
TEST_P(StoreExchangeWindow, TheUploadLogsEachTableAndEndsOnOneBox)
{
    REQUIRE_POSTGRES();
    auto head = headOffice();
    // Stamped in the last second of the day: the period's end date has to take in the whole day
    // and not stop at its midnight.
    db::exec(conn(), "insert into XSD_ZB (ID, RQ, SH, BMBM, YJS, XJS) values ('XS1', :rq, 'T', '0001', 5, 5)",
             {{"rq", QDateTime(kToday, QTime(23, 59, 59))}});
    db::exec(conn(), "insert into CZD_ZB (ID, RQ, SH, BMBM, HJ) values ('CZ1', :rq, 'T', '0001', 5)", {{"rq", QDateTime(kToday, QTime(8, 0))}});
    // XTD_ZB is ticked although it holds no rows yet. It does no harm in the first two runs and is
    // the table that fails in the third.
    db::exec(conn(), "update GG_TB_ZB set IsExecute=case when TableName in ('XSD_ZB', 'CZD_ZB', 'XTD_ZB') then 'T' else 'F' end");
    db::exec(conn(), "update GG_TB_ZB set DisplayName=NULL where TableName='CZD_ZB'");
    TFormZT_Up_DownData w(nullptr, *dm);
    // Without partners and cards, the only count lines the log can hold are those of the ticked
    // tables.
    w.CheckBox_wldw_upload->setChecked(false);
    w.BitBtn11->click();
    EXPECT_EQ(prompter.last().text, "上传成功！");
    EXPECT_EQ(prompter.last().flags, 0u);
    // The lines follow the catalogue's order, top-ups before sales, and not the order in which the
    // tables were named above. The top-up's line has a name although its DisplayName was set to
    // NULL, because the window filled it in when it was built.
    EXPECT_EQ(w.Memo1->toPlainText().split('\n').mid(0, 4), QStringList({"充值单: 1 条", "", "销售出库单: 1 条", ""}));
    EXPECT_EQ(db::scalar(head->conn(), "select count(*) from XSD_ZB").toInt(), 1);
    EXPECT_FALSE(w.Con_DB.isOpen());

    // Again: nothing new, no count line, still the success box.
    prompter.clear();
    w.BitBtn11->click();
    EXPECT_EQ(prompter.texts(), QStringList({"上传成功！"}));
    // This also shows that the memo is emptied at the start of a run, since the count lines of the
    // first upload would otherwise still be there.
    EXPECT_FALSE(w.Memo1->toPlainText().contains(" 条"));

    // The store's return table cannot be read: that table's box, no success.
    db::exec(conn(), "insert into XSD_ZB (ID, RQ, SH, BMBM) values ('XS2', :rq, 'T', '0001')", {{"rq", QDateTime(kToday, QTime(9, 0))}});
    // Returns come after sales in the upload's order, so XS2 is already at the head office when
    // the missing table is reached. That is why the count there is 2.
    db::exec(conn(), "alter table XTD_ZB rename to XTD_ZB_GONE");
    prompter.clear();
    QTest::keyClick(w.BitBtn11, Qt::Key_Space);
    ASSERT_EQ(prompter.count(), 1) << prompter.texts().join('\n').toStdString();
    EXPECT_TRUE(prompter.last().text.startsWith("上传销售退货单失败！原因：")) << prompter.last().text.toStdString();
    EXPECT_EQ(prompter.last().flags, mb::IconWarning);
    EXPECT_EQ(db::scalar(head->conn(), "select count(*) from XSD_ZB").toInt(), 2) << "the table before stays";
    EXPECT_FALSE(w.Con_DB.isOpen());
    db::exec(conn(), "alter table XTD_ZB_GONE rename to XTD_ZB");
}

// A cashier on a new store set: 7 from the launcher, the head office's settings typed into the
// settings dialog, every table ticked, the upload started by its key, the window closed by Esc.
TEST_P(StoreExchangeWindow, ACashierUploadsTheDayFromTheLauncher)
{
    REQUIRE_POSTGRES();
    auto head = headOffice();
    const db::ConnectParams p = head->params();
    // headOffice() has stored working settings. They are blanked, so that the upload can succeed
    // only with what is typed into the dialog.
    exchange::WriteHeadOfficeSettings(*dm->IniDefault, {});
    TFormPosMain m(nullptr, *dm);
    ASSERT_TRUE(testkit::ShowActive(m));
    ASSERT_TRUE(m.BitBtn7->isEnabled());
    // Checked right after the key press that opens the window. It stays false if the script was
    // never called or returned early, in which case the checks inside could not have failed the
    // test by themselves.
    bool ran = false;
    testkit::onNextModal([&](QWidget* modal) {
        auto* w = qobject_cast<TFormZT_Up_DownData*>(modal);
        ASSERT_NE(w, nullptr);
        if (!testkit::ActivateModal(w))
            return;
        // The day's sale, on the day the window opened with (the set's own date).
        db::exec(conn(), "insert into XSD_ZB (ID, RQ, SH, BMBM) values ('XS1', :rq, 'T', '0001')",
                 {{"rq", QDateTime(w->DateTimePicker_rq21->date(), QTime(9, 0))}});
        // Set up before the key that opens the dialog. The exchange window is itself modal at this
        // point, so a script for any modal window could take hold of the wrong one.
        onModalOf<TFormZT_JK_Database>([&](TFormZT_JK_Database* d) {
            if (!testkit::ActivateModal(d))
                return;
            d->EditServer->setFocus();
            // Enter moves from field to field, so the four values must be typed in the order the
            // dialog's focus takes: server, user, password, database.
            for (const QString& typed : {p.host + u',' + QString::number(p.port), p.user, p.password, p.database}) {
                QTest::keyClicks(QApplication::focusWidget(), typed);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            QTest::keyClick(d, Qt::Key_S, Qt::AltModifier);
            EXPECT_TRUE(QTest::qWaitFor([&] { return prompter.count() == 1; }, 10000));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        });
        // A button's key clicks it a moment later, from the event loop, as a user sees it pressed.
        QTest::keyClick(w, Qt::Key_S, Qt::AltModifier);
        // The dialog's script runs inside this wait, from the timer, so the exchange window's
        // script goes on only after the dialog's part has run.
        EXPECT_TRUE(QTest::qWaitFor([&] { return prompter.count() == 1; }, 10000)) << "the settings were saved";
        if (!testkit::ActivateModal(w))
            return;
        // "选中" shows ticked: cleared, then ticked again, ticks every table.
        w->CheckBox1->setFocus();
        QTest::keyClick(w->CheckBox1, Qt::Key_Space);
        QTest::keyClick(w->CheckBox1, Qt::Key_Space);
        EXPECT_TRUE(w->CheckBox1->isChecked());
        QTest::keyClick(w, Qt::Key_A, Qt::AltModifier);
        // The prompter is not cleared in between: the first box is the one from saving the
        // settings, the second ends the upload.
        EXPECT_TRUE(QTest::qWaitFor([&] { return prompter.count() == 2; }, 30000)) << "the upload ended";
        EXPECT_EQ(w->Memo1->toPlainText().section('\n', 0, 0), "销售出库单: 1 条") << w->Memo1->toPlainText().toStdString();
        ran = true;
        // With no control holding the focus, focusWidget() is null and the key goes to the window
        // itself.
        QTest::keyClick(w->focusWidget() ? w->focusWidget() : static_cast<QWidget*>(w), Qt::Key_Escape);
    });
    QTest::keyClick(&m, Qt::Key_7);
    EXPECT_TRUE(ran);
    EXPECT_EQ(prompter.texts(), QStringList({"保存成功！", "上传成功！"}));
    EXPECT_EQ(db::scalar(head->conn(), "select count(*) from XSD_ZB where ID='XS1'").toInt(), 1);
    EXPECT_TRUE(m.isVisible()) << "back at the launcher";
}

// The download from the window: the ticked master tables replaced by the head office's rows (a
// department table by the operator's departments), a table the head office lacks left alone, the
// promotions of the last seven days the store lacks added once; the connection closed after.
TEST_P(StoreExchangeWindow, TheDownloadReplacesTheTickedTablesAndAddsRecentPromotions)
{
    REQUIRE_POSTGRES();
    auto head = headOffice();
    db::Connection& h = head->conn();
    // Makes BM_JX hold exactly the given codes. The head office gets 01 and 02 and the store 09,
    // so the codes found afterwards tell whose rows are there.
    const auto setUnits = [](db::Connection& c, const QStringList& codes) {
        db::exec(c, "delete from BM_JX");
        for (const QString& bm : codes)
            db::exec(c, "insert into BM_JX (BM, MC) values (:b, :b)", {{"b", bm}});
    };
    // The price tells where a row came from: 2 at the head office, 1 at the store.
    const auto setPrices = [](db::Connection& c, const QStringList& depts, int price) {
        db::exec(c, "delete from YP_PRICE");
        for (const QString& d : depts)
            db::exec(c, "insert into YP_PRICE (BMBM, YPBM, LSJ) values (:d, 'Y1', :p)", {{"d", d}, {"p", price}});
    };
    const auto rows = [](db::Connection& c, const QString& sql) {
        QStringList out;
        db::Query q(c, sql);
        q.exec();
        while (q.next())
            out << q.value(0).toString() + (q.columnCount() > 1 ? u'|' + q.value(1).toString() : QString());
        // Sorted here and not in SQL, so that the expected order does not depend on how either
        // kind of database collates text.
        out.sort();
        return out;
    };
    const auto promotion = [](db::Connection& c, const QString& id, int daysBefore) {
        db::exec(c, "insert into CXD_ZB (ID, RQ, SH) values (:id, :rq, 'T')", {{"id", id}, {"rq", QDateTime(kToday.addDays(-daysBefore), QTime(9, 0))}});
        db::exec(c, "insert into CXD_MX (ID, NB, YPBM) values (:id, 1, 'Y1')", {{"id", id}});
    };
    setUnits(h, {"01", "02"});
    // "%" and "ALL" stand for rows shared by all departments; the store starts without them and
    // has a 0003 that the head office lacks.
    setPrices(h, {"0001", "0002", "%", "ALL"}, 2);
    db::exec(h, "delete from CXD_ZB");
    db::exec(h, "delete from CXD_MX");
    promotion(h, "OLD8", 8);
    promotion(h, "NEW0", 0);
    h.execute("DROP TABLE bm_gnfl");  // a table the head office cannot return
    db::exec(conn(), "delete from BM_GNFL");
    db::exec(conn(), "insert into BM_GNFL (BM, MC) values ('G1', '门店分类')");
    db::exec(conn(), "update GG_TB_ZB set IsExecute=case when TableName in ('BM_JX', 'YP_PRICE', 'BM_GNFL') then 'T' else 'F' end");

    // The clerk with '0002' shows the rule: 0001 and 0003 keep the store's price 1, 0002 changes
    // to 2, and the two shared rows arrive. The admin's run replaces everything, so 0003
    // disappears. The departments are held as a quoted SQL list.
    const struct {
        const char* name;
        QString login, departments;
        QStringList prices;
        bool noRightsLogged;
    } cases[] = {
        {"admin replaces the whole table", "admin", "", {"%|2", "0001|2", "0002|2", "ALL|2"}, false},
        {"one department: only its rows and the shared ones go and come", "clerk", "'0002'", {"%|2", "0001|1", "0002|2", "0003|1", "ALL|2"}, false},
        {"no department leaves the table as it was", "clerk", "", {"0001|1", "0002|1", "0003|1"}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Units and prices are put back for every pass, but the promotions are not. The first pass
        // brings NEW0 and the later ones find it present.
        setUnits(conn(), {"09"});
        setPrices(conn(), {"0001", "0002", "0003"}, 1);
        dm->LoginName = c.login;
        dm->DeptRights = c.departments;
        prompter.clear();
        TFormZT_Up_DownData w(nullptr, *dm);
        w.PageControl1->setCurrentIndex(1);
        ASSERT_TRUE(w.BitBtn21->isEnabled());
        w.CheckBox_cxd_download->setChecked(true);
        w.BitBtn21->click();
        EXPECT_EQ(prompter.texts(), QStringList({"下载成功！"}));
        EXPECT_EQ(prompter.last().flags, 0u);
        EXPECT_EQ(rows(conn(), "select BMBM, LSJ from YP_PRICE"), c.prices);
        EXPECT_EQ(rows(conn(), "select BM from BM_JX"), QStringList({"01", "02"})) << "a table without BMBM comes whole";
        EXPECT_EQ(rows(conn(), "select BM, MC from BM_GNFL"), QStringList({"G1|门店分类"}));
        EXPECT_EQ(rows(conn(), "select ID from CXD_ZB"), QStringList({"NEW0"})) << "eight days old is not taken, today's once";
        EXPECT_EQ(rows(conn(), "select ID, YPBM from CXD_MX"), QStringList({"NEW0|Y1"}));
        const QString memo = w.Memo2->toPlainText();
        EXPECT_TRUE(memo.contains("剂型: 2 条")) << memo.toStdString();
        // Only the first pass has a promotion to add, so only its log counts one; the clerk's
        // passes add none and still end in success.
        EXPECT_EQ(memo.contains("促销单: 1 条"), std::string(c.name).starts_with("admin")) << memo.toStdString();
        EXPECT_EQ(memo.contains("操作员没有部门权限"), c.noRightsLogged) << memo.toStdString();
        EXPECT_FALSE(memo.contains("分类")) << "no line for the table the head office lacks";
        EXPECT_FALSE(w.Con_DB.isOpen());
    }

    // A promotion that cannot be copied (its line is at the store already): the warning with the
    // reason, no success, no promotion of the run kept; the tables still arrived.
    dm->LoginName = "admin";
    db::exec(conn(), "delete from CXD_ZB");
    db::exec(conn(), "delete from CXD_MX");
    db::exec(conn(), "insert into CXD_MX (ID, NB, YPBM) values ('NEW0', 1, 'LEFT')");
    setUnits(conn(), {"09"});
    prompter.clear();
    TFormZT_Up_DownData w(nullptr, *dm);
    w.CheckBox_cxd_download->setChecked(true);
    // The button sits on the page that is not shown; click() needs it enabled, not visible.
    w.BitBtn21->click();
    ASSERT_EQ(prompter.count(), 1) << prompter.texts().join('\n').toStdString();
    EXPECT_TRUE(prompter.last().text.startsWith("下载调价(促销)单失败！原因：")) << prompter.last().text.toStdString();
    EXPECT_EQ(prompter.last().flags, mb::IconWarning);
    // No header either: the one belonging to the failed line is not kept, while the units checked
    // next did arrive.
    EXPECT_EQ(rows(conn(), "select ID from CXD_ZB"), QStringList());
    EXPECT_EQ(rows(conn(), "select BM from BM_JX"), QStringList({"01", "02"}));
    EXPECT_FALSE(w.Con_DB.isOpen());

    // Without the box no promotion is asked for.
    db::exec(conn(), "delete from CXD_MX");
    prompter.clear();
    // The colliding line is gone, so NEW0 could be copied now. The cleared box is the one thing
    // that keeps it out.
    w.CheckBox_cxd_download->setChecked(false);
    w.BitBtn21->click();
    EXPECT_EQ(prompter.texts(), QStringList({"下载成功！"}));
    EXPECT_EQ(rows(conn(), "select ID from CXD_ZB"), QStringList());
}

// No head office configured: the missing setting is named and nothing is deleted.
TEST_P(StoreExchangeWindow, TheDownloadWithoutAHeadOfficeChangesNothing)
{
    exchange::WriteHeadOfficeSettings(*dm->IniDefault, {});
    // One table is ticked so that the run would have something to empty if it deleted before it
    // looked at the settings.
    db::exec(conn(), "update GG_TB_ZB set IsExecute='T' where TableName='BM_JX'");
    const int before = db::scalar(conn(), "select count(*) from BM_JX").toInt();
    TFormZT_Up_DownData w(nullptr, *dm);
    w.BitBtn21->click();
    EXPECT_EQ(prompter.texts(), QStringList({"[服务器]还没有配置！"}));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_JX").toInt(), before);
}

// A TEST_P body runs only through an instantiation. A test added to this fixture is picked up here
// without an entry of its own.
INSTANTIATE_BOTH_KINDS(StoreExchangeWindow);

}  // namespace
