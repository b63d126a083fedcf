/*
 * Exercises the life of a goods document against a real database: loading under rights, checking,
 * saving, approving, posting, deleting and numbering. The fixture builds documents through a
 * context taken from the data module, and the tests compare the rows read back by SQL with what
 * the document and the prompter report. Conflicts between workstations are played either by
 * changing a row behind an open document or by two threads that each own a connection. A recurring
 * rule is that a refused or failed save writes nothing and leaves the edits in memory.
 */
#include "CG_DHDForm.h"
#include "PurchaseKinds.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "docs/Balances.h"
#include "GoodsDocument.h"
#include "ThreadsBoxes.h"

#include <atomic>
#include <latch>
#include <mutex>
#include <thread>

namespace {

using purchasing::PurchaseOrderKind;
using LoadResult = GoodsDocument::LoadResult;

class GoodsDocumentTest : public testkit::DataModuleTest {
protected:
    // Operator code, machine and date are fixed because new documents and their numbers are built
    // from them. A test that expects a certain number or date depends on these values.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "0101";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
    }
    std::unique_ptr<GoodsDocument> document(DocKind kind = PurchaseOrderKind())
    {
        // Each call gives a separate document with its own edit state on the same data module, so
        // a second one shows what a fresh load reads from the database.
        return std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), std::move(kind));
    }
    // A new document with complete header and the given lines (code, quantity, price).
    std::unique_ptr<GoodsDocument> filled(const QString& id, const QList<std::tuple<QString, double, double>>& lines)
    {
        auto d = document();
        // GoogleTest's ASSERT macros work only in functions returning void, so this helper reports
        // a failure with EXPECT and carries on.
        EXPECT_EQ(d->Load(id), LoadResult::Created);
        d->setHeaderValue("DWBM", "G01");
        d->setHeaderValue("BMBM", "01");
        d->setHeaderValue("JBRBM", "0101");
        for (int i = 0; i < lines.size(); ++i) {
            // A created document already holds one empty line, so the first entry fills row 0 and
            // only the later ones append. Appending for each entry would leave an extra empty line
            // in front.
            const int r = i == 0 ? 0 : d->AppendLine();
            d->lines().setValue(r, "YPBM", std::get<0>(lines[i]));
            d->lines().setValue(r, "SL", std::get<1>(lines[i]));
            d->lines().setValue(r, "DJ", std::get<2>(lines[i]));
            // Setting a value does not by itself recalculate the line. This call tells the
            // document that the price changed, and it derives the amount JE: quantity 2 at price
            // 1.5 gives 3.
            d->LineFieldChanged(r, "DJ");
        }
        return d;
    }
    QStringList storedLines(const QString& id)
    {
        QStringList out;
        // Ordering by NB makes the result show the stored positions, so a wrong renumbering
        // appears as a different list. Each entry reads position:code:quantity:amount, for example
        // "1:A1:2:3".
        db::Query q(conn(), "select NB, YPBM, SL, JE from DHD_MX where ID=:id order by NB");
        q.bind("id", id).exec();
        while (q.next())
            out << QString("%1:%2:%3:%4")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toString())
                       .arg(q.value(2).toDouble())
                       .arg(q.value(3).toDouble());
        return out;
    }
    QString stored(const QString& sql, const QString& id)
    {
        db::Query q(conn(), sql);
        q.bind("id", id).exec();
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
};

}  // namespace

TEST_P(GoodsDocumentTest, LoadFollowsTheRights)
{
    db::exec(conn(), "insert into DHD_ZB (ID, ZDR, SH) values ('MINE', '张三', 'F'), ('THEIRS', '李四', 'F')");
    struct Case {
        const char* id;
        QStringList missing;  // rights the operator lacks
        LoadResult expected;
    };
    // The rights act separately. Lacking "See" refuses even the operator's own document, lacking
    // "SEE_ALL_DJ" refuses only another maker's, and lacking "Add" matters when the number is not
    // stored yet. An empty number is neither created nor refused.
    const Case cases[] = {
        {"MINE", {}, LoadResult::Loaded},
        {"MINE", {"See"}, LoadResult::Refused},
        {"THEIRS", {}, LoadResult::Loaded},
        {"THEIRS", {"SEE_ALL_DJ"}, LoadResult::Refused},
        {"MINE", {"SEE_ALL_DJ"}, LoadResult::Loaded},
        {"NEWONE", {}, LoadResult::Created},
        {"NEWONE", {"Add"}, LoadResult::Refused},
        {"", {}, LoadResult::Nothing},
    };
    for (const Case& c : cases) {
        QStringList asked;
        DocumentContext ctx = MakeDocumentContext(*dm, nullptr);
        // The two callbacks replace the rights of the session with the case's list. This one also
        // records every question in order, so the test can check which right is asked first.
        ctx.billRightMissing = [&](const QString& kind, const QString& action) {
            asked << kind + "." + action;
            return c.missing.contains(action);
        };
        ctx.otherRightMissing = [&](const QString& key) { return c.missing.contains(key); };
        GoodsDocument d(ctx, PurchaseOrderKind());
        const auto r = d.Load(c.id);
        SCOPED_TRACE(QString("%1 lacking %2").arg(c.id, c.missing.join(",")).toStdString());
        EXPECT_EQ(r, c.expected);
        EXPECT_EQ(d.isOpen(), r == LoadResult::Loaded || r == LoadResult::Created);
        if (r == LoadResult::Refused) {
            // A refused load must not leave the number behind, or the document would look half
            // open.
            EXPECT_TRUE(d.currentId().isEmpty());
        }
        // With an empty number no right need be asked, so the first question is checked only for
        // cases that carry one.
        if (*c.id) {
            EXPECT_EQ(asked.value(0), "DHD.See");
        }
    }

    // A new document: the operator as maker, not approved, today, one empty line with its keys.
    auto d = document();
    ASSERT_EQ(d->Load("N1"), LoadResult::Created);
    EXPECT_TRUE(d->isNew());
    EXPECT_EQ(d->headerValue("ZDR").toString(), "张三");
    EXPECT_EQ(d->headerValue("SH").toString(), "F");
    EXPECT_EQ(d->headerValue("RQ").toDate(), QDate(2024, 5, 6));
    ASSERT_EQ(d->lines().count(), 1);
    EXPECT_EQ(d->lines().value(0, "ID").toString(), "N1");
    EXPECT_EQ(d->lines().value(0, "NB").toInt(), 1);
    EXPECT_GT(d->lines().value(0, "XH").toInt(), 0);
}

TEST_P(GoodsDocumentTest, SavesTwiceAfterDeletingAndSortingAndReadsBackTheSame)
{
    auto d = filled("D1", {{"A1", 2, 1.5}, {"B2", 3, 2}, {"C3", 4, 2.5}});
    // This mode saves without a success message, which the test relies on when it expects no
    // prompts at the end. The Button mode would add one for each save.
    ASSERT_TRUE(d->Save(GoodsDocument::SaveMode::Approve, nullptr).ok);
    EXPECT_FALSE(d->isNew());
    EXPECT_EQ(storedLines("D1"), QStringList({"1:A1:2:3", "2:B2:3:6", "3:C3:4:10"}));
    // The header total is the sum of the line amounts: 3 + 6 + 10 = 19.
    EXPECT_EQ(stored("select ZJE from DHD_ZB where ID=:id", "D1").toDouble(), 19);
    // A second save proves that the document took over the stored state as its new base. With
    // stale originals, the update would no longer find its rows.
    ASSERT_TRUE(d->Save(GoodsDocument::SaveMode::Approve, nullptr).ok) << "saving again with nothing changed";

    // The middle line goes: the last one moves up to NB 2.
    ASSERT_TRUE(d->RemoveLine(1));
    // The total drops by the 6 of line B2, from 19 to 13, before anything is saved.
    EXPECT_EQ(d->headerValue("ZJE").toDouble(), 13) << "totals follow a deletion";
    ASSERT_TRUE(d->Save(GoodsDocument::SaveMode::Approve, nullptr).ok);
    EXPECT_EQ(storedLines("D1"), QStringList({"1:A1:2:3", "2:C3:4:10"}));

    // A title sort swaps the two: each takes the other's NB.
    d->lines().Sort("YPBM", Qt::DescendingOrder);
    ASSERT_TRUE(d->Save(GoodsDocument::SaveMode::Approve, nullptr).ok);
    // Positions are handed out in the current row order at the save, so C3, now first, takes NB 1
    // and A1 takes NB 2.
    EXPECT_EQ(storedLines("D1"), QStringList({"1:C3:4:10", "2:A1:2:3"}));
    ASSERT_TRUE(d->Save(GoodsDocument::SaveMode::Approve, nullptr).ok);

    // Loaded again, the document is what was saved.
    auto again = document();
    ASSERT_EQ(again->Load("D1"), LoadResult::Loaded);
    ASSERT_EQ(again->lines().count(), 2);
    EXPECT_EQ(again->lines().value(0, "YPBM").toString(), "C3");
    EXPECT_EQ(again->lines().value(1, "NB").toInt(), 2);
    EXPECT_EQ(again->headerValue("ZSL").toDouble(), 6);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
}

// The lines are keyed by their position NB: a deletion and a sort in one save move the remaining
// lines onto each other's positions, and each line keeps its identifier XH.
TEST_P(GoodsDocumentTest, LinesKeyedByPositionSaveAfterADeletionAndASort)
{
    // Four lines let the deletion and the sort overlap: D4 goes from position 4 to 1, C3 from 3 to
    // 2 and A1 from 1 to 3. Each target position was held by another stored line before the save.
    auto d = filled("R1", {{"A1", 1, 1}, {"B2", 2, 1}, {"C3", 3, 1}, {"D4", 4, 1}});
    ASSERT_TRUE(d->Save(GoodsDocument::SaveMode::Approve, nullptr).ok);
    // The identifiers are noted by medicine code, because both row index and NB change below and
    // could not be used to find the line again.
    QHash<QString, int> xh;
    for (int r = 0; r < d->lines().count(); ++r)
        xh.insert(d->lines().value(r, "YPBM").toString(), d->lines().value(r, "XH").toInt());

    ASSERT_TRUE(d->RemoveLine(1));
    d->lines().Sort("YPBM", Qt::DescendingOrder);
    ASSERT_TRUE(d->Save(GoodsDocument::SaveMode::Approve, nullptr).ok);
    EXPECT_EQ(storedLines("R1"), QStringList({"1:D4:4:4", "2:C3:3:3", "3:A1:1:1"}));
    for (const QString& code : {QString("A1"), QString("C3"), QString("D4")})
        EXPECT_EQ(db::scalar(conn(), "select XH from DHD_MX where ID='R1' and YPBM=:c", {{"c", code}}).toInt(),
                  xh.value(code))
            << code.toStdString();

    // Loaded again, a new first line pushes every line down one position.
    auto again = document();
    ASSERT_EQ(again->Load("R1"), LoadResult::Loaded);
    // The result is the row index of the new line. D4, C3 and A1 must each move to a position that
    // the next line still holds in the table, so the order of the writes matters here.
    ASSERT_EQ(again->InsertLine(0), 0);
    again->lines().setValue(0, "YPBM", "E5");
    again->lines().setValue(0, "SL", 5);
    again->lines().setValue(0, "DJ", 1);
    again->LineFieldChanged(0, "DJ");
    ASSERT_TRUE(again->Save(GoodsDocument::SaveMode::Approve, nullptr).ok);
    EXPECT_EQ(storedLines("R1"), QStringList({"1:E5:5:5", "2:D4:4:4", "3:C3:3:3", "4:A1:1:1"}));
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
}

TEST_P(GoodsDocumentTest, ChecksStopOnTheLineAndWriteNothing)
{
    struct Case {
        const char* name;
        QList<std::tuple<QString, double, double>> lines;
        QStringList header;  // columns left empty
        QString message;
        int focusRow;
        QString focusField;
    };
    // Rows count from 0, so focusRow 1 points at B2, the second line. A focusRow of -1 means that
    // no line is at fault, and the header cases name the column to fill instead. Lines with a
    // quantity but no medicine do not count as details.
    const Case cases[] = {
        {"zero quantity", {{"A1", 2, 1}, {"B2", 0, 1}, {"C3", 1, 1}}, {}, "当前行的[数量(必须大于零)]还没有填写呢！", 1, ""},
        {"only empty lines", {{"", 2, 1}, {"", 1, 1}}, {}, "还没有填写药品明细呢！", -1, ""},
        {"no supplier", {{"A1", 1, 1}}, {"DWBM"}, "请先填写[供货商]！", -1, "DWBM"},
        {"no department", {{"A1", 1, 1}}, {"BMBM"}, "请先填写[部门]！", -1, "BMBM"},
        {"no buyer", {{"A1", 1, 1}}, {"JBRBM"}, "请先填写[采购人]！", -1, "JBRBM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        auto d = filled("C1", c.lines);
        // The columns are emptied after filled() has set them all, so each case lacks exactly one
        // header value and no other check can answer first.
        for (const QString& h : c.header)
            d->setHeaderValue(h, QVariant());
        const DocResult r = d->Save(GoodsDocument::SaveMode::Button, nullptr);
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_EQ(prompter.last().text, c.message);
        EXPECT_EQ(prompter.last().caption, "提示：");
        EXPECT_EQ(r.focusRow, c.focusRow);
        EXPECT_EQ(r.focusField, c.focusField);
        // Looking for the header row proves that the checks run before anything is written. All
        // cases can therefore share the number C1.
        EXPECT_EQ(stored("select count(*) from DHD_ZB where ID=:id", "C1").toInt(), 0);
    }

    // Lines without medicine are dropped silently; the rest is renumbered.
    prompter.clear();
    // The line with neither medicine nor quantity must be dropped before the quantity check, or it
    // would stop the save as the zero quantity did above. A1 and B2 stay and become positions 1
    // and 2.
    auto d = filled("C2", {{"", 1, 1}, {"A1", 2, 1}, {"", 0, 0}, {"B2", 1, 1}});
    ASSERT_TRUE(d->Save(GoodsDocument::SaveMode::Button, nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList({"保存成功！"}));
    EXPECT_EQ(storedLines("C2"), QStringList({"1:A1:2:2", "2:B2:1:1"}));
    EXPECT_EQ(stored("select LSH from GG_LSH where YGBM='0101' and DJLX=:id", "DHD"), "<none>")
        << "a number typed by hand does not move the counter";
}

TEST_P(GoodsDocumentTest, AFailingLinesBatchWritesNothingAndKeepsTheEdits)
{
    auto d = filled("F1", {{"A1", 2, 1}, {"B2", 3, 1}});
    // The document must be stored first, so that the next save updates existing rows and has
    // original values that can go out of date.
    ASSERT_TRUE(d->Save(GoodsDocument::SaveMode::Approve, nullptr).ok);
    d->setHeaderValue("BZ", "changed note");
    d->lines().setValue(1, "SL", 9);
    d->LineFieldChanged(1, "SL");
    // Another workstation changed the second line meanwhile.
    auto other = database().connect();
    // The second line's stored note no longer equals the one this document knows. Its update then
    // finds no matching row, although the operator edited a different column.
    db::exec(*other, "update DHD_MX set BZ='theirs' where ID='F1' and YPBM='B2'");

    EXPECT_FALSE(d->Save(GoodsDocument::SaveMode::Button, nullptr).ok);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("保存失败！原因：")) << prompter.last().text.toStdString();
    // An empty string means that the header row exists with its old, empty note. The header edit
    // is undone together with the failed lines, as both belong to one transaction.
    EXPECT_EQ(stored("select BZ from DHD_ZB where ID=:id", "F1"), "") << "the header was not written either";
    EXPECT_EQ(storedLines("F1"), QStringList({"1:A1:2:2", "2:B2:3:3"}));
    // The pending edits must survive the failure: the operator can still see the note and the
    // quantity 9 that were not written.
    EXPECT_TRUE(d->HasPendingUpdates());
    EXPECT_EQ(d->headerValue("BZ").toString(), "changed note");
    EXPECT_EQ(d->lines().value(1, "SL").toDouble(), 9);
}

TEST_P(GoodsDocumentTest, ApprovedDocumentsRefuseLineChangesAndDeletionButSaveTheirNote)
{
    auto d = filled("A1", {{"A1", 2, 1}});
    // Approving an unsaved document also stores it, so no separate save is needed before the rows
    // are read back.
    ASSERT_TRUE(d->Approve(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过成功！"}));
    EXPECT_TRUE(d->approved());
    EXPECT_EQ(stored("select SH from DHD_ZB where ID=:id", "A1"), "T");
    EXPECT_EQ(stored("select SHR from DHD_ZB where ID=:id", "A1"), "张三");
    // InsertLine answers -1 and RemoveLine answers false when the document is approved. Callers
    // must check these results, since no exception is raised.
    EXPECT_EQ(d->InsertLine(0), -1);
    EXPECT_FALSE(d->RemoveLine(0));
    EXPECT_EQ(d->lines().count(), 1);

    // The refreshed header matches the stored row: the note still saves.
    d->setHeaderValue("BZ", "after approval");
    // Approval changed SH and SHR in the table. The document has to take those values over, or
    // this header update would compare against outdated ones and fail.
    ASSERT_TRUE(d->Save(GoodsDocument::SaveMode::Approve, nullptr).ok);
    EXPECT_EQ(stored("select BZ from DHD_ZB where ID=:id", "A1"), "after approval");

    prompter.clear();
    EXPECT_FALSE(d->Delete(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList({"该单已审核通过，不能删除！"}));
    EXPECT_EQ(stored("select count(*) from DHD_MX where ID=:id", "A1").toInt(), 1);

    // Notices only while the data module shows them; a pending note is written with the change.
    prompter.clear();
    dm->ShowPostMessages = false;
    d->setHeaderValue("BZ", "before unapproval");
    // The note set just before is still unsaved here. It goes to the database with the change of
    // state, which leaves nothing pending afterwards.
    ASSERT_TRUE(d->Unapprove(nullptr).ok);
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(stored("select SH from DHD_ZB where ID=:id", "A1"), "F");
    EXPECT_EQ(stored("select BZ from DHD_ZB where ID=:id", "A1"), "before unapproval");
    EXPECT_FALSE(d->HasPendingUpdates());

    // A deletion takes every row of the document.
    ASSERT_TRUE(d->Delete(nullptr).ok);
    EXPECT_EQ(stored("select count(*) from DHD_ZB where ID=:id", "A1").toInt(), 0);
    EXPECT_EQ(stored("select count(*) from DHD_MX where ID=:id", "A1").toInt(), 0);
    EXPECT_FALSE(d->isOpen());
}

TEST_P(GoodsDocumentTest, APostingFailureRollsTheClaimBack)
{
    DocKind kind = PurchaseOrderKind();
    // The posting step runs inside the approval, and its exception text is appended to the failure
    // message. Throwing here makes the approval fail after the checks have passed and the document
    // has been claimed.
    kind.posting = [](GoodsDocument&, bool) { throw PostingError("余额不足"); };
    auto d = std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), kind);
    ASSERT_EQ(d->Load("P1"), LoadResult::Created);
    d->setHeaderValue("DWBM", "G01");
    d->setHeaderValue("BMBM", "01");
    d->setHeaderValue("JBRBM", "0101");
    d->lines().setValue(0, "YPBM", "A1");
    d->lines().setValue(0, "SL", 1);
    EXPECT_FALSE(d->Approve(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过失败！原因：余额不足"}));
    // The row exists with SH 'F': the document itself was stored, and only the claim was undone.
    // Memory and table must agree on this, or the operator could not try again.
    EXPECT_EQ(stored("select SH from DHD_ZB where ID=:id", "P1"), "F");
    EXPECT_FALSE(d->approved());
}

TEST_P(GoodsDocumentTest, ANewLineKeyNeverRepeatsOneOfTheDocument)
{
    auto d = filled("K1", {{"A1", 1, 1}, {"B2", 1, 1}});
    // The key the next line would take (time + count) already sits on a line.
    const int taken = Numbering::NewIntegerKey(3);
    // Planting the expected key on the first line forces a collision. AppendLine has to look at
    // the keys in use and choose another one.
    d->lines().setValue(0, "XH", taken);
    const int r = d->AppendLine();
    QSet<int> keys;
    for (int i = 0; i < d->lines().count(); ++i)
        keys.insert(d->lines().value(i, "XH").toInt());
    // A set drops duplicates, so three lines give three entries only if each key is unique.
    EXPECT_EQ(keys.size(), 3) << "taken " << taken << " new " << d->lines().value(r, "XH").toInt();
    EXPECT_EQ(d->lines().value(r, "NB").toInt(), 3);
}

// Two workstations approve (and then unapprove) the same document at once: one claim wins and
// posts, the other posts nothing and hears that the state changed.
TEST_P(GoodsDocumentTest, TwoWorkstationsApproveOnce)
{
    {
        // The inner block ends this document's life before the threads start, so the two of them
        // are the only ones working on T1.
        auto d = filled("T1", {{"A1", 1, 1}});
        ASSERT_TRUE(d->Save(GoodsDocument::SaveMode::Approve, nullptr).ok);
    }
    // The second round starts from the state left by the first: T1 is approved by then, so both
    // threads try to take the approval back.
    for (const bool approve : {true, false}) {
        SCOPED_TRACE(approve ? "approve" : "unapprove");
        std::atomic<int> postings{0}, succeeded{0}, lost{0};
        std::latch ready(2);
        auto work = [&] {
            // Each thread opens its own connection, since a Qt database connection may be used
            // only from the thread that created it. The context is filled by hand to keep the
            // threads away from the shared data module.
            auto c = database().connect();
            DocumentContext ctx{*c, "张三", "0101", "", "01", QDate(2024, 5, 6), {}, {}, {}, {}, {}};
            // The notice of a lost claim is answered here instead of by a message box. That keeps
            // the prompter out of the worker threads, and the count of zero at the end confirms
            // it.
            ctx.stateChanged = [](QWidget*, const QVariantMap&, const QString&) { return true; };
            ctx.showPostMessages = [] { return false; };
            DocKind kind = PurchaseOrderKind();
            kind.posting = [&](GoodsDocument&, bool) {
                ++postings;
                // The pause keeps the winner inside its posting for 100 ms, so the other thread's
                // attempt falls into that time.
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            };
            GoodsDocument d(ctx, kind);
            d.Load("T1");
            // Both threads wait here with the document loaded, so both believe it is in the old
            // state. Without the latch, the second could load after the first had finished and no
            // race would take place.
            ready.arrive_and_wait();
            const DocResult r = approve ? d.Approve(nullptr) : d.Unapprove(nullptr);
            if (r.ok)
                ++succeeded;
            if (r.stateChanged)
                ++lost;
        };
        std::thread a(work), b(work);
        a.join();
        b.join();
        // The loser must be stopped before the posting step and not merely rolled back after it,
        // which is why postings are counted apart from successes.
        EXPECT_EQ(postings.load(), 1);
        EXPECT_EQ(succeeded.load(), 1);
        EXPECT_EQ(lost.load(), 1);
        EXPECT_EQ(stored("select SH from DHD_ZB where ID=:id", "T1"), approve ? "T" : "F");
    }
    EXPECT_EQ(prompter.count(), 0);
}

TEST_P(GoodsDocumentTest, ADeletionLosesToAnApprovalOfAnotherWorkstation)
{
    auto d = filled("R1", {{"A1", 1, 1}});
    ASSERT_TRUE(d->Save(GoodsDocument::SaveMode::Approve, nullptr).ok);
    // The open document still holds SH 'F' in memory, so the refusal has to come from comparing
    // with the table at the moment of deletion.
    db::exec(conn(), "update DHD_ZB set SH='T' where ID='R1'");
    EXPECT_FALSE(d->Delete(nullptr).ok);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, "当前单据的审核状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！");
    EXPECT_EQ(stored("select count(*) from DHD_MX where ID=:id", "R1").toInt(), 1) << "the lines stay too";
}

// A copy's mark claims its source in the save: a source not copied yet (YY 'F' or null) is marked
// with the copy; one copied already, or gone, stops the whole save with the message of a lost
// claim, nothing written, the edits and the mark kept for a later save.
TEST_P(GoodsDocumentTest, ACopyMarkClaimsItsSourceOrTheSaveWritesNothing)
{
    struct Case {
        const char* yy;  // the source's YY; "" for null
        bool exists;
        bool saved;
    };
    // The columns are the source's mark, whether the source exists, and whether the save should go
    // through. In the last case the mark is not used, because no row is inserted.
    const Case cases[] = {{"F", true, true}, {"", true, true}, {"T", true, false}, {"F", false, false}};
    int n = 0;
    for (const Case& c : cases) {
        // The number is raised once, in the first declaration, so source and document match: Y1
        // with N1, then Y2 with N2.
        const QString source = QString("Y%1").arg(++n), id = QString("N%1").arg(n);
        SCOPED_TRACE(QString("YY '%1'%2").arg(c.yy, c.exists ? "" : ", gone").toStdString());
        if (c.exists) {
            db::exec(conn(), "insert into YSD_ZB (ID, SH) values (:id, 'T')", {{"id", source}});
            if (*c.yy)
                db::exec(conn(), "update YSD_ZB set YY=:yy where ID=:id", {{"id", source}, {"yy", QString(c.yy)}});
            else
                db::exec(conn(), "update YSD_ZB set YY=null where ID=:id", {{"id", source}});
        }
        auto d = filled(id, {{"A1", 2, 1}});
        d->addCopyMark({RefSource::YSD, source});
        prompter.clear();
        const DocResult r = d->Save(GoodsDocument::SaveMode::Button, nullptr);
        EXPECT_EQ(r.ok, c.saved);
        EXPECT_FALSE(r.stateChanged) << "the document itself did not change: nothing to reload";
        // A source already marked stays 'T', a free one becomes 'T', and a missing one is not
        // created.
        EXPECT_EQ(stored("select YY from YSD_ZB where ID=:id", source), c.exists ? "T" : "<none>");
        EXPECT_EQ(stored("select count(*) from DHD_ZB where ID=:id", id).toInt(), c.saved ? 1 : 0);
        EXPECT_EQ(stored("select count(*) from DHD_MX where ID=:id", id).toInt(), c.saved ? 1 : 0);
        if (c.saved) {
            EXPECT_EQ(prompter.texts(), QStringList({"保存成功！"}));
            EXPECT_FALSE(d->HasPendingUpdates());
            continue;
        }
        EXPECT_EQ(prompter.texts(), QStringList({"保存失败！原因：单据已被其他用户修改或删除。"}));
        EXPECT_EQ(d->copyMarks().size(), 1);
        // A failed first save leaves the document new. The retry below must therefore insert its
        // rows, not update rows that were never stored.
        EXPECT_TRUE(d->isNew());
        EXPECT_EQ(d->lines().value(0, "YPBM").toString(), "A1");
        if (c.exists) {
            // Offered again (the other copy deleted): the kept edits and mark save.
            db::exec(conn(), "update YSD_ZB set YY='F' where ID=:id", {{"id", source}});
            // The retry uses the same object with the mark it kept, so nothing has to be copied
            // again and the source is claimed this time.
            EXPECT_TRUE(d->Save(GoodsDocument::SaveMode::Print, nullptr).ok);
            EXPECT_EQ(storedLines(id), QStringList({"1:A1:2:2"}));
            EXPECT_EQ(stored("select YY from YSD_ZB where ID=:id", source), "T");
        }
    }
}

// Side rows that belong to single lines go with their line: removed by hand, or dropped by the
// save's check for having no medicine; rows of other lines and lines of other documents stay.
TEST_P(GoodsDocumentTest, ALinesSideRowsGoWithTheLine)
{
    db::exec(conn(), "insert into YSD_TP (ID, SN, PIC0) values ('OTHER', 1, :p)", {{"p", QByteArray("other")}});
    auto d = document(purchasing::AcceptanceKind());
    ASSERT_EQ(d->Load("A1"), LoadResult::Created);
    d->setHeaderValue("DWBM", "G01");
    d->setHeaderValue("BMBM", "01");
    d->setHeaderValue("JBRBM", "0101");
    RowSet& lines = d->lines();
    RowSet& pictures = d->side(0);
    // The first two lines share a medicine on purpose. Matching pictures by code would remove
    // both, so they have to be matched by the line's identifier.
    const char* const codes[] = {"A1", "A1", "B2", ""};
    for (int i = 0; i < 4; ++i) {
        const int r = i == 0 ? 0 : d->AppendLine();
        if (*codes[i])
            lines.setValue(r, "YPBM", QString::fromLatin1(codes[i]));
        lines.setValue(r, "SL", 1);
        lines.setValue(r, "HGSL", 1);
        const int p = pictures.Append();
        pictures.setValue(p, "ID", "A1");
        // SN holds the XH of the line. This is the link by which a picture follows its line, and
        // unlike NB it does not change when lines are renumbered.
        pictures.setValue(p, "SN", lines.value(r, "XH"));
        pictures.setValue(p, "PIC0", QByteArray("page") + QByteArray::number(i));
    }
    ASSERT_TRUE(d->RemoveLine(1));
    // The picture of the second line, page1, goes at once. Page3 is still here, because its line
    // without medicine is dropped only by the save.
    EXPECT_EQ(pictures.count(), 3);
    ASSERT_TRUE(d->Save(GoodsDocument::SaveMode::Print, nullptr).ok) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(lines.count(), 2) << "the line without medicine dropped";
    QStringList kept;
    // The left join keeps pictures whose line is gone, with an empty code after the colon. A
    // forgotten row would thus appear in the list instead of vanishing from the result.
    db::Query q(conn(), "select P.PIC0, M.YPBM from YSD_TP P left join YSD_MX M on M.ID=P.ID and M.XH=P.SN "
                        "where P.ID=:id order by P.PIC0");
    q.bind("id", "A1").exec();
    while (q.next())
        kept << QString::fromUtf8(q.value(0).toByteArray()) + ":" + q.value(1).toString();
    EXPECT_EQ(kept, QStringList({"page0:A1", "page2:B2"}));
    EXPECT_EQ(stored("select count(*) from YSD_TP where ID=:id", "OTHER").toInt(), 1);
}

// Two workstations copy one acceptance into a document each and save at the same moment: one
// save commits and marks the source, the other writes nothing.
TEST_P(GoodsDocumentTest, TwoWorkstationsCopyingOneSourceSaveOnce)
{
    db::exec(conn(), "insert into YSD_ZB (ID, SH, YY) values ('Y1', 'T', 'F')");
    // Messages raised in the worker threads are collected here, so the loser's text can be checked
    // after both have ended.
    testkit::ThreadsBoxes boxes;
    std::atomic<int> saved{0};
    std::latch ready(2);
    auto work = [&](const QString& id) {
        auto c = database().connect();
        DocumentContext ctx{*c, "张三", "0101", "", "01", QDate(2024, 5, 6), {}, {}, {}, {}, {}};
        GoodsDocument d(ctx, PurchaseOrderKind());
        d.Load(id);
        d.setHeaderValue("DWBM", "G01");
        d.setHeaderValue("BMBM", "01");
        d.setHeaderValue("JBRBM", "0101");
        d.lines().setValue(0, "YPBM", "A1");
        d.lines().setValue(0, "SL", 1);
        // Both documents carry different numbers, so their own rows never clash. The source Y1 is
        // the only thing the two saves compete for.
        d.addCopyMark({RefSource::YSD, "Y1"});
        ready.arrive_and_wait();
        if (d.Save(GoodsDocument::SaveMode::Print, nullptr).ok)
            ++saved;
    };
    std::thread a(work, QString("W1")), b(work, QString("W2"));
    a.join();
    b.join();
    EXPECT_EQ(saved.load(), 1);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from DHD_ZB where ID in ('W1', 'W2')").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from DHD_MX where ID in ('W1', 'W2')").toInt(), 1);
    EXPECT_EQ(stored("select YY from YSD_ZB where ID=:id", "Y1"), "T");
    // The list holds the loser's message alone, since a successful save in Print mode reports
    // nothing.
    EXPECT_EQ(boxes.texts, QStringList({"保存失败！原因：单据已被其他用户修改或删除。"}));
}

// GoogleTest combines tests and parameters when it starts up, so the TEST_P bodies that follow
// this line are run for both kinds too.
INSTANTIATE_BOTH_KINDS(GoodsDocumentTest);

// A save that changes only lines, made while another workstation approved the document: the
// approved document keeps the lines it was posted from, and the edits stay for a reload.
TEST_P(GoodsDocumentTest, ASaveLosesToAnApprovalOfAnotherWorkstation)
{
    auto d = filled("S1", {{"A1", 2, 1}});
    ASSERT_TRUE(d->Save(GoodsDocument::SaveMode::Approve, nullptr).ok);
    d->lines().setValue(0, "SL", 5);
    d->LineFieldChanged(0, "SL");
    auto other = database().connect();
    // The approval is written through a second connection, after this document was saved and
    // edited. Its memory still says 'F', and the save has to find out from the table.
    db::exec(*other, "update DHD_ZB set SH='T' where ID='S1'");
    prompter.clear();
    const DocResult r = d->Save(GoodsDocument::SaveMode::Button, nullptr);
    EXPECT_FALSE(r.ok);
    // Here the document's own state changed, so the caller is told to reload. A lost claim on a
    // copy's source leaves this flag false.
    EXPECT_TRUE(r.stateChanged);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, "当前单据的审核状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！");
    EXPECT_EQ(storedLines("S1"), QStringList({"1:A1:2:2"})) << "the stored lines stay as approved";
    EXPECT_TRUE(d->HasPendingUpdates());
}

// A new document is only offered its number: closed unsaved it uses up none, and its first save
// draws it. Two workstations of one operator offered the same number never store it twice: the
// second save draws the next, and its header and lines take that one.
TEST_P(GoodsDocumentTest, TheNumberIsDrawnAtTheFirstSave)
{
    // With date 240506, operator 0101 and machine 01 the head is 240506010101. The first number is
    // then 2405060101010001.
    const QString head = "240506" + dm->OperatorCode.right(4) + dm->MachineCode;
    auto counter = [&] {
        return stored("select LSH from GG_LSH where YGBM='0101' and DJLX=:id", "DHD");
    };
    auto fill = [](GoodsDocument& d) {
        d.setHeaderValue("DWBM", "G01");
        d.setHeaderValue("BMBM", "01");
        d.setHeaderValue("JBRBM", "0101");
        d.lines().setValue(0, "YPBM", "A1");
        d.lines().setValue(0, "SL", 2);
        d.lines().setValue(0, "DJ", 3);
        d.LineFieldChanged(0, "DJ");
    };
    for (int i = 0; i < 3; ++i) {
        auto d = document();
        ASSERT_EQ(d->New(), LoadResult::Created);
        // Every pass is offered 0001 again, which shows that an offer only looks at the counter
        // and does not move it.
        EXPECT_EQ(d->currentId(), head + "0001");
        EXPECT_TRUE(d->numberOffered());
        d->Close();
    }
    EXPECT_EQ(counter(), "<none>") << "windows closed unsaved draw nothing";

    // Workstation A (this connection) and B (another) are both offered 0001.
    auto other = database().connect();
    DocumentContext theirs{*other, "张三", "0101", "", "01", QDate(2024, 5, 6), {}, {}, {}, {}, {}};
    GoodsDocument b(theirs, PurchaseOrderKind());
    auto a = document();
    ASSERT_EQ(a->New(), LoadResult::Created);
    ASSERT_EQ(b.New(), LoadResult::Created);
    ASSERT_EQ(b.currentId(), a->currentId());
    fill(*a);
    fill(b);
    QStringList told;
    // The callback receives the offered and the drawn number, even when both are equal. It lets
    // the test count how often a number is really drawn.
    a->numberDrawn = [&](const QString& offered, const QString& drawn) { told << offered + ">" + drawn; };

    // A save its checks refuse draws the number all the same, and keeps it for the next one.
    a->setHeaderValue("DWBM", QVariant());
    // The number is drawn before the checks run. From here on A owns 0001 although no row of it is
    // stored yet, and the counter stands at 1.
    EXPECT_FALSE(a->Save(GoodsDocument::SaveMode::Button, nullptr).ok);
    EXPECT_EQ(told, QStringList{head + "0001>" + head + "0001"});
    EXPECT_FALSE(a->numberOffered());
    EXPECT_EQ(counter(), "1");

    ASSERT_TRUE(b.Save(GoodsDocument::SaveMode::Button, nullptr).ok);
    EXPECT_EQ(b.currentId(), head + "0002") << "0001 was A's once its save began";
    a->setHeaderValue("DWBM", "G01");
    ASSERT_TRUE(a->Save(GoodsDocument::SaveMode::Button, nullptr).ok);
    EXPECT_EQ(a->currentId(), head + "0001");
    // The second save of A must not draw again. Otherwise each corrected mistake would use up a
    // number and 0001 would stay empty.
    EXPECT_EQ(told.size(), 1) << "drawn once";
    EXPECT_EQ(storedLines(head + "0001"), QStringList{"1:A1:2:6"});
    EXPECT_EQ(storedLines(head + "0002"), QStringList{"1:A1:2:6"});
    EXPECT_EQ(counter(), "2");

    // Both offered 0003 again: B saves first, so A's save takes 0004 for every row it writes.
    ASSERT_EQ(a->New(), LoadResult::Created);
    ASSERT_EQ(b.New(), LoadResult::Created);
    ASSERT_EQ(a->currentId(), head + "0003");
    ASSERT_EQ(b.currentId(), head + "0003");
    fill(*a);
    fill(b);
    told.clear();
    ASSERT_TRUE(b.Save(GoodsDocument::SaveMode::Button, nullptr).ok);
    ASSERT_TRUE(a->Save(GoodsDocument::SaveMode::Button, nullptr).ok);
    EXPECT_EQ(told, QStringList{head + "0003>" + head + "0004"});
    EXPECT_EQ(a->currentId(), head + "0004");
    // The new number has to reach the header's ID field and the ID of every line, not just
    // currentId(). Lines left at 0003 would mix with those of the document B has just stored.
    EXPECT_EQ(a->headerValue("ID").toString(), head + "0004");
    EXPECT_EQ(storedLines(head + "0003"), QStringList{"1:A1:2:6"});
    EXPECT_EQ(storedLines(head + "0004"), QStringList{"1:A1:2:6"});
    EXPECT_EQ(stored("select count(*) from DHD_ZB where ID like :id", head + "%"), "4");
    EXPECT_EQ(counter(), "4");

    // A number typed by hand is no offer: it is kept as typed.
    auto typed = document();
    ASSERT_EQ(typed->Load(head + "0009"), LoadResult::Created);
    EXPECT_FALSE(typed->numberOffered());
    fill(*typed);
    ASSERT_TRUE(typed->Save(GoodsDocument::SaveMode::Button, nullptr).ok);
    EXPECT_EQ(typed->currentId(), head + "0009");
    // A typed number that follows the operator's own scheme moves the counter up, here from 4 to
    // 9, so that 0009 is not offered later. The number C2 in the earlier test does not fit the
    // scheme and left the counter alone.
    EXPECT_EQ(counter(), "9");
}
