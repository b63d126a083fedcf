/*
 * Drives a Prescription from loading to the stored rows: rights, lock by review state, defaults,
 * required fields, line checks, rollback, changes made elsewhere and the re-visit. A test loads or
 * creates first, edits through document(), whose header and lines are what Save checks and writes,
 * and then reads CFD_ZB and CFD_MX with its own queries. Operator, rights, session day and default
 * prescription reach the object through the shared dm. The prompter collects the messages, so
 * tests clear it just before the step whose messages they compare.
 */
#include "Prescription.h"

#include "DataModuleTest.h"
#include "base/IniFile.h"
#include "catalogue/Catalogue.h"
#include "db/Db.h"

namespace {

using namespace clinic;
using LoadResult = GoodsDocument::LoadResult;

class PrescriptionTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "0101";
        dm->OperatorDept = "01";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
        // The member has two numbers, DH 010-1 and SJ 139. A new prescription for M1 is expected
        // to join them in its own DH as "010-1 139".
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, DZ, SR, DH, SJ, SFZ, XB) values "
                         "('M1', '王芳', 4, '东街1号', '1990-03-04', '010-1', '139', '110101199003040021', '女')");
    }
    std::unique_ptr<Prescription> prescription(const QString& member = {})
    {
        // Each call gives a separate object on the same dm and database, so a second one loaded
        // after a save shows what was stored and not what the first still holds.
        return std::make_unique<Prescription>(*dm, nullptr, member);
    }
    // A stored prescription of 张三 with two lines.
    void store(const QString& id, const QString& sfzt, const QString& sh = "F", const QString& member = "",
               const QString& rq = "2024-05-01 10:00:00")
    {
        // The id is also written to JBBM, ZDJG and BZ. After a copy these fields tell which
        // prescription was the source, and after a refused save BZ still equals the id.
        db::exec(conn(), "insert into CFD_ZB (ID, ZDR, SH, SFZT, XM, XB, DH, BM, RQ, JBBM, ZDJG, BZ, CFLY, CFLX, CFYS, TPRY) "
                         "values (:id, '张三', :sh, :sfzt, '病人', '男', '123', :bm, :rq, :id, :id, :id, "
                         "'本院', '普通', '李医生', '赵')",
                 {{":id", id}, {":sh", sh}, {":sfzt", sfzt.isEmpty() ? QVariant() : QVariant(sfzt)}, {":bm", member},
                  {":rq", rq}});
        db::exec(conn(), "insert into CFD_MX (ID, XH, NB, YPBM, YPMC, YL, DW, YF, PL, TS, JL, ZL) values "
                         "(:id, 11, 2, 'Y2', '二号', 2, '片', '口服', 'bid', 3, 10, 1), "
                         "(:id, 12, 1, 'Y1', '一号', 1.2345, '毫升', '外用', 'tid', 7, 20.5, 0.5)",
                 {{":id", id}});
    }
    // Every field a review save asks for, and one line.
    void complete(GoodsDocument& d)
    {
        // Each field gets its own name with a v in front, such as vXM, so a value that lands in
        // the wrong field is noticed. XB is then overwritten with a real value. Row 0 must exist
        // already, as it does after a Load that created the prescription.
        for (const char* f : {"XM", "XB", "DH", "CFLY", "CFLX", "CFYS", "TPRY", "ZDJG"})
            d.setHeaderValue(f, QString("v") + f);
        d.setHeaderValue("XB", "女");
        d.lines().setValue(0, "YPBM", "Y1");
        d.lines().setValue(0, "ZL", 2);
    }
    QString stored(const QString& sql, const QVariant& id = {})
    {
        db::Query q(conn(), sql);
        if (id.isValid())
            q.bind("id", id);
        q.exec();
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }
    QStringList storedLines(const QString& id)
    {
        QStringList out;
        db::Query q(conn(), "select NB, YPBM, YL, DW, TS, JL, ZL from CFD_MX where ID=:id order by NB");
        q.bind("id", id).exec();
        while (q.next())
            out << QString("%1:%2:%3:%4:%5:%6:%7")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toString())
                       .arg(q.value(2).toDouble())
                       .arg(q.value(3).toString())
                       .arg(q.value(4).toInt())
                       .arg(q.value(5).toDouble())
                       .arg(q.value(6).toDouble());
        return out;
    }
};

}  // namespace

// The declaration's line layout names columns of the line table, and the lines hold four decimals
// where the prescription shows four.
TEST(PrescriptionKindTest, TheLayoutStandsOnTheLineTable)
{
    const DocumentKindDecl& k = PrescriptionKind();
    // Compares addresses: the lookup by code has to return the declaration itself and not an equal
    // copy.
    EXPECT_EQ(DocumentKinds::Find("CFD"), &k);
    for (const DocColumn& c : k.columns)
        EXPECT_NE(Catalogue::builtIn().column("CFD_MX", c.field), nullptr) << c.field;
    for (const char* f : {"YL", "JL", "ZL"}) {
        const CatalogueColumn* c = Catalogue::builtIn().column("CFD_MX", f);
        ASSERT_NE(c, nullptr) << f;
        EXPECT_EQ(c->XSW, 4) << f;
    }
}

TEST_P(PrescriptionTest, LoadFollowsTheRights)
{
    store("MINE", "1");
    db::exec(conn(), "insert into CFD_ZB (ID, ZDR, SH, SFZT) values ('THEIRS', '李四', 'F', '1')");
    dm->LoginName = "zs";
    struct Case {
        const char* id;
        const char* bills;
        const char* others;
        LoadResult expected;
    };
    // Opening a stored prescription needs 'CFD1' and creating one needs 'CFD2': NEW1 is refused
    // with 'CFD1' alone. One whose ZDR is another operator also needs 'SEE_ALL_DJ', and both bill
    // rights together do not replace it. NEW1 can be used twice because nothing here is saved.
    const Case cases[] = {
        {"MINE", "'CFD1'", "", LoadResult::Loaded},
        {"MINE", "'CFD2'", "", LoadResult::Refused},
        {"NEW1", "'CFD1','CFD2'", "", LoadResult::Created},
        {"NEW1", "'CFD1'", "", LoadResult::Refused},
        {"THEIRS", "'CFD1'", "'SEE_ALL_DJ'", LoadResult::Loaded},
        {"THEIRS", "'CFD1','CFD2'", "", LoadResult::Refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 with %2 %3").arg(c.id, c.bills, c.others).toStdString());
        dm->BillRights = c.bills;
        dm->OtherRights = c.others;
        auto rx = prescription();
        EXPECT_EQ(rx->Load(c.id), c.expected);
        EXPECT_EQ(rx->isOpen(), c.expected != LoadResult::Refused);
        // A refused load must leave the document closed and without an id, so that nothing later
        // can act on a prescription the user may not see.
        EXPECT_EQ(rx->document().currentId(), c.expected == LoadResult::Refused ? QString() : QString(c.id));
    }
}

// SFZT 2, 3 and 4 make a prescription read-only: no line added or removed, the save button writes
// nothing and says nothing; 1, 5 and an empty state stay editable.
TEST_P(PrescriptionTest, TheReviewStateLocksThePrescription)
{
    const struct {
        const char* sfzt;
        bool locked;
    } cases[] = {{"1", false}, {"2", true}, {"3", true}, {"4", true}, {"5", false}, {"", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sfzt);
        const QString id = QString("S") + c.sfzt;
        store(id, c.sfzt, QString(c.sfzt) == "4" ? "T" : "F");
        auto rx = prescription();
        ASSERT_EQ(rx->Load(id), LoadResult::Loaded);
        GoodsDocument& d = rx->document();
        EXPECT_EQ(rx->locked(), c.locked);
        // AppendLine answers with the new row's index, or a negative number when it refuses.
        EXPECT_EQ(d.AppendLine() < 0, c.locked);
        EXPECT_EQ(d.RemoveLine(0), !c.locked);
        // The header value is set in the locked cases as well. What protects the row there is
        // Save, which must fail without a message and leave BZ equal to the id.
        d.setHeaderValue("BZ", "edited");
        prompter.clear();
        EXPECT_EQ(rx->Save(PrescriptionSave::Button, nullptr).ok, !c.locked);
        EXPECT_EQ(prompter.texts(), c.locked ? QStringList() : QStringList({"保存成功！"}));
        EXPECT_EQ(stored("select BZ from CFD_ZB where ID=:id", id), c.locked ? id : QString("edited"));
        // An editable prescription starts with two lines, gains an empty one and loses row 0. The
        // save drops the empty line, which leaves one. A locked one keeps its two.
        EXPECT_EQ(stored("select count(*) from CFD_MX where ID=:id", id), c.locked ? "2" : "1");
    }
}

// A new prescription: the operator and department, review state 1, the server's time, the member's
// patient and the default prescription's source, type, doctor and dispenser while that row exists.
TEST_P(PrescriptionTest, ANewPrescriptionTakesTheMemberAndTheDefault)
{
    store("D1", "4", "T");
    store("GONE", "1");
    {
        auto rx = prescription();
        ASSERT_EQ(rx->Load("GONE"), LoadResult::Loaded);
        rx->MakeDefault();
        EXPECT_EQ(dm->IniDefault->ReadString("CFD", "DefaultID", ""), "GONE");
    }
    // The default now names a row that no longer exists. Creating a prescription must still
    // succeed then, with source, type, doctor and dispenser left empty.
    db::exec(conn(), "delete from CFD_ZB where ID='GONE'");
    struct Case {
        const char* defaultId;
        bool copied;
    };
    const Case cases[] = {{"D1", true}, {"GONE", false}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultId);
        dm->IniDefault->WriteString("CFD", "DefaultID", c.defaultId);
        auto rx = prescription("M1");
        ASSERT_EQ(rx->Load("N1"), LoadResult::Created);
        GoodsDocument& d = rx->document();
        EXPECT_EQ(d.headerValue("ZDR").toString(), "张三");
        EXPECT_EQ(d.headerValue("BMBM").toString(), "01");
        EXPECT_EQ(d.headerValue("SFZT").toString(), "1");
        for (const char* f : {"YJ", "SH", "YY"})
            EXPECT_EQ(d.headerValue(f).toString(), "F") << f;
        // The session day is in 2024, so a time taken from it would be far outside this one-day
        // margin. The margin itself leaves room for a server in another time zone.
        EXPECT_LT(std::abs(d.headerValue("RQ").toDateTime().secsTo(QDateTime::currentDateTime())), 86400)
            << "the server's time, not the session day";
        EXPECT_EQ(d.headerValue("XM").toString(), "王芳");
        EXPECT_EQ(d.headerValue("DH").toString(), "010-1 139");
        EXPECT_EQ(d.headerValue("XB").toString(), "女");
        EXPECT_EQ(d.headerValue("CFLY").toString(), c.copied ? "本院" : "");
        EXPECT_EQ(d.headerValue("CFLX").toString(), c.copied ? "普通" : "");
        EXPECT_EQ(d.headerValue("CFYS").toString(), c.copied ? "李医生" : "");
        EXPECT_EQ(d.headerValue("TPRY").toString(), c.copied ? "赵" : "");
        // A new prescription already has one line to type into, with its key XH drawn.
        ASSERT_EQ(d.lines().count(), 1);
        EXPECT_GT(d.lines().value(0, "XH").toInt(), 0);
    }
    prescription()->ClearDefault();
    EXPECT_EQ(dm->IniDefault->ReadString("CFD", "DefaultID", "x"), "");
}

// The fields each save kind asks for, in their order, with the field to focus; nothing is written
// until they are there, and only the button announces the save.
TEST_P(PrescriptionTest, EachSaveKindAsksForItsFields)
{
    // order and labels run in parallel: index f gives the field that is blanked and the name its
    // message must show. For f = 2 that is DH and 联系电话, which Review and Platform ask for while
    // Button and Print save without it.
    const char* const order[] = {"XM", "XB", "DH", "CFLY", "CFLX", "CFYS", "TPRY", "ZDJG"};
    const char* const labels[] = {"姓名", "性别", "联系电话", "处方来源", "处方类型", "处方医师", "调配人员", "诊断结果"};
    const struct {
        PrescriptionSave kind;
        QStringList required;
    } cases[] = {
        {PrescriptionSave::Button, {"XM", "XB"}},
        {PrescriptionSave::Review, {"XM", "XB", "DH", "CFLY", "CFLX", "CFYS", "TPRY", "ZDJG"}},
        {PrescriptionSave::Print, {"XM", "XB"}},
        {PrescriptionSave::Platform, {"XM", "XB", "DH"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        for (int f = 0; f < int(std::size(order)); ++f) {
            SCOPED_TRACE(QString("kind %1 without %2").arg(int(c.kind)).arg(order[f]).toStdString());
            // Each combination gets its own number, K1 to K32, because the saves that succeed
            // leave a row behind and the next Load has to create, not open.
            const QString id = QString("K%1").arg(++n);
            auto rx = prescription();
            ASSERT_EQ(rx->Load(id), LoadResult::Created);
            complete(rx->document());
            rx->document().setHeaderValue(order[f], QVariant());
            prompter.clear();
            const DocResult r = rx->Save(c.kind, nullptr);
            const bool required = c.required.contains(order[f]);
            EXPECT_EQ(r.ok, !required);
            if (required) {
                EXPECT_EQ(prompter.texts(), QStringList({QString("请先填写[%1]！").arg(labels[f])}));
                EXPECT_EQ(prompter.last().caption, "提示：");
                // Besides the message, the result names the field, so that the window can put the
                // cursor there.
                EXPECT_EQ(r.focusField, order[f]);
                EXPECT_EQ(stored("select count(*) from CFD_ZB where ID=:id", id), "0");
            } else {
                EXPECT_EQ(prompter.texts(), c.kind == PrescriptionSave::Button ? QStringList({"保存成功！"}) : QStringList());
                EXPECT_FALSE(rx->document().isNew());
            }
        }
    }
    // Everything empty: the name comes first.
    auto rx = prescription();
    ASSERT_EQ(rx->Load("EMPTY"), LoadResult::Created);
    // No member was given, so the name is empty already. With several fields missing, just the
    // first in order is reported.
    rx->document().setHeaderValue("XB", QVariant());
    prompter.clear();
    EXPECT_EQ(rx->Save(PrescriptionSave::Review, nullptr).focusField, "XM");
    EXPECT_EQ(prompter.texts(), QStringList({"请先填写[姓名]！"}));
}

// Lines without medicine go, a line without total stops the save on itself, the rest is numbered
// 1, 2 … and reads back as entered (four decimals); a prescription of empty lines has none.
TEST_P(PrescriptionTest, SavedLinesAreCheckedNumberedAndReadBackEqual)
{
    auto rx = prescription();
    ASSERT_EQ(rx->Load("L1"), LoadResult::Created);
    GoodsDocument& d = rx->document();
    complete(d);
    struct Line {
        const char* ypbm;
        double yl;
        const char* dw;
        int ts;
        double jl;
        double zl;
    };
    // Entry 0 stands for the line that Load created; it is cleared below and the loop appends from
    // entry 1. The third entry has a dose and a total but no medicine, so it must go as well. A
    // total of 0 counts as not filled in, while 0.0001 is a valid one.
    const Line lines[] = {{"", 0, "", 0, 0, 0},
                          {"Y1", 1.2345, "毫升", 7, 20.5, 0.0001},
                          {"", 1, "片", 1, 1, 1},
                          {"Y2", 2, "一个很长的剂量单位名称", 3, 10, 0},
                          {"Y3", 0.5, "片", 2, 1, 3}};
    d.lines().setValue(0, "YPBM", QVariant());
    d.lines().setValue(0, "ZL", QVariant());
    for (int i = 1; i < int(std::size(lines)); ++i) {
        const int r = d.AppendLine();
        d.lines().setValue(r, "YPBM", lines[i].ypbm);
        d.lines().setValue(r, "YL", lines[i].yl);
        d.lines().setValue(r, "DW", lines[i].dw);
        d.lines().setValue(r, "TS", lines[i].ts);
        d.lines().setValue(r, "JL", lines[i].jl);
        d.lines().setValue(r, "ZL", lines[i].zl);
    }
    prompter.clear();
    const DocResult stopped = rx->Save(PrescriptionSave::Button, nullptr);
    EXPECT_FALSE(stopped.ok);
    EXPECT_EQ(prompter.texts(), QStringList({"当前行的[总量]还没有填写呢！"}));
    EXPECT_EQ(prompter.last().caption, "提示：");
    ASSERT_EQ(stopped.focusRow, 1) << "the line of Y2, after the empty ones went";
    // The lines without medicine, rows 0 and 2, have left the document although the save stopped.
    // Y1 is now row 0 and Y2 row 1, so the focus row fits what the user sees.
    EXPECT_EQ(d.lines().value(1, "YPBM").toString(), "Y2");
    EXPECT_EQ(stored("select count(*) from CFD_ZB where ID=:id", "L1"), "0");

    d.lines().setValue(1, "ZL", 4);
    ASSERT_TRUE(rx->Save(PrescriptionSave::Button, nullptr).ok);
    // NB runs 1 to 3 without gaps, the long unit name is stored uncut and the smallest total keeps
    // its fourth decimal.
    const QStringList expected{"1:Y1:1.2345:毫升:7:20.5:0.0001", "2:Y2:2:一个很长的剂量单位名称:3:10:4",
                               "3:Y3:0.5:片:2:1:3"};
    EXPECT_EQ(storedLines("L1"), expected);
    QSet<int> keys;
    for (int r = 0; r < d.lines().count(); ++r)
        keys.insert(d.lines().value(r, "XH").toInt());
    EXPECT_EQ(keys.size(), 3) << "every line has its own XH";
    auto again = prescription();
    ASSERT_EQ(again->Load("L1"), LoadResult::Loaded);
    // Filling the document from the database must not count as an edit, or a prescription that was
    // merely opened would look changed.
    EXPECT_FALSE(again->document().HasPendingUpdates());
    EXPECT_EQ(again->document().headerValue("XM").toString(), "vXM");
    EXPECT_EQ(again->document().headerValue("RQ").toDateTime(), d.headerValue("RQ").toDateTime());

    auto empty = prescription();
    ASSERT_EQ(empty->Load("L2"), LoadResult::Created);
    complete(empty->document());
    // With its one line emptied the prescription is still saved: the header row is written and no
    // line rows are.
    empty->document().lines().setValue(0, "YPBM", QVariant());
    ASSERT_TRUE(empty->Save(PrescriptionSave::Print, nullptr).ok);
    EXPECT_EQ(stored("select count(*) from CFD_ZB where ID=:id", "L2"), "1");
    EXPECT_EQ(stored("select count(*) from CFD_MX where ID=:id", "L2"), "0");
}

// A write that fails rolls back: the edits stay, the number's counter does not move, and the next
// save stores both.
TEST_P(PrescriptionTest, AFailingWriteKeepsTheEditsAndTheCounter)
{
    QString drawn;
    {
        auto first = prescription();
        ASSERT_EQ(first->New(), LoadResult::Created);
        // This prescription is dropped without a save. It is needed just for the form of the
        // number, whose last four digits are the counter.
        drawn = first->document().currentId();
    }
    ASSERT_TRUE(drawn.endsWith("0001")) << drawn.toStdString();
    // Keeps the front part of the drawn number and sets the counter part to 0007, a value that a
    // counter merely going up by one from nothing would not reach.
    const QString id = drawn.chopped(4) + "0007";
    // The trigger refuses the insert of a line and leaves the header table alone. The later count
    // of 0 in CFD_ZB therefore shows that header and lines are stored together or not at all.
    // PostgreSQL needs a function for the trigger to call, while SQLite takes the statement in the
    // trigger body.
    if (GetParam() == db::Kind::SQLite) {
        db::exec(conn(), "CREATE TRIGGER refuse BEFORE INSERT ON CFD_MX BEGIN SELECT RAISE(ABORT, 'refused here'); END");
    } else {
        conn().execute("CREATE FUNCTION refuse() RETURNS trigger AS $$BEGIN RAISE EXCEPTION 'refused here'; END$$ "
                       "LANGUAGE plpgsql");
        conn().execute("CREATE TRIGGER refuse BEFORE INSERT ON CFD_MX FOR EACH ROW EXECUTE FUNCTION refuse()");
    }
    // The new prescription read the server's time, which moved the session day.
    dm->SessionDate = QDate(2024, 5, 6);
    auto rx = prescription();
    ASSERT_EQ(rx->Load(id), LoadResult::Created);
    complete(rx->document());
    prompter.clear();
    EXPECT_FALSE(rx->Save(PrescriptionSave::Button, nullptr).ok);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("保存失败！")) << prompter.last().text.toStdString();
    // The message has to carry the database's own text after the general one, so that the user can
    // report the cause.
    EXPECT_TRUE(prompter.last().text.contains("refused here")) << prompter.last().text.toStdString();
    EXPECT_TRUE(rx->document().isNew());
    EXPECT_EQ(rx->document().headerValue("XM").toString(), "vXM");
    EXPECT_EQ(rx->document().lines().value(0, "YPBM").toString(), "Y1");
    EXPECT_EQ(stored("select count(*) from CFD_ZB where ID=:id", id), "0");
    EXPECT_EQ(stored("select LSH from GG_LSH where DJLX='CFD'"), "<none>") << "an abandoned new one drew nothing";

    // PostgreSQL wants the table in DROP TRIGGER; SQLite's statement has no such part.
    conn().execute("DROP TRIGGER refuse" + QString(GetParam() == db::Kind::SQLite ? "" : " ON CFD_MX"));
    ASSERT_TRUE(rx->Save(PrescriptionSave::Button, nullptr).ok);
    // The counter takes the value from the saved number, 0007, and not the number of saves.
    EXPECT_EQ(stored("select LSH from GG_LSH where DJLX='CFD'"), "7");
    EXPECT_EQ(storedLines(id).size(), 1);
}

// A prescription submitted or reviewed elsewhere after it was loaded is not overwritten: found by
// the re-read before the save, and by the save's hold when it changes right before the write.
TEST_P(PrescriptionTest, APrescriptionReviewedMeanwhileIsNotOverwritten)
{
    const QString message = "当前单据的审核状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！";
    for (const bool rightBeforeTheWrite : {false, true}) {
        SCOPED_TRACE(rightBeforeTheWrite ? "before the write" : "before the save");
        const QString id = rightBeforeTheWrite ? "R2" : "R1";
        store(id, "1");
        auto rx = prescription();
        ASSERT_EQ(rx->Load(id), LoadResult::Loaded);
        GoodsDocument& d = rx->document();
        d.lines().setValue(0, "ZL", 9);
        d.setHeaderValue("BZ", "mine");
        const auto submit = [&] {
            db::exec(conn(), "update CFD_ZB set SFZT='2' where ID=:id", {{":id", id}});
        };
        // The hook runs inside Save, after the re-read has still found state 1, and changes the
        // row at that point. It returns true and so does not stop the save itself; the refusal has
        // to come from the check made with the write.
        if (rightBeforeTheWrite)
            d.kind().beforeWrite = [&](GoodsDocument&, DocSaveMode, QWidget*) {
                submit();
                return true;
            };
        else
            submit();
        prompter.clear();
        const DocResult r = rx->Save(PrescriptionSave::Review, nullptr);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.stateChanged);
        EXPECT_EQ(prompter.texts(), QStringList({message}));
        EXPECT_EQ(stored("select BZ from CFD_ZB where ID=:id", id), id);
        // The stored totals are 1 and 0.5. A maximum of 9 would mean that the edited line got
        // through although the header was refused.
        EXPECT_EQ(stored("select max(ZL) from CFD_MX where ID=:id", id).toDouble(), 1);
        EXPECT_TRUE(d.HasPendingUpdates()) << "the edits stay";
    }
}

// The re-visit of a new prescription takes the diagnosis of the member's latest approved one; of a
// stored one, a new number with its patient and diagnosis. Both take the source's lines in order.
TEST_P(PrescriptionTest, TheRevisitCopiesAnEarlierPrescription)
{
    {
        auto rx = prescription();
        ASSERT_EQ(rx->Load("V0"), LoadResult::Created);
        prompter.clear();
        const DocResult r = rx->Revisit(nullptr);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.focusField, "XM");
        EXPECT_EQ(prompter.texts(), QStringList({"请先选择[会员]！"}));
    }
    // It belongs to M1 but has state 1, so the re-visit must not find it. The lines of the new
    // prescription stay untouched when the search fails.
    store("OPEN", "1", "F", "M1", "2024-05-03 10:00:00");
    {
        auto rx = prescription("M1");
        ASSERT_EQ(rx->Load("V1"), LoadResult::Created);
        prompter.clear();
        EXPECT_FALSE(rx->Revisit(nullptr).ok);
        EXPECT_EQ(prompter.texts(), QStringList({"未找到该会员历史处方记录！"}));
        EXPECT_EQ(rx->document().lines().count(), 1);
    }
    // OLD1 is the expected source: it is later than OLD0, while OPEN is later still but not
    // approved and ELSE, also later, belongs to another member.
    store("OLD0", "4", "T", "M1", "2024-04-01 10:00:00");
    store("OLD1", "4", "T", "M1", "2024-04-20 10:00:00");
    store("ELSE", "4", "T", "M9", "2024-05-02 10:00:00");
    {
        auto rx = prescription("M1");
        ASSERT_EQ(rx->Load("V2"), LoadResult::Created);
        GoodsDocument& d = rx->document();
        // The copied lines replace what was typed: two lines are expected afterwards, not three.
        d.lines().setValue(0, "YPBM", "TYPED");
        const DocResult r = rx->Revisit(nullptr);
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.focusRow, 0);
        EXPECT_EQ(d.currentId(), "V2");
        EXPECT_EQ(d.headerValue("JBBM").toString(), "OLD1");
        EXPECT_EQ(d.headerValue("ZDJG").toString(), "OLD1");
        EXPECT_EQ(d.headerValue("BZ").toString(), "OLD1");
        EXPECT_EQ(d.headerValue("XM").toString(), "王芳") << "the patient stays";
        ASSERT_EQ(d.lines().count(), 2);
        EXPECT_EQ(d.lines().value(0, "YPBM").toString(), "Y1");
        EXPECT_DOUBLE_EQ(d.lines().value(0, "YL").toDouble(), 1.2345);
        EXPECT_EQ(d.lines().value(0, "PL").toString(), "tid");
        EXPECT_DOUBLE_EQ(d.lines().value(0, "ZL").toDouble(), 0.5);
        EXPECT_EQ(d.lines().value(1, "YPBM").toString(), "Y2");
        // The copies need keys of their own, because XH tells the lines of a document apart.
        EXPECT_NE(d.lines().value(0, "XH").toInt(), d.lines().value(1, "XH").toInt());
        // The copy must leave the document's calculation switched on, or later edits would go
        // without it.
        EXPECT_TRUE(d.calcEnabled);
        EXPECT_EQ(stored("select count(*) from CFD_ZB where ID=:id", "V2"), "0") << "nothing saved";
    }
    {
        auto rx = prescription();
        ASSERT_EQ(rx->Load("OLD0"), LoadResult::Loaded);
        GoodsDocument& d = rx->document();
        ASSERT_TRUE(rx->Revisit(nullptr).ok);
        EXPECT_TRUE(d.isNew());
        EXPECT_NE(d.currentId(), "OLD0");
        // The counter part is 0001 because no save has moved the counter so far; the other
        // prescriptions were put in by direct inserts.
        EXPECT_TRUE(d.currentId().endsWith("0001")) << d.currentId().toStdString();
        EXPECT_EQ(d.headerValue("SFZT").toString(), "1");
        EXPECT_EQ(d.headerValue("BM").toString(), "M1");
        // Patient and doctor come from OLD0 itself, not from the member's record, which has
        // another name.
        EXPECT_EQ(d.headerValue("XM").toString(), "病人");
        EXPECT_EQ(d.headerValue("CFYS").toString(), "李医生");
        EXPECT_EQ(d.headerValue("JBBM").toString(), "OLD0");
        ASSERT_EQ(d.lines().count(), 2);
        EXPECT_EQ(d.lines().value(1, "YPBM").toString(), "Y2");
        // The lines must carry the new number, or the save would file them under the old
        // prescription.
        EXPECT_EQ(d.lines().value(1, "ID").toString(), d.currentId());
        // The four are OPEN, OLD0, OLD1 and ELSE.
        EXPECT_EQ(stored("select count(*) from CFD_ZB"), "4") << "nothing saved";
        ASSERT_TRUE(rx->Save(PrescriptionSave::Print, nullptr).ok);
        EXPECT_EQ(storedLines(d.currentId()), storedLines("OLD0"));
    }
}

INSTANTIATE_BOTH_KINDS(PrescriptionTest);
