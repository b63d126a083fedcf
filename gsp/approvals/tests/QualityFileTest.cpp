// The drug quality file on both kinds: a new file's defaults, the required master data, the one
// save of master data, file and review columns, a concurrent change of the medicine refused, the
// delete of the file alone, and the edit window's lookups and questions.
#include "GSP_ZLDAForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "TreeNodes.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QRadioButton>
#include <QTreeWidget>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using namespace gsp;

// Q1 has a first-time approval, Q2 none and no storage condition, Q3 a category without a row and
// is disabled. Q1's acceptance lines: two of Y1 on 1 Feb, one of Y2 on 1 Mar, stored out of order.
class QualityFileTest : public testkit::DataModuleTest {
protected:
    // The base comes first because it provides the connection and dm that the following lines use.
    // Several tests rely on exact rows and counts, so extra seed rows can change their
    // expectations.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 6, 1);
        dm->OperatorName = QStringLiteral("张三");
        sql("insert into BM_YPLB (BM, MC, FL, QY_FLAG) values ('01', '西药', '*', 'T')");
        // Q2's null CCTJ is what makes the first save in the edit window refuse. Q3's category 09
        // has no row in BM_YPLB, so a new file shows the bare code instead of a name.
        sql("insert into BM_YP (BM, MC, TYMC, GG, JXMC, PZWH, SCCJ, CCTJ, LB, QY_FLAG, JP, TM) values "
            "('Q1', '阿莫西林胶囊', '阿莫西林', '0.25g', '胶囊', '国药准字H1', '甲厂', '常温', '01', 'T', 'AMXL', '6901'), "
            "('Q2', '布洛芬片', '布洛芬', '0.1g', '片剂', '国药准字H2', '乙厂', null, '01', 'T', 'BLF', '6902'), "
            "('Q3', '旧药', '旧药', '1g', '片剂', '国药准字H3', '丙厂', '阴凉', '09', 'F', 'JY', '6903')");
        // The source of Q1's defaults: ZD3 becomes PZLB, ZD9 becomes ZLBZ and ZD1 becomes GMPZH.
        sql("insert into GSP_FirstMedicine (YPBM, ZD3, ZD9, ZD1) values ('Q1', '抗生素', '中国药典', 'GMP-1')");
        sql("insert into YSD_MX (ID, XH, YPBM, SCPH, DHRQ, ZLZK) values "
            "('Y2', 1, 'Q1', 'P3', '2026-03-01 00:00:00', '合格'), ('Y1', 2, 'Q1', 'P2', '2026-02-01 00:00:00', '合格'), "
            "('Y1', 1, 'Q1', 'P1', '2026-02-01 00:00:00', '合格'), ('Y3', 1, 'Q2', 'P9', '2026-02-01 00:00:00', '')");
    }
    // Goes straight to the database, past any QualityFile object, so a test can also use it to act
    // as another user changing a row.
    void sql(const QString& statement) { db::exec(conn(), statement); }
    // Gives the first value as text. A null and an empty string both come back empty, so it can't
    // tell them apart.
    QString stored(const char* sqlText) { return db::scalar(conn(), sqlText).toString(); }
};

TEST_P(QualityFileTest, ANewFileStartsFromTheCategoryAndTheFirstTimeApproval)
{
    // The category falls back in steps: Q1 takes it from the first-time approval, Q2 has none and
    // takes the category's name, and Q3 has no category row either and keeps 09.
    const struct {
        const char* drug;
        const char* category, *standard, *gmp;
    } cases[] = {{"Q1", "抗生素", "中国药典", "GMP-1"}, {"Q2", "西药", "", ""}, {"Q3", "09", "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.drug);
        QualityFile f(*dm);
        f.Load(c.drug);
        ASSERT_TRUE(f.fileIsNew());
        EXPECT_TRUE(f.pending()) << "a new file not yet saved is unsaved";
        EXPECT_EQ(f.file().value(0, "PZLB").toString(), QString::fromUtf8(c.category));
        EXPECT_EQ(f.file().value(0, "ZLBZ").toString(), QString::fromUtf8(c.standard));
        EXPECT_EQ(f.file().value(0, "GMPZH").toString(), QString::fromUtf8(c.gmp));
    }
    QualityFile f(*dm);
    f.Load("Q1");
    QStringList lines;
    for (int r = 0; r < f.history().count(); ++r)
        lines << f.history().value(r, "ID").toString() + "/" + f.history().value(r, "XH").toString();
    // Sorted by date, then by document and line: Y1/1 and Y1/2 of 1 February come before Y2/1 of 1
    // March, though Y2 was inserted first.
    EXPECT_EQ(lines, (QStringList{"Y1/1", "Y1/2", "Y2/1"}));
}

TEST_P(QualityFileTest, TheSaveWritesMasterDataFileAndReviewsInOneGo)
{
    QualityFile f(*dm);
    f.Load("Q1");
    // The pair holds the missing field and its caption; an empty first part means that nothing is
    // missing. The approval fills GMPZH but has no value for GSPZH, so that one is reported.
    EXPECT_EQ(f.MissingField().second, QStringLiteral("GSP证书号"));
    f.file().setValue(0, "GSPZH", "GSP-9");
    f.master().setValue(0, "CCTJ", QStringLiteral("阴凉"));
    f.master().setValue(0, "PZWH", QStringLiteral("国药准字H11"));
    // Row 1 is line Y1/2 in the sorted history. The check on Y1/1 further down shows that the
    // update is keyed by ID and XH together and doesn't spill over to the rest of the document.
    f.history().setValue(1, "YYFX", QStringLiteral("包装破损"));
    f.history().setValue(1, "CLCS", QStringLiteral("退货"));
    EXPECT_TRUE(f.MissingField().first.isEmpty());
    f.Save(QStringLiteral("张三"));
    EXPECT_EQ(stored("select CCTJ from BM_YP where BM='Q1'"), QStringLiteral("阴凉"));
    EXPECT_EQ(stored("select PZWH from BM_YP where BM='Q1'"), QStringLiteral("国药准字H11"));
    EXPECT_EQ(stored("select YYFX from YSD_MX where ID='Y1' and XH=2"), QStringLiteral("包装破损"));
    EXPECT_EQ(stored("select CLCS from YSD_MX where ID='Y1' and XH=2"), QStringLiteral("退货"));
    EXPECT_TRUE(stored("select YYFX from YSD_MX where ID='Y1' and XH=1").isEmpty());
    EXPECT_EQ(stored("select GSPZH from GSP_ZLDA where YPBM='Q1'"), "GSP-9");
    EXPECT_EQ(stored("select CZY from GSP_ZLDA where YPBM='Q1'"), QStringLiteral("张三"));
    EXPECT_FALSE(f.pending());

    // Deleting takes the file only.
    f.Delete();
    EXPECT_EQ(stored("select count(*) from GSP_ZLDA"), "0");
    EXPECT_EQ(stored("select CCTJ from BM_YP where BM='Q1'"), QStringLiteral("阴凉"));
    EXPECT_EQ(stored("select count(*) from YSD_MX where YPBM='Q1'"), "3");
}

TEST_P(QualityFileTest, ADeleteTheDatabaseRefusesLeavesTheFileShownAndNothingPending)
{
    QualityFile f(*dm);
    f.Load("Q1");
    f.file().setValue(0, "GSPZH", "GSP-9");
    f.Save(QStringLiteral("张三"));
    // Makes the database itself refuse the delete. SQLite can raise the error inside the trigger,
    // while PostgreSQL needs a trigger function created first.
    if (GetParam() == db::Kind::SQLite) {
        sql("CREATE TRIGGER keep_zlda BEFORE DELETE ON GSP_ZLDA BEGIN SELECT RAISE(ABORT, 'refused'); END");
    } else {
        sql("CREATE FUNCTION keep_zlda() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$ LANGUAGE plpgsql");
        sql("CREATE TRIGGER keep_zlda BEFORE DELETE ON GSP_ZLDA FOR EACH ROW EXECUTE FUNCTION keep_zlda()");
    }
    EXPECT_THROW(f.Delete(), db::DbError);
    ASSERT_EQ(f.file().count(), 1) << "the stored file is shown again";
    EXPECT_EQ(f.file().value(0, "GSPZH").toString(), "GSP-9");
    EXPECT_FALSE(f.pending()) << "no delete waits for the next save";
    // Changing and saving the file again proves the point: a delete still pending would run with
    // this save and hit the trigger.
    f.file().setValue(0, "GSPZH", "GSP-10");
    f.Save(QStringLiteral("张三"));
    EXPECT_EQ(stored("select GSPZH from GSP_ZLDA where YPBM='Q1'"), "GSP-10");
}

TEST_P(QualityFileTest, AMedicineChangedElsewhereSinceLoadingIsNotOverwritten)
{
    QualityFile f(*dm);
    f.Load("Q1");
    f.file().setValue(0, "GSPZH", "GSP-9");
    f.master().setValue(0, "CCTJ", QStringLiteral("冷藏"));
    // The outside change touches MC while the user edited CCTJ. The save must still be refused, so
    // the comparison covers more than the edited columns.
    sql("update BM_YP set MC='阿莫西林胶囊(新)' where BM='Q1'");
    EXPECT_THROW(f.Save(QStringLiteral("张三")), db::DbError);
    EXPECT_EQ(stored("select MC from BM_YP where BM='Q1'"), QStringLiteral("阿莫西林胶囊(新)"));
    // The edited value didn't get through, and the new file row is absent too, so master data and
    // file are written together or not at all.
    EXPECT_EQ(stored("select CCTJ from BM_YP where BM='Q1'"), QStringLiteral("常温"));
    EXPECT_EQ(stored("select count(*) from GSP_ZLDA"), "0") << "nothing of the save stays";
    EXPECT_TRUE(f.pending()) << "the entries are kept for another try";
}

TEST_P(QualityFileTest, TheEditWindowChecksTheStorageConditionAndAsksBeforeLeaving)
{
    // The window has no parent that would delete it, so the unique_ptr on the next line owns it; w
    // remains a plain alias for the calls below.
    auto* w = TFormGSP_ZLDA_Add::CreateFor(nullptr, *dm, "Q2");
    std::unique_ptr<TFormGSP_ZLDA_Add> owned(w);
    ASSERT_TRUE(w->file().isOpen());
    EXPECT_EQ(qobject_cast<QLineEdit*>(w->box("PZLB"))->text(), QStringLiteral("西药"));
    qobject_cast<QLineEdit*>(w->box("GMPZH"))->setText("x");
    // Written into the row set itself, because setText on a QLineEdit doesn't emit textEdited.
    // With both certificate numbers present, the storage condition is what the save complains
    // about.
    w->file().file().setValue(0, "GMPZH", "GMP-2");
    w->file().file().setValue(0, "GSPZH", "GSP-2");
    w->btSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[储存条件]！")});
    EXPECT_EQ(stored("select count(*) from GSP_ZLDA"), "0");

    // Only the review columns of an acceptance line take an entry.
    RowSetModel* m = w->DBGridEh1->model();
    // Positions are looked up by column name, so the test doesn't depend on the order of the
    // grid's columns. The model signals a read-only cell by returning false from setData.
    const int batch = w->file().history().columnIndex("SCPH");
    const int state = w->file().history().columnIndex("ZLZK");
    EXPECT_FALSE(m->setData(m->index(0, batch), "PX", Qt::EditRole));
    EXPECT_TRUE(m->setData(m->index(0, state), QStringLiteral("不合格"), Qt::EditRole));

    w->DBComboBox_CCTJ->setEditText(QStringLiteral("冷冻"));
    prompter.clear();
    w->btSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(stored("select CCTJ from BM_YP where BM='Q2'"), QStringLiteral("冷冻"));
    // The state entered before the refused save is stored by the second one, so a refusal doesn't
    // discard entries.
    EXPECT_EQ(stored("select ZLZK from YSD_MX where ID='Y3'"), QStringLiteral("不合格"));

    // A typed text that names nothing empties the box; a new file asks before the window goes.
    w->Edit_BM->setText("zzz");
    // Emitted by hand, since setText alone doesn't count as typing; the exit handler below then
    // does the lookup.
    w->Edit_BM->textEdited("zzz");
    prompter.clear();
    w->Edit_BMExit(true);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无符合条件的药品！")});
    EXPECT_TRUE(w->Edit_BM->text().isEmpty());
    w->Edit_BM->setText(QStringLiteral("旧药"));
    w->Edit_BM->textEdited(QStringLiteral("旧药"));
    w->Edit_BMExit(true);
    EXPECT_EQ(w->Edit_BM->text(), "Q3") << "a disabled medicine is found by its name";
    prompter.clear();
    // Answering no keeps the window and the new file for Q3 open, so the delete below still has
    // something to work on.
    prompter.answerNo();
    w->reject();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("数据没有保存，您确信要退出吗")});
    prompter.clear();
    prompter.answerYes();
    w->btDeleteClick();
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("您确信要删除该表吗?"), QStringLiteral("删除成功！")}));
}

TEST_P(QualityFileTest, TheListShowsTheFilesOfACategoryAndItsSubcategoriesAndFilters)
{
    sql("insert into BM_YPLB (BM, MC, FL, QY_FLAG) values ('0101', '抗生素', '01', 'T'), ('02', '中药', '*', 'T')");
    sql("insert into BM_YP (BM, MC, TYMC, LB, QY_FLAG, JP, PZWH) values ('Q4', '头孢', '头孢', '0101', 'T', 'TB', 'H4'), "
        "('Q5', '当归', '当归', '02', 'T', 'DG', 'Z5')");
    sql("insert into GSP_ZLDA (YPBM) values ('Q1'), ('Q4'), ('Q5')");
    TFormGSP_ZLDA_List list(nullptr, *dm);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("药品质量档案表"));
    // Asked relative to the list because the list is never shown; plain isVisible() would be false
    // for every child and prove nothing.
    EXPECT_FALSE(list.rb1->isVisibleTo(&list)) << "no approval states";
    auto codes = [&list] {
        QStringList out;
        for (int r = 0; r < list.rows().count(); ++r)
            out << list.rows().value(r, "YPBM").toString();
        return out.join(',');
    };
    EXPECT_EQ(codes(), "Q1,Q4,Q5");
    testnodes::select(list.tv_lb, "01");
    EXPECT_EQ(codes(), "Q1,Q4") << "01 and 0101";
    // Lower case finds Q4 through its JP value TB, so the filter ignores case.
    list.Edit_FilterContent->setText("tb");
    EXPECT_EQ(codes(), "Q4") << "pinyin contained";
    list.Edit_FilterContent->setText("H4");
    EXPECT_EQ(codes(), "Q4") << "approval number contained";
    // The tree still stands on 01, so Q5 stays out although its code contains the letter too:
    // category and text filter apply together.
    list.Edit_FilterContent->setText("Q");
    EXPECT_EQ(codes(), "Q1,Q4");
}

// Runs each test once per database kind; the refused delete picks its trigger syntax from this
// parameter.
INSTANTIATE_BOTH_KINDS(QualityFileTest);

}  // namespace
