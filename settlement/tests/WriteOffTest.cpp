/*
 * Checks write-offs that settle open items of one partner against each other on two sides, from
 * the listing of the items to the posting against their sources. The fixture seeds the sources,
 * opening lines and partner balances; its helpers list a side, build a write-off from the listed
 * items and read the stored amounts back as short strings. The tests then follow the life of a
 * write-off: listing, allocation of amounts, approval and unapproval, and finally approvals racing
 * on separate connections. Amounts asserted late in a test can depend on what its earlier steps
 * left settled.
 */
#include "MoneySettlement.h"
#include "WriteOff.h"

#include "DataModuleTest.h"
#include "db/Db.h"

#include <atomic>
#include <cmath>
#include <limits>
#include <latch>
#include <thread>

using namespace settlement;

namespace {

// Builds the context straight from the connection given, without dm or the prompter, so that a
// worker thread can load and approve on its own connection apart from the fixture's objects. Both
// callbacks return false and touch no window.
DocumentContext quiet(db::Connection& c)
{
    DocumentContext ctx{c, "李四", "E1", "", "02", QDate(2024, 5, 6), {}, {}, {}, {}, {}};
    ctx.stateChanged = [](QWidget*, const QVariantMap&, const QString&) { return false; };
    ctx.showPostMessages = [] { return false; };
    return ctx;
}

// Partner P1 of department D1 with an open item of every source of the four families, a few that
// are not listed (another department, unapproved, nothing open, not an advance), opening lines of
// each kind dated in 2023, and one receivable of 2023.
class WriteOffTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
        // The four balances are set by hand and are not the sums of the seeded items: the D1
        // receivables listed add up to 470 while YINSYE starts at 1000. The tests therefore check
        // how far a balance moves, not that it agrees with the items.
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX, LLBM, LLR, YINSYE, YUSYE, YINFYE, YUFYE, WLYE) values "
                         "('P1', '往来甲', 'WLJ', 2, 'D1', 'E1', 1000, 500, 800, 300, 0)");
        // One row to insert. A null bj means that the table gets no BJ column at all, which is
        // different from a stored 'F'.
        struct Source {
            const char* table;
            const char* id;
            double yjs, wjs;
            const char* rq;
            const char* sh;
            const char* dept;
            const char* bj;
        };
        // The rows kept out of D1's lists are SKD2 (BJ is 'F'), XSD3 (D2), XSD5 (SH is 'F') and
        // XSD6 (WJS is 0). XSD0 of 2023 and XSD4 of June 2024 lie on either side of the usual
        // period and show where the listing starts and that it does not stop at the write-off's
        // date.
        const Source sources[] = {
            {"XDD_ZB", "XDD1", 100, 100, "2024-02-01", "T", "D1", nullptr},
            {"SKD_ZB", "SKD1", 70, 50, "2024-02-02", "T", "D1", "T"},
            {"SKD_ZB", "SKD2", 50, 50, "2024-02-03", "T", "D1", "F"},
            {"DHD_ZB", "DHD1", 30, 30, "2024-02-01", "T", "D1", nullptr},
            {"FKD_ZB", "FKD1", 20, 20, "2024-02-02", "T", "D1", "T"},
            {"XSD_ZB", "XSD0", 25, 25, "2023-06-01", "T", "D1", nullptr},
            {"XSD_ZB", "XSD1", 150, 150, "2024-03-01", "T", "D1", nullptr},
            {"XSD_ZB", "XSD2", -100, -100, "2024-03-02", "T", "D1", nullptr},
            {"XSD_ZB", "XSD3", 30, 30, "2024-03-03", "T", "D2", nullptr},
            {"XSD_ZB", "XSD4", 10, 10, "2024-06-01", "T", "D1", nullptr},
            {"XSD_ZB", "XSD5", 40, 40, "2024-03-04", "F", "D1", nullptr},
            {"XSD_ZB", "XSD6", 40, 0, "2024-03-05", "T", "D1", nullptr},
            {"THD_ZB", "THD1", 50, 50, "2024-04-01", "T", "D1", nullptr},
            {"SRD_ZB", "SRD1", 320, 300, "2024-04-01", "T", "D1", nullptr},
            {"RKD_ZB", "RKD1", 300, 300, "2024-04-01", "T", "D1", nullptr},
            {"XTD_ZB", "XTD1", -50, -50, "2024-04-01", "T", "D1", nullptr},
            {"ZCD_ZB", "ZCD1", 95, 90, "2024-04-01", "T", "D1", nullptr},
        };
        for (const Source& s : sources) {
            const QString table = s.table;
            // These four tables hold the document's amount in ZJE, the others in YJS; the insert
            // below picks the column by this flag.
            const bool fromTotal = table == "SKD_ZB" || table == "FKD_ZB" || table == "SRD_ZB" || table == "ZCD_ZB";
            // EJS is derived so that EJS + WJS equals the total: SKD1 with 70 and 50 open gets 20
            // already settled, ZCD1 with 95 and 90 gets 5. The approval test counts on these
            // starting amounts.
            QList<QPair<QString, QVariant>> p{{"id", s.id},        {"rq", QString(s.rq) + " 00:00:00"}, {"sh", s.sh},
                                              {"bm", s.dept},      {"y", s.yjs},                        {"e", s.yjs - s.wjs},
                                              {"w", s.wjs},        {"zy", QString(s.id) + "摘要"}};
            if (s.bj)
                p.append(QPair<QString, QVariant>{"bj", s.bj});
            // The BJ column and its placeholder are added under the same condition as the
            // parameter above; the three must stay in step or the statement and its bindings no
            // longer match.
            db::exec(conn(),
                     "insert into " + table + " (ID, RQ, DWBM, BMBM, SH, " + (fromTotal ? "ZJE" : "YJS") + ", EJS, WJS, ZY" +
                         (s.bj ? ", BJ" : "") + ") values (:id, :rq, 'P1', :bm, :sh, :y, :e, :w, :zy" + (s.bj ? ", :bj" : "") + ")",
                     p);
        }
        opening("QC1", "预收账款", 40);
        opening("QC2", "预付账款", 10);
        opening("QC3", "应收账款", 35);
        opening("QC4", "应付账款", 45);
    }
    // Stores an approved opening document with a single line that is wholly open. state() finds
    // the line by document ID alone, so a second line under the same ID would make its answer
    // ambiguous.
    void opening(const char* id, const char* kind, double open)
    {
        db::exec(conn(), "insert into QCWLD_ZB (ID, RQ, SH) values (:id, '2023-12-31 00:00:00', 'T')", {{"id", id}});
        db::exec(conn(), "insert into QCWLD_MX (ID, XH, NB, DJLX, DJID, DJRQ, DWBM, KXLX, YJS, EJS, WJS, BMBM, ZY) values "
                         "(:id, 7, 1, '期初往来余额单', :id, '2023-12-31 00:00:00', 'P1', :kx, :y, 0, :y, 'D1', '老账')",
                 {{"id", id}, {"kx", kind}, {"y", open}});
    }
    // Gives each item as kind:id:YJS:WJS, in list order, so a comparison checks the order too.
    // side counts from 1, and an empty dept lists all departments.
    QStringList listed(int type, int side, const QString& dept = "D1")
    {
        QStringList out;
        for (const OpenItem& i : ListWriteOffSide(conn(), WriteOffTypes()[type], side, "P1", dept, QDate(2024, 5, 6)))
            out << QString("%1:%2:%3:%4").arg(i.kind, i.id).arg(i.YJS).arg(i.WJS);
        return out;
    }
    // The source's EJS/WJS as stored (an opening line by its document).
    QString state(const QString& id)
    {
        // The table follows from the ID: "XSD1" reads XSD_ZB, "QC2" reads QCWLD_MX. New seed IDs
        // must keep to this, with the first three letters naming the table.
        const QString table = id.startsWith("QC") ? "QCWLD_MX" : id.left(3) + "_ZB";
        db::Query q(conn(), "select EJS, WJS from " + table + " where ID=:id");
        q.bind("id", id).exec();
        return q.next() ? QString("%1/%2").arg(q.value(0).toDouble()).arg(q.value(1).toDouble()) : "gone";
    }
    // Joins the balances in the order YINSYE/YUSYE/YINFYE/YUFYE. By the cases below, receivables
    // move the first, advances received the second, payables the third and advances paid the
    // fourth.
    QString balances()
    {
        db::Query q(conn(), "select YINSYE, YUSYE, YINFYE, YUFYE from BM_WLDW where BM='P1'");
        q.exec();
        q.next();
        QStringList out;
        for (int i = 0; i < 4; ++i)
            out << QString::number(q.value(i).toDouble());
        return out.join('/');
    }
    struct Taken {
        const char* id;
        double amount;  // NaN: left empty
    };
    // A new write-off of P1 with the listed items of each side that the lists name, and their amounts.
    std::unique_ptr<GoodsDocument> writeOff(const QString& id, int type, const QList<Taken>& side1, const QList<Taken>& side2,
                                            db::Connection* c = nullptr)
    {
        // The ID must be new, as Load is expected to create the document. Nothing is stored here:
        // the caller saves or approves the result.
        auto d = std::make_unique<GoodsDocument>(c ? quiet(*c) : MakeDocumentContext(*dm, nullptr), WriteOffKind());
        EXPECT_EQ(d->Load(id), GoodsDocument::LoadResult::Created);
        d->setHeaderValue("DWBM", "P1");
        d->setHeaderValue("DWMC", "往来甲");
        d->setHeaderValue("BMBM", "D1");
        d->setHeaderValue("JBRBM", "E1");
        d->setHeaderValue("LX", QString::number(type));
        // Side 1 is the document's own lines and side 2 is side(0), so the index s here is one
        // less than the side number that the listing and filling functions take.
        RowSet* sides[2] = {&d->lines(), &d->side(0)};
        const QList<Taken>* taken[2] = {&side1, &side2};
        // The items are chosen in the order of the Taken list, not of the listing, so that row r
        // of the side belongs to entry r when the amounts are set. Every ID named must be listed
        // for that type and side: a missing one would shift the later rows and put amounts on the
        // wrong items.
        for (int s = 0; s < 2; ++s) {
            QList<OpenItem> chosen;
            const QList<OpenItem> all = ListWriteOffSide(c ? *c : conn(), WriteOffTypes()[type], s + 1, "P1", "D1", QDate(2024, 5, 6));
            for (const Taken& t : *taken[s])
                for (const OpenItem& i : all)
                    if (i.id == t.id)
                        chosen << i;
            FillWriteOffSide(*sides[s], id, s + 1, chosen);
            for (int r = 0; r < taken[s]->size(); ++r)
                if (!std::isnan((*taken[s])[r].amount))
                    sides[s]->setValue(r, "XJS", (*taken[s])[r].amount);
        }
        return d;
    }
    // Reads the document anew from the database, so that what follows works on what was stored and
    // not on the object that was approved.
    std::unique_ptr<GoodsDocument> stored(const QString& id)
    {
        auto d = std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), WriteOffKind());
        d->Load(id);
        return d;
    }
};

// Not a number rather than 0, because 0 is an amount that could be entered. It has to be tested
// with std::isnan, since NaN compares unequal even to itself.
constexpr double kEmpty = std::numeric_limits<double>::quiet_NaN();

}  // namespace

// What each side lists by type: the family's sources in order (opening lines last), not zero or
// below zero, the department's only, from 1899 without an approved opening of the year, one dated
// after the write-off too.
TEST_P(WriteOffTest, EachSideListsItsFamily)
{
    const QStringList advancesReceived{"XDD:XDD1:100:100", "SKD:SKD1:70:50", "QCWLD:QC1:40:40"};
    const QStringList advancesPaid{"DHD:DHD1:30:30", "FKD:FKD1:20:20", "QCWLD:QC2:10:10"};
    const QStringList receivables{"XSD:XSD0:25:25", "XSD:XSD1:150:150", "XSD:XSD2:-100:-100", "XSD:XSD4:10:10",
                                  "THD:THD1:50:50",  "SRD:SRD1:320:300",  "QCWLD:QC3:35:35"};
    const QStringList payables{"RKD:RKD1:300:300", "XTD:XTD1:-50:-50", "ZCD:ZCD1:95:90", "QCWLD:QC4:45:45"};
    // Types 0 to 2 set two different families against each other. Types 3 and 4 stay within one
    // family, and their side 2 offers only the items below zero, although side 1 still lists those
    // as well.
    const struct {
        int type, side;
        QStringList expected;
    } cases[] = {
        {0, 1, advancesReceived}, {0, 2, receivables}, {1, 1, advancesPaid},
        {1, 2, payables},         {2, 1, receivables}, {2, 2, payables},
        {3, 1, receivables},      {3, 2, {"XSD:XSD2:-100:-100"}},
        {4, 1, payables},         {4, 2, {"XTD:XTD1:-50:-50"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("type %1 side %2").arg(c.type).arg(c.side).toStdString());
        EXPECT_EQ(listed(c.type, c.side), c.expected);
    }
    // Every department: the other department's delivery joins.
    EXPECT_EQ(listed(0, 2, QString()), QStringList({"XSD:XSD0:25:25", "XSD:XSD1:150:150", "XSD:XSD2:-100:-100", "XSD:XSD3:30:30",
                                                    "XSD:XSD4:10:10", "THD:THD1:50:50", "SRD:SRD1:320:300", "QCWLD:QC3:35:35"}));
    // An approved opening dated in the write-off's year: only from its 1 January.
    db::exec(conn(), "insert into QCWLD_ZB (ID, RQ, SH) values ('QY', '2024-01-10 00:00:00', 'T')");
    // XSD0 and the opening line QC3, both dated 2023, drop out. QY itself has no lines and so adds
    // nothing.
    EXPECT_EQ(listed(0, 2), QStringList({"XSD:XSD1:150:150", "XSD:XSD2:-100:-100", "XSD:XSD4:10:10", "THD:THD1:50:50",
                                         "SRD:SRD1:320:300"}));
}

// The automatic allocation and the lone-line copy.
TEST_P(WriteOffTest, AllocationFillsTheSides)
{
    struct Case {
        const char* name;
        int type;
        QList<Taken> side1, side2;
        int button;
        QStringList after;  // side 1 then side 2, "-" between
    };
    // Button 2 keeps side 1's amounts and spreads their total over side 2. In the second case 100
    // covers ZCD1's open 90, the remaining 10 goes to RKD1, and XTD1 keeps its 7 because nothing
    // is left. In the third, 120 meets only -100 open, so 20 stays unallocated.
    const Case cases[] = {
        {"side 2 at nothing: side 1 in full (100, 50), its 150 over side 2", 0, {{"XDD1", kEmpty}, {"SKD1", kEmpty}},
         {{"XSD1", kEmpty}, {"THD1", kEmpty}}, 1, {"100", "50", "-", "150", "0"}},
        {"100 over 90 and 300: the walk stops, the third keeps its amount", 2, {{"XSD1", 100}}, {{"ZCD1", kEmpty}, {"RKD1", kEmpty}, {"XTD1", 7}},
         2, {"100", "-", "90", "10", "7"}},
        {"below zero by size toward zero", 3, {{"XSD1", 120}}, {{"XSD2", kEmpty}}, 2, {"120", "-", "-100"}},
        {"below zero the rest on the line it does not cover", 4, {{"RKD1", 30}}, {{"XTD1", kEmpty}}, 2, {"30", "-", "-30"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = writeOff(QString("A%1").arg(++n), c.type, c.side1, c.side2);
        AutoAllocateWriteOff(WriteOffTypes()[c.type], d->lines(), d->side(0), c.button);
        QStringList after;
        for (int r = 0; r < d->lines().count(); ++r)
            after << QString::number(d->lines().value(r, "XJS").toDouble());
        after << "-";
        for (int r = 0; r < d->side(0).count(); ++r)
            after << QString::number(d->side(0).value(r, "XJS").toDouble());
        EXPECT_EQ(after, c.after);
    }
    // Two negative receivables against 80: -50, -30.
    {
        // With -100 open XSD2 alone would take the whole 80. Cut to -50 it leaves 30, which then
        // falls on XSD7 and uses only part of its -40.
        db::exec(conn(), "update XSD_ZB set WJS=-50 where ID='XSD2'");
        db::exec(conn(), "insert into XSD_ZB (ID, RQ, DWBM, BMBM, SH, YJS, EJS, WJS) values "
                         "('XSD7', '2024-03-09 00:00:00', 'P1', 'D1', 'T', -40, 0, -40)");
        auto d = writeOff("A9", 3, {{"XSD1", 80}}, {{"XSD2", kEmpty}, {"XSD7", kEmpty}});
        AutoAllocateWriteOff(WriteOffTypes()[3], d->lines(), d->side(0), 2);
        EXPECT_EQ(d->side(0).value(0, "XJS").toDouble(), -50);
        EXPECT_EQ(d->side(0).value(1, "XJS").toDouble(), -30);
        EXPECT_EQ(WriteOffSideTotal(d->side(0)), -80);
    }
    // A lone line on the other side takes the amount typed, negated where the sides add up to zero.
    const struct {
        int type;
        const char *first, *second;
        double expected;
    } lone[] = {{0, "XDD1", "XSD1", 100}, {3, "XSD1", "XSD2", -100}};
    // The amount typed is copied without regard to what is open: XSD2 has only -50 open after the
    // update above and still receives -100. The limit is enforced at approval.
    for (const auto& l : lone) {
        SCOPED_TRACE(l.type);
        auto d = writeOff(QString("L%1").arg(l.type), l.type, {{l.first, 100}}, {{l.second, kEmpty}});
        const int type = l.type;
        const double expected = l.expected;
        EXPECT_TRUE(CopyToLoneLine(WriteOffTypes()[type], d->lines(), 0, d->side(0)));
        EXPECT_EQ(d->side(0).value(0, "XJS").toDouble(), expected);
    }
}

// Approval by type: refused with the message and nothing moved, or posted (sources and balances),
// and the unapproval restoring every source and balance exactly.
TEST_P(WriteOffTest, ApprovalSettlesBothSidesAndUnapprovalRestoresThem)
{
    struct Case {
        const char* name;
        int type;
        QList<Taken> side1, side2;
        QString said;
        QStringList sources;  // "ID=EJS/WJS" after the approval
        QString balances;     // YINSYE/YUSYE/YINFYE/YUFYE after it
    };
    const QString start = "1000/500/800/300";
    // The cases do not build on one another: a refused approval moves nothing and a posted one is
    // unapproved at the end of its round, so each starts from the seeded amounts. With -30 on
    // XTD1's open -50, EJS becomes -30 and WJS -20; the limit goes by size, so -60 is refused.
    // Types 3 and 4 leave the balances alone because 80 and -80 cancel within one balance.
    const Case cases[] = {
        {"type 0 balanced", 0, {{"XDD1", 100}}, {{"XSD1", 100}}, "审核通过成功！", {"XDD1=100/0", "XSD1=100/50"}, "900/400/800/300"},
        {"type 0 a cent apart", 0, {{"XDD1", 100}}, {{"XSD1", 100.01}}, "[本次核销金额]不平！", {"XDD1=0/100", "XSD1=0/150"}, start},
        {"nothing on side 2", 0, {{"XDD1", 100}}, {{"XSD1", kEmpty}}, "还没有填写[本次核销金额]呢！", {"XDD1=0/100"}, start},
        {"type 3 adds up to zero", 3, {{"XSD1", 80}}, {{"XSD2", -80}}, "审核通过成功！", {"XSD1=80/70", "XSD2=-80/-20"}, start},
        {"type 3 both positive", 3, {{"XSD1", 80}}, {{"XSD2", 80}}, "[本次核销金额]不平！", {"XSD1=0/150", "XSD2=0/-100"}, start},
        {"60 on an open 50", 2, {{"THD1", 60}}, {{"RKD1", 60}}, "当前行的[本次核销金额]大于[未结算金额]！", {"THD1=0/50"}, start},
        {"-30 on an open -50", 4, {{"ZCD1", 30}}, {{"XTD1", -30}}, "审核通过成功！", {"ZCD1=35/60", "XTD1=-30/-20"}, start},
        {"-60 on an open -50", 4, {{"ZCD1", 60}}, {{"XTD1", -60}}, "当前行的[本次核销金额]大于[未结算金额]！", {"XTD1=0/-50"}, start},
        {"type 2 moves both balances", 2, {{"SRD1", 300}}, {{"RKD1", 300}}, "审核通过成功！", {"SRD1=320/0", "RKD1=300/0"},
         "700/500/500/300"},
        {"type 1 over opening lines, a zero line dropped", 1, {{"DHD1", kEmpty}, {"QC2", 10}}, {{"QC4", 10}}, "审核通过成功！",
         {"DHD1=0/30", "QC2=10/0", "QC4=10/35"}, "1000/500/790/290"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QString("W%1").arg(++n);
        // Taken before the approval, keyed by the part of the expectation before '=', for the
        // comparison after the unapproval.
        QMap<QString, QString> before;
        for (const QString& s : c.sources)
            before.insert(s.section('=', 0, 0), state(s.section('=', 0, 0)));
        auto d = writeOff(id, c.type, c.side1, c.side2);
        // Cleared after the document is built, so that exactly one message, the one from Approve,
        // is expected.
        prompter.clear();
        const bool ok = d->Approve(nullptr).ok;
        EXPECT_EQ(prompter.texts(), QStringList{c.said});
        for (const QString& s : c.sources)
            EXPECT_EQ(s.section('=', 0, 0) + "=" + state(s.section('=', 0, 0)), s);
        EXPECT_EQ(balances(), c.balances);
        if (!ok)
            continue;
        // The stored total is that of side 1 alone; adding both sides would give zero for types 3
        // and 4.
        EXPECT_EQ(db::scalar(conn(), "select ZJE from HXD_ZB where ID=:id", {{"id", id}}).toDouble(),
                  WriteOffSideTotal(d->lines()));
        // The in-memory lines are counted after the approval, which has dropped the zero lines
        // from them too: in the last case DHD1 goes and one line, QC2, remains.
        EXPECT_EQ(db::scalar(conn(), "select count(*) from HXD_MX where ID=:id and POS=1", {{"id", id}}).toInt(),
                  d->lines().count());
        EXPECT_EQ(db::scalar(conn(), "select max(XH) from HXD_MX where ID=:id and POS=1", {{"id", id}}).toInt(),
                  d->lines().count())
            << "numbered from 1 without the zero lines";
        auto again = stored(id);
        prompter.clear();
        ASSERT_TRUE(again->Unapprove(nullptr).ok);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            EXPECT_EQ(state(it.key()), it.value()) << it.key().toStdString();
        EXPECT_EQ(balances(), start);
    }
    // A booked write-off is not unapproved.
    auto d = writeOff("WB", 0, {{"XDD1", 50}}, {{"XSD1", 50}});
    ASSERT_TRUE(d->Approve(nullptr).ok);
    // A filled PZH marks the write-off as booked. It is set before the document is loaded again,
    // so the loaded copy carries it.
    db::exec(conn(), "update HXD_ZB set PZH='记-1' where ID='WB'");
    auto booked = stored("WB");
    prompter.clear();
    EXPECT_FALSE(booked->Unapprove(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"该单已记帐，取消审核前，请先反记帐(编制)！"});
    // WB stays approved, so from here on XDD1 and XSD1 each have 50 settled; the last assertion of
    // this test relies on that.
    EXPECT_EQ(state("XSD1"), "50/100");
    // A source gone meanwhile refuses, naming it.
    auto gone = writeOff("WG", 0, {{"XDD1", 10}}, {{"XSD1", 10}});
    // Must come after the write-off is built: an unapproved source is not listed and could not
    // have been chosen. The approval therefore has to check the sources again, not trust the
    // lines.
    db::exec(conn(), "update XSD_ZB set SH='F' where ID='XSD1'");
    prompter.clear();
    EXPECT_FALSE(gone->Approve(nullptr).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过失败！原因：单据[XSD1]已不存在或未审核，不能结算！"});
    // XDD1 still shows only WB's 50, so the refusal over side 2 left side 1 unposted as well.
    EXPECT_EQ(state("XDD1"), "50/50");
}

// A write-off and a receipt settling the same open amount at once: one posts, the other is refused,
// and the source is never settled past its open amount. Two approvals of one write-off post once.
TEST_P(WriteOffTest, ConcurrentSettlementsTakeNoMoreThanIsOpen)
{
    // The receipt takes 100 of XSD1's 150, the write-off 100 too.
    {
        auto r = std::make_unique<GoodsDocument>(MakeDocumentContext(*dm, nullptr), SettlementKind(ReceiptFamily()));
        ASSERT_EQ(r->Load("R1"), GoodsDocument::LoadResult::Created);
        r->setHeaderValue("DWBM", "P1");
        r->setHeaderValue("DWMC", "往来甲");
        r->setHeaderValue("BMBM", "D1");
        r->setHeaderValue("JBRBM", "E1");
        r->setHeaderValue("JSFSBM", "01");
        r->setHeaderValue("BJ", "F");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T')");
        QList<OpenItem> items;
        for (const OpenItem& i : ListOpenItems(conn(), ReceiptFamily(), "P1", "D1", QDate(2024, 5, 6)))
            if (i.id == "XSD1")
                items << i;
        // Filling comes first, as it creates the row that takes the amount; the totals are worked
        // out from the lines afterwards, before the save.
        FillOpenItems(*r, items);
        r->lines().setValue(0, "XJS", 100);
        ApplyLineTotals(ReceiptFamily(), *r);
        ASSERT_TRUE(r->Save(DocSaveMode::Button, nullptr).ok);
        // Both documents are only saved here, which settles nothing yet. The threads load them by
        // ID, so the saves must be finished before the threads start.
        ASSERT_TRUE(writeOff("WC", 0, {{"XDD1", 100}}, {{"XSD1", 100}})->Save(DocSaveMode::Button, nullptr).ok);
    }
    std::atomic<int> succeeded{0};
    // Holds each thread until both have loaded their document, so that neither loads after the
    // other has posted. Without it one approval could be over before the other began, and the race
    // would not be tested.
    std::latch ready(2);
    auto approve = [&](const DocumentKindDecl& kind, const QString& id) {
        // Each thread opens its own connection. It is declared before the document and so outlives
        // it, as locals are destroyed in reverse order.
        auto c = database().connect();
        GoodsDocument d(quiet(*c), kind);
        d.Load(id);
        ready.arrive_and_wait();
        succeeded += d.Approve(nullptr).ok;
    };
    // std::thread copies its arguments; std::cref hands over the kind declaration by reference
    // instead.
    std::thread a(approve, std::cref(SettlementKind(ReceiptFamily())), QString("R1"));
    std::thread b(approve, std::cref(WriteOffKind()), QString("WC"));
    // Both joins must come before the results are read and before the scope ends, because the
    // lambda holds references to the counter and the latch.
    a.join();
    b.join();
    EXPECT_EQ(succeeded.load(), 1);
    // Either approval may win, so only what holds in both outcomes is checked: 100 of the 150 is
    // settled once. Two postings would have made it 200/-50.
    EXPECT_EQ(state("XSD1"), "100/50");

    // The same write-off from two connections: one posting.
    ASSERT_TRUE(writeOff("WD", 0, {{"SKD1", 50}}, {{"THD1", 50}})->Save(DocSaveMode::Button, nullptr).ok);
    succeeded = 0;
    // A latch cannot be reset once it has counted down, so the second race needs a new one.
    std::latch both(2);
    auto twice = [&] {
        auto c = database().connect();
        GoodsDocument d(quiet(*c), WriteOffKind());
        d.Load("WD");
        both.arrive_and_wait();
        succeeded += d.Approve(nullptr).ok;
    };
    std::thread x(twice), y(twice);
    x.join();
    y.join();
    EXPECT_EQ(succeeded.load(), 1);
    // SKD1 began with 20 settled and 50 open; one posting gives 70/0, a second would have given
    // 120/-50.
    EXPECT_EQ(state("SKD1"), "70/0");
    EXPECT_EQ(state("THD1"), "50/0");
}

// Parameterized tests run only once they are instantiated, so without this line none of the tests
// above would run.
INSTANTIATE_BOTH_KINDS(WriteOffTest);
