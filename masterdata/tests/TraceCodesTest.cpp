/*
 * Checks how trace codes are entered for one line of a document, through TraceCodeEntry directly
 * and through the incoming and outgoing windows built on it. The codes of all lines share one
 * RowSet, and an open entry narrows it to the codes of its own line, so an entry has to be closed
 * before the whole document can be counted or another line worked on. Closing also writes the UID
 * and the count back into the line's map. The database sees nothing until ApplyUpdates is called
 * on the shared rows. A platform lookup may supply the batch, but entry continues without its
 * answer.
 */
#include "InputJGBM1Form.h"
#include "InputJGBM2Form.h"
#include "PickerWindows.h"

#include "session/DMForm.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "net/Http.h"
#include "ui/DataGrid.h"
#include "FakeWebPeer.h"
#include "Modal.h"
#include "ProgramFolder.h"
#include "ScriptedPrompter.h"
#include "TestDatabase.h"

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace masterdata;
using Dir = TraceCodeEntry::Direction;

namespace {

// The domains all end in .test, the suffix the fake web peer is told to route, so the platform
// test gets scripted replies.
const QByteArray kIni = "[Install]\nCloudScheme=http://\nCloudDomain1=.line1.test\nCloudDomain2=.line2.test\n"
                        "CloudDomain3=.line3.test\nCloudDomain4=line4.test\nCloudDomain5=.line5.test\n";

// The number is padded with zeros to 19 digits behind an 8: code(1) is 8, eighteen zeros and 1.
// That is exactly the shortest length a scan accepts, so cutting off one character makes it too
// short.
QString code(int n) { return QStringLiteral("8%1").arg(n, 19, 10, QLatin1Char('0')); }  // 20 characters

// Holds one document, R1, with its header, one line and the shared code rows. Tests change these
// members before building an entry or window, which then writes its results into line.
class TraceCodesTest : public testkit::BothKinds {
protected:
    TraceCodesTest() : BothKinds(testkit::Contents::BaseData) {}
    void prepare() override
    {
        dm = folder.makeDataModule();
        dm->MainConnection.open(database().params());
        dm->LoginName = "admin";
        dm->OperatorName = QStringLiteral("张三");
        // The row set works on the data module's connection, so it is made only after that
        // connection is open.
        codes = std::make_unique<RowSet>(dm->MainConnection);
        openCodes();
    }
    void TearDown() override
    {
        // Taken down in reverse: the rows go before the connection they use, and the connection
        // before the base class cleans up. The check on dm covers a prepare that failed before
        // creating it.
        codes.reset();
        if (dm)
            dm->MainConnection.close();
        dm.reset();
        BothKinds::TearDown();
    }
    void openCodes()
    {
        // The kind is bound when the query is opened. A test that changes kind afterwards must
        // call this again to load the codes of that kind.
        codes->Open("SELECT * FROM JG_JGDTB WHERE DJLX=:l AND DJID=:i", {{"l", kind}, {"i", QStringLiteral("R1")}},
                    db::Name("JG_JGDTB"));
    }
    // Lists only the rows currently shown, so while an entry is open this means its own line's
    // codes.
    QStringList listed() const
    {
        QStringList out;
        for (int r = 0; r < codes->count(); ++r)
            out << codes->value(r, "CODE").toString();
        return out;
    }
    // A platform that answers with the given batch (nullopt: no answer).
    static TraceBatchLookup platform(std::optional<QString>& batch, int* asked = nullptr)
    {
        // The batch is captured by reference, so a test can change the answer between scans, and
        // the variable must outlive the lookup. Without an answer the outputs stay untouched.
        return [&batch, asked](const QString&, QString& b, QString& made, QString& expires) {
            if (asked)
                ++*asked;
            if (!batch)
                return false;
            b = *batch;
            made = "2024-01-01";
            expires = "2026-01-01";
            return true;
        };
    }

    // Declaration order matters here: members are destroyed in reverse, so codes goes before dm,
    // and dm before the folder it was made from.
    testkit::ProgramFolder folder{kIni};
    std::unique_ptr<TFormDM> dm;
    testkit::ScriptedPrompter prompter;
    std::unique_ptr<RowSet> codes;
    QString kind = "RKD";
    // The two departments differ so that a row shows which one it took: incoming codes carry BMBM,
    // 01, and outgoing ones DCBMBM, 02. SH marks the document as approved.
    QVariantMap header{{"ID", "R1"}, {"BMBM", "01"}, {"DCBMBM", "02"}, {"SH", false}};
    // SL starts at 9, a quantity no test reaches by counting codes, so an overwritten quantity can
    // be told from one left alone.
    QVariantMap line{{"NB", 3}, {"YPBM", "Y1"}, {"SCPH", ""}, {"UID", ""}, {"RKPH", ""}, {"SL", 9}};
};

}  // namespace

TEST_P(TraceCodesTest, IncomingCodesKeepLengthUniquenessAndThePlatformsBatch)
{
    dm->Settings.RKPH_Auto = true;
    QVariantMap other{{"NB", 4}, {"YPBM", "Y2"}, {"UID", "4000000000"}};
    {
        // The same code on another line of the document is taken.
        TraceCodeEntry e(*dm, Dir::In, kind, header, other, *codes);
        EXPECT_EQ(e.addCode(code(1)), QString());
        e.close();
    }
    std::optional<QString> batch;
    int asked = 0;
    // The fixed clock makes the UID predictable. For an incoming line it is NB followed by hours,
    // minutes, seconds and milliseconds: 3 and 09 05 07 042 give 3090507042.
    TraceCodeEntry e(*dm, Dir::In, kind, header, line, *codes, {}, [] { return QTime(9, 5, 7, 42); });
    EXPECT_EQ(e.uid(), "3090507042");
    EXPECT_EQ(e.receiptBatch(), e.uid()) << "RKPH_Auto: the UID is the receipt batch";
    EXPECT_EQ(e.count(), 0) << "the other line's code is not shown";

    // One character below the minimum of 20, then one above the maximum of 100. The length is
    // tested before the platform is asked, which is why the counter is still 0.
    EXPECT_EQ(e.scan(code(1).left(19), platform(batch, &asked)), QStringLiteral("追溯码必须大于或等于20位，请重输！"));
    EXPECT_EQ(e.scan(QString(101, u'9'), platform(batch, &asked)), QStringLiteral("追溯码不能超过100位，请重输！"));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(e.scan(code(1), platform(batch, &asked)), QString()) << "no answer: entry goes on";
    EXPECT_EQ(e.batch(), QString());
    EXPECT_EQ(e.scan(code(1), platform(batch, &asked)), QStringLiteral("追溯码[%1]已存在，请重输！").arg(code(1)));

    batch = QStringLiteral("P1");
    EXPECT_EQ(e.scan(code(2), platform(batch, &asked)), QString()) << "an empty batch takes the platform's";
    EXPECT_EQ(e.batch(), "P1");
    EXPECT_EQ(e.made(), "2024-01-01");
    batch = QStringLiteral("P2");
    // The answer P2 contradicts the P1 already taken, so the code is refused and not added; the
    // count stays at 2.
    EXPECT_EQ(e.scan(code(3), platform(batch, &asked)),
              QStringLiteral("该追溯码的[生产批号]与前面已输入追溯码的[生产批号]不同！"));
    EXPECT_EQ(e.batch(), "P1") << "the window's batch is kept";
    EXPECT_EQ(e.count(), 2);
    EXPECT_EQ(codes->value(1, "SCPH").toString(), "P1");
    EXPECT_EQ(codes->value(1, "RKPH").toString(), e.uid());
    EXPECT_EQ(codes->value(1, "NB").toInt(), 2);
    EXPECT_EQ(codes->value(1, "ZT").toInt(), 1);
    EXPECT_EQ(codes->value(1, "BMBM").toString(), "01");
    EXPECT_EQ(codes->value(1, "CZY").toString(), QStringLiteral("张三"));

    // Removed codes leave NB above the highest still in use.
    e.removeAt(0);
    EXPECT_EQ(e.addCode(code(4)), QString());
    // The line held NB 1 and 2, and the first was removed. The next number comes from the highest
    // left, 2 + 1 = 3; counting the rows would have given 2 again.
    EXPECT_EQ(codes->value(1, "NB").toInt(), 3);
    e.close();
    EXPECT_EQ(codes->count(), 3) << "every code shown again";

    // The rows land in JG_JGDTB when the document saves them.
    codes->ApplyUpdates();
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM JG_JGDTB WHERE DJLX='RKD' AND DJID='R1'").toInt(), 3);
    // The UID is read from line, where the entry has put it. Both remaining codes carry P1,
    // including code(4), which was added without a lookup and took the batch of the entry.
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM JG_JGDTB WHERE UID=:u AND SCPH='P1'", {{"u", line["UID"]}}).toInt(), 2);
}

TEST_P(TraceCodesTest, ImportStopsAtTheFirstRefusalAndClosingWritesTheLine)
{
    // The pasted codes are only two characters long: the minimum length belongs to scanning and
    // isn't applied by the import.
    TFormInputJGBM1 w(nullptr, *dm, header, line, *codes, "XTD", "ReturnWareHouseIn");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("[追溯码]输入窗口"));
    const QString memo = "A1\n\n  \nB2\nA1\nC3";
    w.Memo_Code->setPlainText(memo);
    w.BitBtn1->click();
    EXPECT_EQ(prompter.last().text, QStringLiteral("追溯码[A1]已存在，请重输！"));
    EXPECT_EQ(listed(), (QStringList{"A1", "B2"})) << "blank lines skipped, stopped at the third code";
    // After a refusal the text is left whole, including the codes already taken over. Pressing the
    // button again unchanged would therefore stop at A1 at once.
    EXPECT_EQ(w.Memo_Code->toPlainText(), memo);
    EXPECT_EQ(w.lbCount->text(), QStringLiteral("    共2记录"));
    w.Memo_Code->setPlainText("C3\nD4\nE5");
    w.BitBtn1->click();
    EXPECT_TRUE(w.Memo_Code->toPlainText().isEmpty());
    w.btOK->click();
    // The kind decides which field receives the count. For XTD it is XS, 2 + 3 = 5 codes, and SL
    // keeps its 9.
    EXPECT_EQ(line["XS"].toInt(), 5) << "a sales return counts pieces";
    EXPECT_EQ(line["SL"].toInt(), 9);
    EXPECT_FALSE(line["UID"].toString().isEmpty());
    EXPECT_EQ(codes->count(), 5);

    // No codes: the UID goes, the quantity stays.
    QVariantMap empty{{"NB", 5}, {"UID", ""}, {"RKPH", ""}, {"SL", 7}, {"SCPH", "B"}};
    {
        TFormInputJGBM1 n(nullptr, *dm, header, empty, *codes, "RKD", "PurchaseWareHouseIn");
        n.Edit_DrugCode->setText(code(1));
        // With the lookup emptied, the scan has no platform to ask.
        n.batchLookup = {};
        n.ScanEntered();
        // Deletes the codes of this line only. The five codes of the other line sit in the same
        // row set and must still be there after closing.
        n.btDeleteAllClick();
        EXPECT_EQ(n.lbCount->text(), QStringLiteral("    共0记录"));
        n.reject();
    }
    // Closing by reject writes the line too. With no code left, the UID drawn for it is cleared,
    // while the quantity and the batch keep their values.
    EXPECT_EQ(empty["UID"].toString(), QString());
    EXPECT_EQ(empty["SL"].toInt(), 7);
    EXPECT_EQ(empty["SCPH"].toString(), "B");
    EXPECT_EQ(codes->count(), 5);
}

TEST_P(TraceCodesTest, ApprovedDocumentsAreOnlyViewed)
{
    {
        // The code is entered while the document is still open for changes. Closing leaves the UID
        // in line, and that is how the viewing window finds the code again.
        TraceCodeEntry e(*dm, Dir::In, kind, header, line, *codes);
        e.addCode(code(1));
        e.close();
    }
    const QVariantMap before = line;
    header["SH"] = true;
    TFormInputJGBM1 w(nullptr, *dm, header, line, *codes, kind, "PurchaseWareHouseIn");
    EXPECT_EQ(w.windowTitle(), QStringLiteral("[追溯码]阅览窗口"));
    EXPECT_TRUE(w.Panel_Right->isHidden());
    EXPECT_TRUE(w.btDeleteAll->isHidden());
    EXPECT_EQ(listed(), QStringList{code(1)});
    // The button is hidden, so the handler is called directly: it has to refuse by itself and not
    // rely on the button being out of reach.
    w.btDeleteAllClick();
    // An empty result doesn't mean the code was added. In an approved document the call reports no
    // error and changes nothing, so the list below is the real check.
    EXPECT_EQ(w.entry().addCode(code(2)), QString());
    w.reject();
    EXPECT_EQ(line, before);
    EXPECT_EQ(listed(), QStringList{code(1)});
}

TEST_P(TraceCodesTest, OutgoingCodesCarryTheSendingDepartmentAndCountEveryScan)
{
    // The row set was opened for RKD and is still empty. Changing the kind now affects only the
    // rows added from here on.
    kind = "DCD";
    line["SCPH"] = "B7";
    line["RKPH"] = "R7";
    QTime at(23, 59, 59, 999);
    // Another line drew the same time-only UID on another day.
    TFormInputJGBM2 w(nullptr, *dm, header, line, *codes, kind, "F", {"235959999"});
    // An outgoing UID has no NB in front: two digits each for hours, minutes and seconds and three
    // for milliseconds make 9.
    EXPECT_EQ(w.entry().uid().size(), 9);
    for (int i = 0; i < 2; ++i) {
        w.Edit_DrugCode->setText(code(1));
        w.ScanEntered();
    }
    w.Edit_DrugCode->setText("123");
    w.ScanEntered();
    EXPECT_EQ(prompter.last().text, QStringLiteral("追溯码必须大于或等于20位，请重输！"));
    ASSERT_EQ(listed(), (QStringList{code(1), code(1)})) << "no duplicate test on the way out";
    EXPECT_EQ(codes->value(0, "BMBM").toString(), "02");
    EXPECT_EQ(codes->value(0, "ZT").toInt(), 2);
    EXPECT_EQ(codes->value(0, "SCPH").toString(), "B7");
    // The line's receipt batch R7 isn't copied to the codes, unlike its production batch B7.
    EXPECT_TRUE(codes->value(0, "RKPH").isNull());
    w.btOK->click();
    // For DCD the count goes into SL, so the 9 becomes 2, the repeated code counting twice.
    EXPECT_EQ(line["SL"].toInt(), 2);
    EXPECT_EQ(line["RKPH"].toString(), "R7") << "batches are not touched";
    codes->ApplyUpdates();
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM JG_JGDTB WHERE DJLX='DCD' AND BMBM='02' AND ZT=2").toInt(), 2);

    // A sales note counts pieces; a double click removes a code.
    QVariantMap sale{{"NB", 1}, {"UID", ""}, {"YPBM", "Y1"}};
    TFormInputJGBM2 s(nullptr, *dm, header, sale, *codes, "XSD", "F");
    s.Edit_DrugCode->setText(code(2));
    s.ScanEntered();
    s.Edit_DrugCode->setText(code(3));
    s.ScanEntered();
    // The signal is emitted directly instead of simulating the mouse. Row 0 is the first code of
    // this sale, because the two DCD codes in the same row set aren't shown.
    Q_EMIT s.DBGridEh1->view()->doubleClicked(s.DBGridEh1->model()->index(0, 0));
    EXPECT_EQ(s.entry().count(), 1);
    s.btOK->click();
    EXPECT_EQ(sale["XS"].toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "SELECT BMBM FROM JG_JGDTB WHERE DJLX='DCD'").toString(), "02");
}

TEST_P(TraceCodesTest, TheNavigatorMovesOverTheLinesCodesAndDeletesTheCurrentOne)
{
    // Both windows share the navigator of their base class, so one script runs for each. Reopening
    // the rows under another kind starts the second round with an empty list.
    for (const bool incoming : {true, false}) {
        SCOPED_TRACE(incoming ? "incoming" : "outgoing");
        kind = incoming ? "RKD" : "THD";
        openCodes();
        QVariantMap l{{"NB", 1}, {"UID", ""}, {"YPBM", "Y1"}, {"SCPH", "B1"}, {"RKPH", ""}};
        std::unique_ptr<TTraceCodeWindow> w;
        if (incoming)
            w = std::make_unique<TFormInputJGBM1>(nullptr, *dm, header, l, *codes, kind, "PurchaseWareHouseIn");
        else
            w = std::make_unique<TFormInputJGBM2>(nullptr, *dm, header, l, *codes, kind, "F");
        for (int i = 1; i <= 3; ++i)
            ASSERT_EQ(w->entry().addCode(code(i)), QString());
        // ASSERT_TRUE leaves only this lambda, not the test. It still keeps a missing button from
        // being used as a null pointer.
        const auto press = [&](const char* name) {
            auto* b = w->findChild<QPushButton*>(name);
            ASSERT_TRUE(b) << name;
            EXPECT_FALSE(b->isHidden()) << name;
            b->click();
        };
        press("nvLast");
        // Rows count from 0, so the last of three codes is row 2.
        EXPECT_EQ(w->currentRow(), 2);
        press("nvNext");
        EXPECT_EQ(w->currentRow(), 2) << "the last stays";
        press("nvPrior");
        EXPECT_EQ(w->currentRow(), 1);
        press("nvFirst");
        EXPECT_EQ(w->currentRow(), 0);
        press("nvPrior");
        EXPECT_EQ(w->currentRow(), 0) << "the first stays";
        press("nvNext");
        EXPECT_EQ(w->currentRow(), 1);
        press("nvDelete");
        // Row 1 was current, so code(2) goes and its neighbours stay.
        EXPECT_EQ(listed(), (QStringList{code(1), code(3)})) << "the current code, without a question";
        EXPECT_EQ(prompter.count(), 0);
        EXPECT_EQ(w->lbCount->text(), TraceCountText(2));
        w->reject();
        // Saved after the window has closed. The rows are stored under their own kind, so the next
        // round's query doesn't pick them up.
        codes->ApplyUpdates();
    }

    // Viewing an approved document offers no navigator.
    header["SH"] = true;
    QVariantMap l{{"NB", 1}, {"UID", "U1"}, {"YPBM", "Y1"}};
    TFormInputJGBM2 viewing(nullptr, *dm, header, l, *codes, "THD", "F");
    for (const char* name : {"nvFirst", "nvPrior", "nvNext", "nvLast", "nvDelete"}) {
        // The buttons still exist in a viewing window and are merely hidden, so they must be found
        // first and then checked.
        auto* b = viewing.findChild<QPushButton*>(name);
        ASSERT_TRUE(b) << name;
        EXPECT_TRUE(b->isHidden()) << name;
    }
}

TEST_P(TraceCodesTest, AGeneratedUidAnotherLineCarriesIsDrawnAgain)
{
    // The clock stands still, so a taken UID can't be avoided by reading the time again. The entry
    // has to count upwards itself: 090507042 is taken, which gives 090507043.
    const auto clock = [] { return QTime(9, 5, 7, 42); };
    TraceCodeEntry first(*dm, Dir::Out, "XSD", header, line, *codes, {"090507042"}, clock);
    EXPECT_EQ(first.uid(), "090507043");
    // The code is what makes 090507043 taken for the second entry, since a UID is looked up among
    // the rows as well as in the list passed in.
    first.addCode(code(1));
    first.close();
    QVariantMap next{{"NB", 4}, {"UID", ""}};
    TraceCodeEntry second(*dm, Dir::Out, "XSD", header, next, *codes, {"090507042"}, clock);
    EXPECT_EQ(second.uid(), "090507044") << "a UID the codes carry is taken too";
    second.close();
}

TEST_P(TraceCodesTest, ThePlatformAnswersOnlyWithTextAndAnEnterpriseId)
{
    testkit::FakeWebPeer peer;
    peer.route(QStringLiteral(".test"));
    const TraceBatchLookup lookup = PlatformBatchLookup();
    QString batch, made, expires;
    // Without an enterprise id the lookup fails before anything is sent, so the peer must have
    // seen no request.
    dm->Settings.Alihealth_EntId.clear();
    EXPECT_FALSE(lookup(code(1), batch, made, expires));
    EXPECT_TRUE(peer.requests().isEmpty()) << "no enterprise id, no request";

    dm->Settings.Alihealth_EntId = "ali7";
    peer.answerJson("/api/DrugTrace/GetDrugInfo",
                    R"({"code":200,"data":{"batch_no":"P1","produce_date":"2024-01-01","expiry_date":"2026-01-01"}})");
    ASSERT_TRUE(lookup(code(1), batch, made, expires));
    EXPECT_EQ(batch, "P1");
    EXPECT_EQ(expires, "2026-01-01");

    // Each reply must count as no answer. The first has HTTP status 200 but code 404 in its body,
    // so the body decides as well. Numbers in place of text are refused, not converted.
    const struct {
        const char* what;
        testkit::ScriptedReply reply;
    } failures[] = {
        {"error envelope", {200, R"({"code":404,"message":"无此码"})"}},
        {"garbage", {200, "<html>"}},
        {"numbers, not text", {200, R"({"code":200,"data":{"batch_no":5,"produce_date":1,"expiry_date":2}})"}},
        {"no data object", {200, R"({"code":200,"data":"x"})"}},
        {"server error", {500, ""}},
        {"slow", {200, R"({"code":200,"data":{"batch_no":"P9","produce_date":"","expiry_date":""}})", 1500}},
    };
    // The slow reply takes 1500, far beyond this limit of 300, so it ends as a timeout although
    // its content would be valid.
    net::Transport().timeoutMs = 300;
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        peer.answer("/api/DrugTrace/GetDrugInfo", f.reply);
        // Set to a known value each time to show that a failed lookup leaves the caller's batch
        // alone.
        batch = "kept";
        EXPECT_FALSE(lookup(code(1), batch, made, expires));
        EXPECT_EQ(batch, "kept");
    }
    // Entry goes on without an answer.
    TraceCodeEntry e(*dm, Dir::In, kind, header, line, *codes);
    // The peer still gives the slow reply here, so this scan runs into the timeout and books the
    // code all the same.
    EXPECT_EQ(e.scan(code(5), lookup), QString());
    EXPECT_EQ(e.count(), 1);
    e.close();
}

TEST_P(TraceCodesTest, TheIncomingWindowOpensThroughThePickerDoorAndWritesTheLineOnEveryClose)
{
    // EnterTraceCodes finds its window through this registration, so it has to come before the
    // first call.
    RegisterPickerWindows();
    line["SCPH"] = "B1";
    QString title;
    QStringList shown;
    // The handler is set up beforehand because EnterTraceCodes returns only after its dialog has
    // closed. Everything done in the window therefore happens inside the handler.
    testkit::onNextModal([&](QWidget* dialog) {
        auto* w = qobject_cast<TFormInputJGBM1*>(dialog);
        ASSERT_NE(w, nullptr);
        title = w->windowTitle();
        for (int i = 1; i <= 2; ++i) {
            w->Edit_DrugCode->setText(code(i));
            w->ScanEntered();
        }
        shown << w->lbCount->text();
        w->btOK->click();
    });
    EXPECT_TRUE(EnterTraceCodes(nullptr, header, line, *codes, kind, "PurchaseWareHouseIn"));
    EXPECT_EQ(title, QStringLiteral("[追溯码]输入窗口"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("    共2记录")});
    // The quantity of 9 is replaced by the two codes scanned.
    EXPECT_EQ(line["SL"].toInt(), 2) << "the count is the quantity";
    EXPECT_EQ(line["SCPH"].toString(), "B1");
    const QString uid = line["UID"].toString();
    EXPECT_TRUE(uid.startsWith("3")) << "the line's NB leads its UID";
    ASSERT_EQ(listed(), (QStringList{code(1), code(2)}));
    EXPECT_EQ(codes->value(0, "UID").toString(), uid);

    // Cancelled after a third code: false, yet the code stays booked and the line counts it.
    testkit::onNextModal([&](QWidget* dialog) {
        auto* w = qobject_cast<TFormInputJGBM1*>(dialog);
        ASSERT_NE(w, nullptr);
        w->Edit_DrugCode->setText(code(3));
        w->ScanEntered();
        w->reject();
    });
    // The result tells only how the window was closed, not whether anything changed. A caller that
    // took false for "nothing happened" would miss the third code and the new quantity.
    EXPECT_FALSE(EnterTraceCodes(nullptr, header, line, *codes, kind, "PurchaseWareHouseIn"));
    EXPECT_EQ(line["SL"].toInt(), 3);
    EXPECT_EQ(line["UID"].toString(), uid) << "the line keeps its UID";
    EXPECT_EQ(codes->count(), 3);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();

    // Removing the registration leaves the call with no window to open: it returns false and the
    // line keeps its UID and quantity.
    Pickers::Unregister("TFormInputJGBM1");
    const QVariantMap kept = line;
    EXPECT_FALSE(EnterTraceCodes(nullptr, header, line, *codes, kind, "PurchaseWareHouseIn"));
    EXPECT_EQ(line, kept) << "without the window nothing changes";
}

// Supplies the parameters for every TEST_P above, which would otherwise not be run.
INSTANTIATE_BOTH_KINDS(TraceCodesTest);
