// Marketing classes: codes and the save's checks, and the classes' defaults pushed onto the
// medicines filed under their names (only non-empty values, by the name as the window shows it,
// all classes or none).
#include "MarketingClasses.h"

#include "WindowTest.h"

using namespace masterdata;

namespace {

class MarketingClassesTest : public testkit::WindowTest {
protected:
    // The class name doubles as the key the medicines refer to. Values left out are null QVariants
    // and are stored as NULL, which the push treats as nothing to write.
    void klass(const QString& bm, const QString& mc, const QVariant& lr = {}, const QVariant& je = {},
               const QVariant& sl = {}, const QVariant& jfgz = {})
    {
        db::exec(conn(),
                 "INSERT INTO BM_YXFL (BM, MC, TCL_LR, TCL_JE, TCL_SL, JFGZ, QY_FLAG) VALUES (:b, :m, :lr, :je, :sl, :j, 'T')",
                 {{"b", bm}, {"m", mc}, {"lr", lr}, {"je", je}, {"sl", sl}, {"j", jfgz}});
    }
    // Each medicine starts with the same four values, so one that was not reached reads
    // "1/2/3/old". yxfl takes the class's name, not its code.
    void medicine(const QString& bm, const QString& yxfl)
    {
        db::exec(conn(),
                 "INSERT INTO BM_YP (BM, LB, MC, YXFL, TCL_LR, TCL_JE, TCL_SL, JFGZ, QY_FLAG) "
                 "VALUES (:b, '01', 'x', :y, 1, 2, 3, 'old', 'T')",
                 {{"b", bm}, {"y", yxfl}});
    }
    // TCL_LR/TCL_JE/TCL_SL/JFGZ of a medicine.
    QString values(const QString& bm)
    {
        // Joins the four columns into one string, so a single comparison also shows which values
        // were left alone. A medicine that does not exist gives "none", which cannot be mistaken
        // for a set of zeros.
        db::Query q(conn(), "SELECT TCL_LR, TCL_JE, TCL_SL, JFGZ FROM BM_YP WHERE BM=:b");
        q.bind("b", bm).exec();
        if (!q.next())
            return "none";
        return QString("%1/%2/%3/%4").arg(q.value(0).toDouble()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble()).arg(q.value(3).toString());
    }
};

}  // namespace

TEST_P(MarketingClassesTest, NewClassesAreNumberedAndNeedCodeAndName)
{
    klass("01", QStringLiteral("处方"));
    klass("02", QStringLiteral("非处"));
    TFormZL_YXFL w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("营销分类"));
    CodeTable& t = w.form->table();
    w.form->AddRow();
    ASSERT_EQ(t.rows().count(), 3);
    // The codes 01 and 02 are taken, so the new row gets the next number with its leading zero
    // kept.
    EXPECT_EQ(t.rows().value(2, "BM").toString(), "03");
    EXPECT_EQ(t.rows().value(2, "QY_FLAG").toString(), "T");
    DataGrid& g = *w.form->DBGridEh1;
    EXPECT_EQ(g.columns()[g.columnOf("TCL_JE")].title, QStringLiteral("所属药品提成率(额)|销售额(%)"));

    // Without code and name the code is asked for first, then the name.
    t.rows().setValue(2, "BM", QVariant());
    EXPECT_FALSE(w.form->Save());
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行[编码]还没有填呢！"));
    // With the code back, the name is the next thing missing: AddRow filled in the code and the
    // flag but no name.
    t.rows().setValue(2, "BM", "03");
    EXPECT_FALSE(w.form->Save());
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行[名称]还没有填呢！"));
    t.setValue(2, "MC", QStringLiteral("保健"));
    ASSERT_TRUE(w.form->Save());
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
    // Two prepared classes and the new one: the two refused saves stored nothing.
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_YXFL").toInt(), 3);
}

TEST_P(MarketingClassesTest, UpdatePushesOnlyNonEmptyValuesByTheShownName)
{
    klass("01", "A", 5, QVariant(), QVariant(), "R1");
    klass("02", "B");  // nothing to push
    klass("03", "C", 7, 8, 9, QVariant());
    medicine("Y1", "A");
    medicine("Y2", "B");
    medicine("Y3", "C");
    medicine("Y4", "D");  // the name class 03 gets in the window
    medicine("Y5", "");
    TFormZL_YXFL w(nullptr, *dm);
    CodeTable& t = w.form->table();
    ASSERT_EQ(t.rows().count(), 3);
    // Renamed (not saved) and a rate cleared: only the new name's medicines, the old rate kept.
    t.setValue(2, "MC", "D");
    // Class 03 now holds 7, empty and 9 with no JFGZ, so Y4 goes from 1/2/3/old to 7/2/9/old: the
    // 2 and the text are what it had before.
    t.setValue(2, "TCL_JE", QVariant());

    prompter.answerNo();
    w.tbUpdateClick();
    EXPECT_EQ(values("Y1"), "1/2/3/old") << "No changes nothing";

    prompter.answerYes();
    w.tbUpdateClick();
    EXPECT_EQ(prompter.last().text, QStringLiteral("更新成功！")) << prompter.texts().join("|").toStdString();
    // Class 01 has only TCL_LR 5 and JFGZ R1, so the 2 and 3 between them stay.
    EXPECT_EQ(values("Y1"), "5/2/3/R1");
    EXPECT_EQ(values("Y2"), "1/2/3/old");
    EXPECT_EQ(values("Y3"), "1/2/3/old") << "the old name is not reached";
    EXPECT_EQ(values("Y4"), "7/2/9/old");
    // A medicine with an empty class name belongs to none of the three classes and keeps its
    // values.
    EXPECT_EQ(values("Y5"), "1/2/3/old");
    EXPECT_EQ(db::scalar(conn(), "SELECT MC FROM BM_YXFL WHERE BM='03'").toString(), "C") << "the class itself waits for a save";
}

TEST_P(MarketingClassesTest, AFailingClassChangesNoMedicine)
{
    klass("01", "A", 5);
    klass("02", "B", 6);
    medicine("Y1", "A");
    medicine("Y2", "B");
    // From the last class to the first: B's medicines are written before A's update fails.
    if (database().kind() == db::Kind::PostgreSQL) {
        // Both variants refuse an update of a medicine filed under A and let B's through.
        // PostgreSQL needs a function for the trigger to run, while SQLite raises the error in the
        // trigger's own body.
        conn().execute("CREATE FUNCTION refuse_class() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "IF NEW.YXFL = 'A' THEN RAISE EXCEPTION 'class refused'; END IF; RETURN NEW; END $$");
        conn().execute("CREATE TRIGGER refuse_class BEFORE UPDATE ON BM_YP FOR EACH ROW EXECUTE FUNCTION refuse_class()");
    } else {
        conn().execute("CREATE TRIGGER refuse_class BEFORE UPDATE ON BM_YP WHEN NEW.YXFL = 'A' "
                       "BEGIN SELECT RAISE(ABORT, 'class refused'); END");
    }
    TFormZL_YXFL w(nullptr, *dm);
    // Called directly, the push hands the database error on to its caller. It has to leave no
    // partial change behind, because the click below starts again from the same medicines.
    EXPECT_THROW(PushClassDefaults(conn(), w.form->table().rows()), db::DbError);
    prompter.answerYes();
    w.tbUpdateClick();
    // Through the window the same failure becomes a message: a fixed beginning, followed by the
    // database's own text.
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("更新失败！原因："))) << prompter.last().text.toStdString();
    EXPECT_TRUE(prompter.last().text.contains("class refused")) << prompter.last().text.toStdString();
    // Y2 is the telling one: B's update had already succeeded when A's was refused, so its old
    // values show that the whole push was rolled back.
    for (const char* m : {"Y1", "Y2"})
        EXPECT_EQ(values(m), "1/2/3/old") << m;
}

INSTANTIATE_BOTH_KINDS(MarketingClassesTest);
