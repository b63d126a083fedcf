// Member levels and top-up types: codes, defaults and the grid they are kept in; the levels' terms
// pushed onto their members (unsaved edits too, all or nothing); the automatic upgrade reading
// the levels through PostMemberConsumption.
#include "MemberLevels.h"

#include "docs/Balances.h"
#include "WindowTest.h"

#include <QPushButton>

using namespace masterdata;

namespace {

class MemberLevelsTest : public testkit::WindowTest {
protected:
    void level(const QString& bm, double sx, double xx, const QString& jg, double zk, const QString& sb = "F")
    {
        db::exec(conn(),
                 "INSERT INTO BM_HYJB (BM, MC, SX, XX, JG, ZK, full_discount, SB_FLAG, SJ_FLAG, QY_FLAG) "
                 "VALUES (:b, :m, :sx, :xx, :jg, :zk, 50, :sb, 'T', 'T')",
                 {{"b", bm}, {"m", "L" + bm}, {"sx", sx}, {"xx", xx}, {"jg", jg}, {"zk", zk}, {"sb", sb}});
    }
    void member(const QString& bm, const QString& level, double points = 0)
    {
        db::exec(conn(),
                 "INSERT INTO BM_WLDW (BM, MC, DWLX, LJXF, LJJF, DXJF, SYJF, CARD_YE, CARD_XF, YUSYE, YINSYE, YINFYE, "
                 "YUFYE, WLYE, HYJB, SYZK, SYJG, SB_FLAG, SJ_FLAG) "
                 "VALUES (:b, :b, 3, 0, :p, 0, :p, 0, 0, 0, 0, 0, 0, 0, :l, 100, '零售价', 'F', 'T')",
                 {{"b", bm}, {"l", level}, {"p", points}});
    }
    // SYZK, SYJG, SB_FLAG, SJ_FLAG of a member, as one text.
    QString terms(const QString& bm)
    {
        db::Query q(conn(), "SELECT SYZK, SYJG, SB_FLAG, SJ_FLAG FROM BM_WLDW WHERE BM=:b");
        q.bind("b", bm).exec();
        if (!q.next())
            return "none";
        return QString("%1/%2/%3/%4").arg(q.value(0).toDouble()).arg(q.value(1).toString(), q.value(2).toString(),
                                                                    q.value(3).toString());
    }
    int row(TCodeTableForm& f, const QString& code)
    {
        for (int r = 0; r < f.table().rows().count(); ++r)
            if (f.table().rows().value(r, "BM").toString() == code)
                return r;
        return -1;
    }
    // A trigger refusing every update of the members of one level.
    void refuseUpdatesOf(const QString& level)
    {
        if (database().kind() == db::Kind::PostgreSQL) {
            conn().execute("CREATE FUNCTION refuse_level() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                           "IF NEW.HYJB = '" + level + "' THEN RAISE EXCEPTION 'level refused'; END IF; RETURN NEW; END $$");
            conn().execute("CREATE TRIGGER refuse_level BEFORE UPDATE ON BM_WLDW FOR EACH ROW EXECUTE FUNCTION refuse_level()");
        } else {
            conn().execute("CREATE TRIGGER refuse_level BEFORE UPDATE ON BM_WLDW WHEN NEW.HYJB = '" + level +
                           "' BEGIN SELECT RAISE(ABORT, 'level refused'); END");
        }
    }
};

}  // namespace

TEST_P(MemberLevelsTest, NewLevelsAndTypesGetTheirCodesAndDefaults)
{
    {
        TFormZL_HYJB w(nullptr, *dm);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("会员级别"));
        CodeTable& t = w.form->table();
        w.form->AddRow();
        ASSERT_EQ(t.rows().count(), 1);
        const QList<QPair<const char*, QVariant>> defaults{{"BM", "1"},        {"ZK", 100},       {"JG", QStringLiteral("零售价")},
                                                           {"SB_FLAG", "F"},   {"SJ_FLAG", "T"}, {"QY_FLAG", "T"}};
        for (const auto& [column, value] : defaults)
            EXPECT_EQ(t.rows().value(0, column).toString(), value.toString()) << column;
        t.rows().setValue(0, "BM", QVariant());
        EXPECT_FALSE(w.form->Save());
        EXPECT_EQ(prompter.last().text, QStringLiteral("当前行[编码]还没有填呢！"));
        t.rows().CancelUpdates();

        // The tenth level after nine.
        for (int i = 1; i <= 9; ++i)
            level(QString::number(i), 0, 0, QStringLiteral("零售价"), 100);
        t.reopen();
        w.form->AddRow();
        EXPECT_EQ(t.rows().value(9, "BM").toString(), "10");

        // The grid: the points range under one title, the sale prices only, the discount stepped.
        DataGrid& g = *w.form->DBGridEh1;
        QStringList shown;
        for (const GridColumn& c : g.columns())
            if (c.visible)
                shown << c.field.toUpper();
        EXPECT_EQ(shown.join(","), "BM,MC,SX,XX,JG,ZK,FULL_DISCOUNT,SB_FLAG,SJ_FLAG,QY_FLAG");
        EXPECT_EQ(g.columns()[g.columnOf("SX")].title, QStringLiteral("会员标准|最低积分"));
        EXPECT_EQ(g.columns()[g.columnOf("XX")].title, QStringLiteral("会员标准|最高积分"));
        EXPECT_EQ(g.columns()[g.columnOf("JG")].pickList.join(","), QStringLiteral("批发价,零售价,会员价,售价一,售价二,售价三,售价四,售价五"));
        EXPECT_TRUE(g.columns()[g.columnOf("ZK")].upDown);

        // A discount that is no number is refused and the cell keeps its value.
        RowSetModel* m = g.model();
        m->setData(m->index(9, t.rows().columnIndex("ZK")), "abc", Qt::EditRole);
        EXPECT_EQ(t.rows().value(9, "ZK").toDouble(), 100);
        ASSERT_TRUE(w.form->Save()) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_HYJB").toInt(), 10);
    }
    {
        TFormZL_CZLX w(nullptr, *dm);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("充值类型"));
        CodeTable& t = w.form->table();
        w.form->AddRow();
        EXPECT_EQ(t.rows().value(0, "BM").toString(), "01");
        EXPECT_EQ(t.rows().value(0, "QY_FLAG").toString(), "T");
        t.setValue(0, "CZJE", 500);
        t.setValue(0, "ZSJE", 50);
        // Closing with the new type unsaved asks in the window's words; No keeps it open.
        w.show();
        prompter.answerNo();
        w.reject();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(prompter.last().text, QStringLiteral("数据没有保存，您确信要退出吗"));
        ASSERT_TRUE(w.form->Save());
        w.reject();
        EXPECT_FALSE(w.isVisible());
        EXPECT_EQ(db::scalar(conn(), "SELECT ZSJE FROM BM_CZLX WHERE BM='01'").toDouble(), 50);
    }
}

TEST_P(MemberLevelsTest, UpdateGivesEachLevelsMembersTheTermsTheGridShows)
{
    level("1", 0, 100, QStringLiteral("零售价"), 100);
    level("2", 100, 0, QStringLiteral("会员价"), 95, "T");
    member("M1", "1");
    member("M2", "2");
    member("M3", "2");
    member("M4", "9");  // a level the table lacks
    TFormZL_HYJB w(nullptr, *dm);
    CodeTable& t = w.form->table();
    ASSERT_EQ(t.rows().count(), 2);
    // An edit not saved yet is what the members get; the level table keeps the stored one.
    t.setValue(row(*w.form, "1"), "ZK", 98);
    t.setValue(row(*w.form, "1"), "SJ_FLAG", "F");

    prompter.answerNo();
    w.tbUpdateClick();
    EXPECT_EQ(terms("M1"), QStringLiteral("100/零售价/F/T")) << "No changes nobody";

    prompter.answerYes();
    w.tbUpdateClick();
    EXPECT_EQ(prompter.texts().mid(1), (QStringList{QStringLiteral("您确信要更新会员资料中的[适用价格]、[适用折扣]及[双倍积分]等信息吗?"),
                                                    QStringLiteral("更新成功！")}));
    EXPECT_EQ(terms("M1"), QStringLiteral("98/零售价/F/F"));
    EXPECT_EQ(terms("M2"), QStringLiteral("95/会员价/T/T"));
    EXPECT_EQ(terms("M3"), QStringLiteral("95/会员价/T/T"));
    EXPECT_EQ(terms("M4"), QStringLiteral("100/零售价/F/T"));
    EXPECT_EQ(db::scalar(conn(), "SELECT ZK FROM BM_HYJB WHERE BM='1'").toDouble(), 100);
    EXPECT_TRUE(t.hasPendingUpdates());
}

TEST_P(MemberLevelsTest, AFailingLevelChangesNoMember)
{
    level("1", 0, 100, QStringLiteral("零售价"), 90);
    level("2", 100, 0, QStringLiteral("会员价"), 80);
    member("M1", "1");
    member("M2", "2");
    // The walk goes from the last level to the first: level 2's members are updated before
    // level 1 fails.
    refuseUpdatesOf("1");
    TFormZL_HYJB w(nullptr, *dm);
    EXPECT_THROW(PushLevelTerms(conn(), w.form->table().rows()), db::DbError);
    for (const char* m : {"M1", "M2"})
        EXPECT_EQ(terms(m), QStringLiteral("100/零售价/F/T")) << m;

    prompter.answerYes();
    w.tbUpdateClick();
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("更新失败！原因："))) << prompter.last().text.toStdString();
    EXPECT_TRUE(prompter.last().text.contains("level refused")) << prompter.last().text.toStdString();
    EXPECT_EQ(terms("M2"), QStringLiteral("100/零售价/F/T"));
}

// The upgrade after a consumption: the first level whose range holds the points, a range without
// upper bound when XX is 0, never a level whose SX and XX are both 0.
TEST_P(MemberLevelsTest, UpgradeTakesTheLevelWhoseRangeHoldsThePoints)
{
    level("1", 0, 0, QStringLiteral("批发价"), 50);
    level("2", 10, 100, QStringLiteral("零售价"), 98);
    level("3", 100, 0, QStringLiteral("会员价"), 90);
    struct Case {
        double points;
        const char* level;
    };
    const Case cases[] = {{0, "0"}, {5, "0"}, {10, "2"}, {99.5, "2"}, {100, "3"}, {100000, "3"}};
    int n = 0;
    for (const Case& c : cases) {
        const QString code = QString("U%1").arg(n++);
        member(code, "0");
        db::Transaction t(conn());
        auto p = PartnerRow::Load(conn(), code);
        ASSERT_TRUE(p.has_value());
        PostMemberConsumption(conn(), *p, {0, c.points, 0, 0}, true, 2, QDate(2026, 6, 1));
        EXPECT_EQ(p->text("HYJB"), c.level) << c.points << " points";
        if (QString(c.level) != "0") {
            const QString jg = db::scalar(conn(), "SELECT JG FROM BM_HYJB WHERE BM=:b", {{"b", c.level}}).toString();
            EXPECT_EQ(p->text("SYJG"), jg) << c.points << " points";
        }
    }
    // Only the level's terms: both-zero level's price never reached.
    EXPECT_FALSE(db::scalar(conn(), "SELECT 1 FROM BM_WLDW WHERE SYJG=:jg", {{"jg", QStringLiteral("批发价")}}).isValid());
}

INSTANTIATE_BOTH_KINDS(MemberLevelsTest);
