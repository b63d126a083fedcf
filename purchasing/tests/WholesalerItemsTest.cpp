// The wholesaler's item list: the download page by page from a fake wholesaler (matching by spid,
// the stop, what stays after a failure) and its window (address, stop button, links, save, clear,
// filter), on both kinds.
#include "SK_YPXXForm.h"
#include "WholesalerItems.h"

#include "BLL_3.h"
#include "CellEditor.h"
#include "DataModuleTest.h"
#include "FakePickers.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "net/Http.h"
#include "ui/DataGrid.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using purchasing::TFormSK_YPXX;

// Builds one row as the fake wholesaler sends it. Numbers come partly as JSON numbers (lshj,
// bzqts) and partly as strings (pifj, yujts), so a download of these rows goes through both
// conversions. For n = 7 the row has spid "SP07", spbh "B007", sptm "697" and lshj 19.5. The zero
// padding keeps text order equal to number order up to 99.
QJsonObject item(int n, const QString& name = {})
{
    return QJsonObject{{"spid", QStringLiteral("SP%1").arg(n, 2, 10, QChar(u'0'))},
                       {"spbh", QStringLiteral("B%1").arg(n, 3, 10, QChar(u'0'))},
                       {"sptm", QStringLiteral("69%1").arg(n)},
                       {"spmch", name.isEmpty() ? QStringLiteral("商品%1").arg(n) : name},
                       {"shpgg", "10mg"},
                       {"lshj", 12.5 + n},
                       {"pifj", QStringLiteral("8.25")},
                       {"bzqts", 720},
                       {"yujts", "30"},
                       {"zjm", QStringLiteral("SP%1").arg(n)}};
}

// Fixture for both ways into the download: download() runs it without a window, open() gives the
// window. Both talk to the same fake peer and write to the same SK_YPXX table, so a test can check
// requests, screen and rows together.
class WholesalerItemsTest : public testkit::DataModuleTest {
protected:
    // The address has to be in the settings before HasSkServerAddr runs, because that call also
    // fills BLL_3::SkServerAddr, which the requests use. Each test then starts with 25 items on
    // offer.
    void prepare() override
    {
        DataModuleTest::prepare();
        peer.route(QStringLiteral(".test"));
        dm->IniDefault->WriteString("SK", "ServerAddr", "sk.test");
        ASSERT_TRUE(BLL_3::HasSkServerAddr(*dm->IniDefault));
        serve(25);
    }
    // The wholesaler's "spkfk" in pages as the request asks; onPage runs before each answer.
    void serve(int count, std::function<QJsonObject(int)> make = [](int n) { return item(n); })
    {
        // The rows are built once and copied into the answer, so successive pages are slices of
        // one unchanging list. A test that wants other rows calls serve() again.
        QJsonArray all;
        for (int n = 1; n <= count; ++n)
            all.append(make(n));
        // onPage is looked up through this at each request, so a test may set or drop it after
        // serve() has been called.
        peer.respond("/webService/GetPage", [this, all](const testkit::RecordedRequest& r) {
            const QJsonObject asked = QJsonDocument::fromJson(r.body).object();
            if (onPage)
                onPage(asked.value("startRecord").toInt());
            QJsonArray page;
            // The slice ends at the page size or at the end of the list, whichever comes first.
            // With 25 rows and maxRecords 10, startRecord 20 gives rows 20 to 24; a start at or
            // past the end gives an empty page.
            for (int i = asked.value("startRecord").toInt(); i < all.size() && page.size() < asked.value("maxRecords").toInt(); ++i)
                page.append(all[i]);
            // "total" counts the whole list, not this page; the downloader needs it for the
            // percentage and to know when to end.
            return testkit::ScriptedReply{
                200, QJsonDocument(QJsonObject{{"total", all.size()}, {"rows", page}}).toJson(QJsonDocument::Compact)};
        });
    }
    // Bodies of the page requests in the order they were sent. Tests that run a second download
    // call peer.clear() first, so that earlier requests are not counted again.
    QList<QJsonObject> pageRequests() const
    {
        QList<QJsonObject> asked;
        for (const testkit::RecordedRequest& r : peer.requests())
            if (r.path == "/webService/GetPage")
                asked << QJsonDocument::fromJson(r.body).object();
        return asked;
    }
    // What one finished download leaves: its result, and one text for each progress report.
    struct Run {
        purchasing::ItemDownload result;
        QStringList progress;
    };
    // Runs a download without the window. The row set is opened on the whole table, so items
    // already stored can be matched. stopAt gets the number of items written so far, and an empty
    // stopAt never stops. When the download throws, no Run comes back and the table is the place
    // to look.
    Run download(std::function<bool(int written)> stopAt = {})
    {
        RowSet list(conn());
        list.Open("SELECT * FROM SK_YPXX ORDER BY spbh", {}, db::Name("SK_YPXX"));
        Run run;
        const purchasing::ItemSink write = purchasing::WriteIntoItemList(list);
        int written = 0;
        run.result = purchasing::DownloadWholesalerItems(
            purchasing::WholesalerItemPages(),
            [&](const QJsonObject& o) {
                // Counted after the write, so stopAt sees an item only when it is completely
                // stored.
                write(o);
                ++written;
            },
            [&] { return stopAt && stopAt(written); },
            [&](const purchasing::ItemDownload& d) { run.progress << purchasing::DownloadProgressText(d); });
        return run;
    }
    int count(const QString& sql) { return db::scalar(conn(), sql).toInt(); }
    QVariant scalar(const QString& sql) { return db::scalar(conn(), sql); }
    // The window is shown because isVisible() on a child is true only when its parents are visible
    // too. Settings that the window reads on opening, such as the address, must be written before
    // this call.
    std::unique_ptr<TFormSK_YPXX> open()
    {
        auto w = std::make_unique<TFormSK_YPXX>(nullptr, *dm);
        w->show();
        return w;
    }

    testkit::FakeWebPeer peer;
    // Empty unless a test sets it. It runs inside the peer's answer, that is, while the download
    // is still waiting for the page, which makes it the place to look at the window in
    // mid-download.
    std::function<void(int startRecord)> onPage;
};

TEST_P(WholesalerItemsTest, PagesOfTenMatchedBySpid)
{
    const Run first = download();
    EXPECT_EQ(first.result.downloaded, 25);
    // One report for each page: 10 of 25 is 40%, 20 of 25 is 80%, and the last page of 5 makes
    // 100%.
    EXPECT_EQ(first.progress, QStringList({"下载进度：40.00%", "下载进度：80.00%", "下载进度：100.00%"}));
    const QList<QJsonObject> asked = pageRequests();
    ASSERT_EQ(asked.size(), 3);
    // startRecord counts from 0, so the pages start at 0, 10 and 20. The third page reaches the
    // total, and no empty fourth page is asked for.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(asked[i].value("startRecord").toInt(), i * 10);
        EXPECT_EQ(asked[i].value("maxRecords").toInt(), 10);
        EXPECT_EQ(asked[i].value("table").toString(), "spkfk");
        EXPECT_EQ(asked[i].value("orderFields").toString(), "spid");
        EXPECT_EQ(asked[i].value("limit").toString(), "");
        EXPECT_EQ(asked[i].value("listFields").toString(), "");
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM SK_YPXX"), 25);
    EXPECT_EQ(scalar("SELECT spmch FROM SK_YPXX WHERE spid='SP07'").toString(), "商品7");
    // 12.5 + 7 = 19.5 came as a JSON number; the 8.25 below came as a string.
    EXPECT_DOUBLE_EQ(scalar("SELECT lshj FROM SK_YPXX WHERE spid='SP07'").toDouble(), 19.5);
    EXPECT_DOUBLE_EQ(scalar("SELECT pifj FROM SK_YPXX WHERE spid='SP07'").toDouble(), 8.25);
    EXPECT_EQ(scalar("SELECT bzqts FROM SK_YPXX WHERE spid='SP07'").toInt(), 720);
    EXPECT_EQ(scalar("SELECT yujts FROM SK_YPXX WHERE spid='SP07'").toInt(), 30);

    // Again, the wholesaler now with 27 items, one renamed, one without prices: the rows of known
    // items change, the new ones are appended, local columns stay.
    db::exec(conn(), "UPDATE SK_YPXX SET ypbm='Y1', jj=3 WHERE spid='SP03'");
    peer.clear();
    serve(27, [](int n) {
        // Item 4 lacks its prices in two ways: lshj is absent from the object and pifj is an empty
        // string. Both must end as NULL.
        QJsonObject o = item(n, n == 3 ? QStringLiteral("新名称") : QString());
        if (n == 4) {
            o.remove("lshj");
            o["pifj"] = "";
        }
        return o;
    });
    const Run second = download();
    EXPECT_EQ(second.result.downloaded, 27);
    EXPECT_EQ(second.progress.last(), "下载进度：100.00%");
    EXPECT_EQ(count("SELECT COUNT(*) FROM SK_YPXX"), 27);
    // Together with the row count this shows that the 25 known ids were matched: appending them
    // again would give 52 rows.
    EXPECT_EQ(count("SELECT COUNT(DISTINCT spid) FROM SK_YPXX"), 27);
    EXPECT_EQ(scalar("SELECT spmch FROM SK_YPXX WHERE spid='SP03'").toString(), "新名称");
    // ypbm and jj are not among the members the wholesaler sends, so the update of the row must
    // not touch them.
    EXPECT_EQ(scalar("SELECT ypbm FROM SK_YPXX WHERE spid='SP03'").toString(), "Y1");
    EXPECT_DOUBLE_EQ(scalar("SELECT jj FROM SK_YPXX WHERE spid='SP03'").toDouble(), 3);
    // The first download had stored 16.5 and 8.25 here, so NULL proves that a missing price
    // replaces the old one instead of leaving it.
    EXPECT_TRUE(scalar("SELECT lshj FROM SK_YPXX WHERE spid='SP04'").isNull());
    EXPECT_TRUE(scalar("SELECT pifj FROM SK_YPXX WHERE spid='SP04'").isNull());
    EXPECT_EQ(scalar("SELECT spmch FROM SK_YPXX WHERE spid='SP27'").toString(), "商品27");
}

// Items written stay however a download ends: a stop after the item under way, a failed page.
TEST_P(WholesalerItemsTest, ItemsWrittenStayWhenADownloadEnds)
{
    // Ten items come from the first page and two from the second; the stop is then seen before the
    // thirteenth. The last report therefore says 12 of 25, or 48%, and the third page is not
    // requested.
    const Run stopped = download([](int written) { return written == 12; });
    EXPECT_TRUE(stopped.result.stopped);
    EXPECT_EQ(stopped.result.downloaded, 12);
    EXPECT_EQ(stopped.progress.last(), "下载进度：48.00%");
    EXPECT_EQ(pageRequests().size(), 2) << "no page after the stop";
    EXPECT_EQ(count("SELECT COUNT(*) FROM SK_YPXX"), 12);

    // Emptied so that the ten rows counted below can come only from the failing run.
    db::exec(conn(), "DELETE FROM SK_YPXX");
    peer.clear();
    // The first page comes, the second fails.
    peer.respond("/webService/GetPage", [](const testkit::RecordedRequest& r) {
        // The first answer gives a total of 25 with ten rows, which makes the downloader ask for
        // startRecord 10, and that request gets the 500.
        const int start = QJsonDocument::fromJson(r.body).object().value("startRecord").toInt();
        if (start > 0)
            return testkit::ScriptedReply{500, "down"};
        QJsonArray page;
        for (int n = 1; n <= 10; ++n)
            page.append(item(n));
        return testkit::ScriptedReply{200, QJsonDocument(QJsonObject{{"total", 25}, {"rows", page}}).toJson()};
    });
    EXPECT_THROW(download(), net::HttpError);
    // The first page was stored before the second was asked for, and the exception does not roll
    // it back.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SK_YPXX"), 10);
}

TEST_P(WholesalerItemsTest, TheDownloadNeedsAnAddress)
{
    // Must come before open(), since the start button takes its state from the address found at
    // opening.
    dm->IniDefault->WriteString("SK", "ServerAddr", "");
    {
        auto w = open();
        EXPECT_FALSE(w->btStart->isEnabled());
        EXPECT_EQ(w->Edit_ServerAddr->text(), "");
        // A saved address serves later requests; the button keeps the state of the opening.
        w->Edit_ServerAddr->setText("erp.test");
        // Saving stores the text as typed and also refreshes BLL_3::SkServerAddr, where "erp.test"
        // becomes a full address with scheme and port.
        w->btSaveClick();
        EXPECT_EQ(prompter.texts().last(), "保存成功！");
        EXPECT_EQ(dm->IniDefault->ReadString("SK", "ServerAddr", ""), "erp.test");
        EXPECT_EQ(BLL_3::SkServerAddr, "http://erp.test:9119");
        EXPECT_FALSE(w->btStart->isEnabled());
    }
    // A new window reads the setting again, so its start button is enabled. The edit shows the
    // stored text, not the completed address.
    auto w = open();
    EXPECT_TRUE(w->btStart->isEnabled());
    EXPECT_EQ(w->Edit_ServerAddr->text(), "erp.test");
    EXPECT_FALSE(w->btStop->isEnabled());
    EXPECT_TRUE(w->Label_Progress->isHidden());
}

// The stop button, pressed while a page is on its way, ends the download before the next item.
TEST_P(WholesalerItemsTest, TheStopButtonEndsTheDownloadBetweenItems)
{
    auto w = open();
    bool stopOnDuringDownload = false, startOffDuringDownload = false, gridOffDuringDownload = false;
    QPushButton* stop = w->btStop;
    // Acts on the second page only: at startRecord 10 the first ten items are written and the next
    // page has not been answered yet.
    onPage = [&](int start) {
        if (start != 10)
            return;
        stopOnDuringDownload = stop->isEnabled();
        startOffDuringDownload = !w->btStart->isEnabled();
        gridOffDuringDownload = !w->DBGridEh1->isEnabled();
        // The click is posted, not made here, so that it does not run inside the peer's answer.
        // The event loop that turns while the download waits for its page delivers it, and the
        // stop is noticed before the eleventh item.
        QMetaObject::invokeMethod(stop, [stop] { QTest::mouseClick(stop, Qt::LeftButton); }, Qt::QueuedConnection);
    };
    // The click returns once the download is over, so the flags set by onPage can be checked
    // directly after it.
    QTest::mouseClick(w->btStart, Qt::LeftButton);
    EXPECT_TRUE(stopOnDuringDownload);
    EXPECT_TRUE(startOffDuringDownload);
    EXPECT_TRUE(gridOffDuringDownload);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SK_YPXX"), 10);
    EXPECT_EQ(w->Label_Progress->text(), "下载进度：40.00%");
    EXPECT_TRUE(w->Label_Progress->isVisible());
    EXPECT_EQ(w->list().count(), 10) << "the list shows what was written";
    EXPECT_FALSE(w->btStop->isEnabled());
    EXPECT_TRUE(w->btStart->isEnabled());
    EXPECT_TRUE(w->DBGridEh1->isEnabled());
    // The downloaded rows are already in the table and must not count as unsaved edits, or the
    // next download would be refused.
    EXPECT_FALSE(w->list().HasPendingUpdates());

    // Unsaved edits are not dropped by a download: it waits for the save.
    w->list().setValue(0, "spmch", "改");
    // Drops the requests of the first download, so the check for no requests speaks of the refused
    // one alone.
    peer.clear();
    w->btStartClick();
    EXPECT_EQ(prompter.texts().last(), "数据还没有保存，请先保存！");
    EXPECT_TRUE(pageRequests().isEmpty());
    EXPECT_TRUE(w->btStart->isEnabled());

    // A page that fails goes to the caller (the window's error box); the items written stay and
    // the window is idle again.
    w->list().CancelUpdates();
    // The pending edit has just been cancelled; with it the click would end at the "save first"
    // box and no page would be asked for. The table is emptied so that the ten rows belong to this
    // run.
    db::exec(conn(), "DELETE FROM SK_YPXX");
    onPage = {};
    peer.respond("/webService/GetPage", [](const testkit::RecordedRequest& r) {
        if (QJsonDocument::fromJson(r.body).object().value("startRecord").toInt() > 0)
            return testkit::ScriptedReply{500, "down"};
        QJsonArray page;
        for (int n = 1; n <= 10; ++n)
            page.append(item(n));
        return testkit::ScriptedReply{200, QJsonDocument(QJsonObject{{"total", 25}, {"rows", page}}).toJson()};
    });
    // The handler is called directly and not through a mouse click, because Qt does not support
    // exceptions passing through its event and signal delivery.
    EXPECT_THROW(w->btStartClick(), net::HttpError);
    // The way out by exception must undo the same things as a normal end: the downloading state,
    // the buttons and the grid.
    EXPECT_FALSE(w->downloading());
    EXPECT_EQ(w->list().count(), 10);
    EXPECT_TRUE(w->btStart->isEnabled());
    EXPECT_FALSE(w->btStop->isEnabled());
    EXPECT_TRUE(w->DBGridEh1->isEnabled());
    EXPECT_TRUE(w->tbSave->isEnabled());
}

TEST_P(WholesalerItemsTest, ALinkWritesTheMedicinesCodeAtOnce)
{
    // Y1 and Y2 share the initials AMXL, so that text is ambiguous. BLG fits Y3 and the disabled
    // Y4, so it is unique only if disabled medicines are left out. Y1 already has a link, "OLD".
    db::exec(conn(), "INSERT INTO BM_YP (BM, MC, JP, LB, QY_FLAG, SKBM) VALUES "
                     "('Y1', '阿莫西林胶囊', 'AMXLJN', '01', 'T', 'OLD'), ('Y2', '阿莫西林颗粒', 'AMXLKL', '01', 'T', ''), "
                     "('Y3', '板蓝根', 'BLG', '02', 'T', ''), ('Y4', '板蓝根停用', 'BLGTY', '02', 'F', '')");
    db::exec(conn(), "INSERT INTO SK_YPXX (spid, spbh, spmch) VALUES ('SP01', 'B1', '甲'), ('SP02', 'B2', '乙')");
    // A third row with an id of 31 characters, used further down for a link that cannot be stored.
    db::exec(conn(), "INSERT INTO SK_YPXX (spid, spbh, spmch) VALUES (:id, 'B3', '丙')",
             {{"id", QString(31, u'K')}});
    auto w = open();
    // Stands in for the list of matches and picks row 1, counted from 0: of Y1 and Y2 that is Y2.
    testkit::PickerScript matches("TFormShowYP");
    matches.result = {{"Row", 1}};

    // The cases run in order on one window and build on each other: row 0 is linked to Y3 and then
    // to Y2, and listRuns is a running total, not a count for each case.
    const struct {
        int row;
        const char* typed;
        bool exact;
        const char* ypbm;     // the row's code afterwards
        int listRuns;         // the match list's runs so far
        const char* message;  // the last box, "" for none
    } cases[] = {
        {0, "blg", false, "Y3", 0, ""},          // one enabled medicine by its initials (the disabled one never)
        {0, "AMXL", false, "Y2", 1, ""},         // several: the list's choice
        {1, "ZZZ", false, "", 1, "无符合条件的药品！"},
        {1, "", false, "", 1, ""},               // an empty text does nothing
        {1, "Y1", true, "Y1", 1, ""},            // the picker's exact code
    };
    for (const auto& c : cases) {
        prompter.clear();
        w->SQL_ZBypbmSetText(c.row, c.typed, c.exact);
        EXPECT_EQ(w->list().value(c.row, "ypbm").toString(), c.ypbm) << c.typed;
        EXPECT_EQ(matches.runs, c.listRuns) << c.typed;
        EXPECT_EQ(prompter.texts().isEmpty() ? QString() : prompter.texts().last(), c.message) << c.typed;
    }
    // The "..." picks one medicine by its code.
    testkit::PickerScript picker("TFormChoiceYP");
    // The scripted picker hands its choice back through the request's codes pointer.
    picker.act = [](Pickers::Request& r) { *r.codes = QStringList{"Y1"}; };
    // The button's handler takes no row and works on the current one, so the row has to be set
    // first.
    w->setCurrentRow(1);
    w->DBGridEh1Columns26EditButtonClick();
    EXPECT_EQ(picker.runs, 1);
    EXPECT_EQ(picker.args.value("Single").toBool(), true) << "one medicine";
    EXPECT_EQ(w->list().value(1, "ypbm").toString(), "Y1");

    // The medicines' side is written at once; a medicine linked before keeps its link.
    EXPECT_EQ(scalar("SELECT SKBM FROM BM_YP WHERE BM='Y3'").toString(), "SP01");
    // Row 0 went from Y3 to Y2, and linking the new medicine does not clear the old one, so both
    // now carry SP01.
    EXPECT_EQ(scalar("SELECT SKBM FROM BM_YP WHERE BM='Y2'").toString(), "SP01");
    // The former "OLD" is replaced: a new link overwrites the one the medicine had.
    EXPECT_EQ(scalar("SELECT SKBM FROM BM_YP WHERE BM='Y1'").toString(), "SP02");
    EXPECT_EQ(scalar("SELECT SKBM FROM BM_YP WHERE BM='Y4'").toString(), "");
    // The list's code waits for the save.
    EXPECT_EQ(count("SELECT COUNT(*) FROM SK_YPXX WHERE ypbm IS NOT NULL"), 0);
    w->tbSaveClick();
    EXPECT_EQ(scalar("SELECT ypbm FROM SK_YPXX WHERE spid='SP01'").toString(), "Y2");

    // An id the medicine's column cannot hold is told, not swallowed.
    prompter.clear();
    // Makes sure that row 2 is the one with the long id; the ASSERT ends the test before a wrong
    // row could be used.
    const int longRow = w->list().value(2, "spid").toString().size() == 31 ? 2 : -1;
    ASSERT_EQ(longRow, 2);
    // "BLG" finds Y3 without a list, so the one thing that can fail is writing the id. Y3 must
    // then still hold SP01.
    w->SQL_ZBypbmSetText(longRow, "BLG", false);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().first().startsWith("保存失败！原因：")) << prompter.texts().first().toStdString();
    EXPECT_EQ(scalar("SELECT SKBM FROM BM_YP WHERE BM='Y3'").toString(), "SP01");

    // Typed into the cell as a user types it.
    prompter.clear();
    const int column = w->DBGridEh1->columnOf("ypbm");
    // Row 1 is SP02, so a successful entry moves Y3's SKBM from SP01 to SP02.
    QWidget* editor = testkit::OpenCellEditor(w->DBGridEh1->view(), w->DBGridEh1->model()->index(1, column));
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "BLG");
    QTest::keyClick(editor, Qt::Key_Return);
    // The view takes the text once the editor has had the key, and the link follows it.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->list().value(1, "ypbm").toString(), "Y3");
    EXPECT_EQ(scalar("SELECT SKBM FROM BM_YP WHERE BM='Y3'").toString(), "SP02");
}

TEST_P(WholesalerItemsTest, SaveClearAndFilter)
{
    db::exec(conn(), "INSERT INTO SK_YPXX (spid, spbh, sptm, spmch, zjm) VALUES "
                     "('SP01', 'B1', '6901', '阿莫西林', 'AMXL'), ('SP02', 'B2', '6902', '板蓝根', 'BLG'), "
                     "('XP03', 'SP9', '6903', '感冒灵', 'GML'), ('XP04', 'B4', '7904', '维C', 'WC')");
    auto w = open();
    // Ids and numbers match from their start, in either case. "SP" finds SP01 and SP02 by spid and
    // XP03 by its spbh "SP9"; "P0" finds nothing although it occurs inside the ids; "690" finds
    // three barcodes but not 7904; "gml" matches zjm. The empty text at the end shows the whole
    // list again for the steps below.
    const struct {
        const char* text;
        int shown;
    } filters[] = {{"SP", 3}, {"sp0", 2}, {"P0", 0}, {"690", 3}, {"板蓝", 1}, {"gml", 1}, {"", 4}};
    for (const auto& f : filters) {
        // Setting the text is enough to filter; no key or button follows.
        w->Edit_FilterContent->setText(f.text);
        EXPECT_EQ(w->list().count(), f.shown) << f.text;
    }

    // A row lacking its id or name is refused; the name wins when both lack.
    const struct {
        const char* spid;
        const char* spmch;
        const char* message;
    } refusals[] = {{"", "x", "当前行[商品内码]还没有填呢！"}, {"SP05", "", "当前行[商品名称]还没有填呢！"},
                    {"", "", "当前行[商品名称]还没有填呢！"}};
    // The same appended row serves for the refusals, the good save and the repeated id, so its
    // index is kept.
    const int added = w->list().Append();
    for (const auto& r : refusals) {
        prompter.clear();
        w->list().setValue(added, "spid", r.spid);
        w->list().setValue(added, "spmch", r.spmch);
        w->tbSaveClick();
        // Compares the whole list of boxes, so a second message for the same row would fail too.
        EXPECT_EQ(prompter.texts(), QStringList({r.message})) << r.spid << r.spmch;
        EXPECT_EQ(w->currentRow(), added);
        EXPECT_EQ(count("SELECT COUNT(*) FROM SK_YPXX"), 4);
    }
    w->list().setValue(added, "spid", "SP05");
    w->list().setValue(added, "spmch", "新品");
    prompter.clear();
    w->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList({"保存成功！"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SK_YPXX"), 5);

    // A repeated id fails in the database: told with the reason, the edit kept.
    w->list().setValue(added, "spid", "SP01");
    prompter.clear();
    w->tbSaveClick();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().first().startsWith("保存失败！原因：")) << prompter.texts().first().toStdString();
    EXPECT_TRUE(w->list().HasPendingUpdates());
    // Puts the valid id back and saves, so that no pending edit is left when the clearing starts.
    w->list().setValue(added, "spid", "SP05");
    w->tbSaveClick();

    // Clearing asks (No keeps all), and with a filter clears only what it shows.
    db::exec(conn(), "UPDATE BM_YP SET SKBM='SP01'");
    prompter.clear();
    prompter.answerNo();
    w->tbClearClick();
    EXPECT_EQ(prompter.texts(), QStringList({"您确信要清空时空药品信息吗?"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SK_YPXX"), 5);
    // "SP0" shows SP01, SP02 and SP05. Clearing removes these three of five rows and leaves XP03
    // and XP04, which the filter hides.
    w->Edit_FilterContent->setText("SP0");
    prompter.clear();
    prompter.answerYes();
    w->tbClearClick();
    EXPECT_EQ(prompter.texts().last(), "清空成功！");
    EXPECT_EQ(count("SELECT COUNT(*) FROM SK_YPXX"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SK_YPXX WHERE spid LIKE 'XP%'"), 2);

    // Leaving with unsaved edits asks first.
    w->Edit_FilterContent->clear();
    // The filter had to be emptied first: with "SP0" still set the list would have no row to edit.
    w->list().setValue(0, "spmch", "改");
    prompter.clear();
    prompter.answerNo();
    // close() returns false when the window refuses to close, which is what the answer No must
    // lead to.
    EXPECT_FALSE(w->close());
    EXPECT_EQ(prompter.texts(), QStringList({"数据还没有保存，您确信要退出吗？"}));
}

// Creates the instances of the TEST_P cases above for both database kinds; without it they would
// have no parameter to run with.
INSTANTIATE_BOTH_KINDS(WholesalerItemsTest);

}  // namespace
