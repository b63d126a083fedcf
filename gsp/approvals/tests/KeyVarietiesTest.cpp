// The key maintenance varieties on both kinds: generation from the medicines' maintenance kind
// (which medicines, which holdings keep one out, the rows it writes, all or nothing), and the list
// and edit windows driven offscreen (lookup, keepers, checks, save).
#include "GSP_ZDYHPZForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "db/Db.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace gsp;

const QDate kToday(2026, 6, 1);

// Department 01 with 0101 below it, and 02. K1 to K5 are key-maintenance medicines (K3 disabled),
// R1 a routine one. Held before: K1 by 0101 on 2 June, K2 by 01 in May, K5 by 02 in June.
class KeyVarietiesTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = kToday;
        dm->OperatorDept = "01";
        dm->OperatorCode = "E1";
        dm->OperatorName = QStringLiteral("张三");
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T'), "
            "('0101', '一柜', '01', 1, '自营', 'T'), ('02', '二店', '*', 0, '自营', 'T')");
        sql("insert into BM_YP (BM, MC, TYMC, GG, JXMC, CDMC, SCCJ, YXQX, BYFS, QY_FLAG, LB, TM, JP, PZWH, CCTJ) values "
            "('K1', '人参', '人参', '10g', '饮片', '吉林', '甲厂', 365, '重点养护', 'T', '01', '6901', 'RS', '国药准字Z1', '阴凉'), "
            "('K2', '枸杞', '枸杞', '50g', '饮片', '宁夏', '乙厂', 730, '重点养护', 'T', '01', '6902', 'GQ', '国药准字Z2', '干燥'), "
            "('K3', '停用参', '停用参', '10g', '饮片', '', '丙厂', 365, '重点养护', 'F', '01', '6903', 'TYS', '', ''), "
            "('K4', '胰岛素', '胰岛素', '3ml', '注射剂', '', '丁厂', 90, '重点养护', 'T', '02', '6904', 'YDS', '国药准字H4', '冷藏'), "
            "('K5', '疫苗', '疫苗', '1支', '注射剂', '', '戊厂', 60, '重点养护', 'T', '02', '6905', 'YM', '国药准字S5', '冷藏'), "
            "('R1', '维生素C', '维生素C', '100片', '片剂', '', '己厂', 720, '常规养护', 'T', '01', '6906', 'WSSC', '国药准字H6', '')");
        sql("insert into GSP_ZDYHPZ (BMBM, BMMC, YPBM, YPMC, QDRQ) values "
            "('0101', '一柜', 'K1', '人参', '2026-06-02 00:00:00'), ('01', '本店', 'K2', '枸杞', '2026-05-31 00:00:00'), "
            "('02', '二店', 'K5', '疫苗', '2026-06-15 00:00:00')");
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    KeyVarietyGeneration generation(const QString& dept, const QDate& from, const QDate& to) const
    {
        return {dept, dept == "01" ? QStringLiteral("本店") : dept, from, to, kToday, QStringLiteral("张三")};
    }
    // The medicines the department holds with a decision date on the day: "K2,K4".
    QString heldOn(const QString& dept, const QDate& day)
    {
        QStringList codes;
        db::Query q(conn(), "select YPBM from GSP_ZDYHPZ where BMBM=:bm and QDRQ=:d order by YPBM");
        q.bind("bm", dept).bind("d", QDateTime(day, QTime(0, 0))).exec();
        while (q.next())
            codes << q.value(0).toString();
        return codes.join(',');
    }
    int rows() { return db::scalar(conn(), "select count(*) from GSP_ZDYHPZ").toInt(); }
    static void shown(QWidget& w)
    {
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Typed as a user types (the input method's key events), then Enter.
    static void typeInto(QWidget* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(edit))
            e->selectAll();
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

TEST_P(KeyVarietiesTest, GenerationAddsTheEnabledKeyMedicinesTheDepartmentDoesNotHoldInThePeriod)
{
    const struct {
        const char* name;
        const char* dept;
        QDate from, to;
        const char* added;  // on today's date, for the department
    } runs[] = {
        // K1 is held below 01 in June, K3 disabled, R1 routine; K2's May holding is outside, K5's
        // is another department's.
        {"June for 01", "01", QDate(2026, 6, 1), QDate(2026, 6, 30), "K2,K4,K5"},
        {"June again adds nothing", "01", QDate(2026, 6, 1), QDate(2026, 6, 30), "K2,K4,K5"},
        // 01's holdings are not 0101's: 0101 gets all but its own K1.
        {"0101 holds K1 in June", "0101", QDate(2026, 6, 1), QDate(2026, 6, 30), "K2,K4,K5"},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.name);
        GenerateKeyVarieties(conn(), generation(r.dept, r.from, r.to));
        EXPECT_EQ(heldOn(r.dept, kToday), QString::fromLatin1(r.added));
    }
    EXPECT_EQ(rows(), 3 + 3 + 3);

    // A holding on the period's last day keeps its medicine out; one on the day after does not.
    sql("delete from GSP_ZDYHPZ where QDRQ='2026-06-01 00:00:00'");
    const struct {
        const char* held;  // K2's holding in 02
        int added;
    } bounds[] = {{"2026-07-31 00:00:00", 3}, {"2026-08-01 00:00:00", 4}};
    for (const auto& b : bounds) {
        SCOPED_TRACE(b.held);
        sql("delete from GSP_ZDYHPZ where BMBM='02' and QDRQ>='2026-07-01 00:00:00'");
        db::exec(conn(), "insert into GSP_ZDYHPZ (BMBM, BMMC, YPBM, QDRQ) values ('02', '二店', 'K2', :d)",
                 {{"d", QString::fromLatin1(b.held)}});
        EXPECT_EQ(GenerateKeyVarieties(conn(), generation("02", QDate(2026, 7, 1), QDate(2026, 7, 31))), b.added);
        sql("delete from GSP_ZDYHPZ where BMBM='02' and QDRQ='2026-06-01 00:00:00'");
    }
}

TEST_P(KeyVarietiesTest, AGeneratedRowCarriesTheMedicineThePlainDepartmentNameAndTheOperator)
{
    GenerateKeyVarieties(conn(), generation("01", QDate(2026, 6, 1), QDate(2026, 6, 30)));
    RowSet r(conn());
    r.Open("select * from GSP_ZDYHPZ where BMBM='01' and YPBM='K2' and QDRQ>='2026-06-01 00:00:00'");
    ASSERT_EQ(r.count(), 1);
    const struct {
        const char* column;
        QString value;
    } expected[] = {{"BMMC", QStringLiteral("本店")}, {"YPMC", QStringLiteral("枸杞")}, {"TYMC", QStringLiteral("枸杞")},
                    {"YPGG", "50g"},                 {"JXMC", QStringLiteral("饮片")}, {"CDMC", QStringLiteral("宁夏")},
                    {"SCCJ", QStringLiteral("乙厂")}, {"YXQX", "730"},                 {"YHR", QStringLiteral("张三")},
                    {"SHR", QStringLiteral("张三")}, {"CZY", QStringLiteral("张三")},  {"QDLY", ""},
                    {"YHZD", ""},                    {"BZ", ""}};
    for (const auto& e : expected)
        EXPECT_EQ(r.value(0, e.column).toString(), e.value) << e.column;
    EXPECT_EQ(db::toDateTime(r.value(0, "QDRQ")), QDateTime(kToday, QTime(0, 0)));
}

TEST_P(KeyVarietiesTest, AGenerationTheDatabaseRefusesMidwayLeavesNoRow)
{
    if (GetParam() == db::Kind::SQLite) {
        sql("CREATE TRIGGER refuse_k5 BEFORE INSERT ON GSP_ZDYHPZ WHEN NEW.YPBM='K5' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    } else {
        sql("CREATE FUNCTION refuse_k5() RETURNS trigger AS $$ BEGIN IF NEW.ypbm='K5' THEN "
            "RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql");
        sql("CREATE TRIGGER refuse_k5 BEFORE INSERT ON GSP_ZDYHPZ FOR EACH ROW EXECUTE FUNCTION refuse_k5()");
    }
    const int before = rows();
    EXPECT_THROW(GenerateKeyVarieties(conn(), generation("01", QDate(2026, 6, 1), QDate(2026, 6, 30))), db::DbError);
    EXPECT_EQ(rows(), before) << "K2 and K4 went before K5: they are gone with it";
}

// ---- The windows ----

TEST_P(KeyVarietiesTest, TheListGeneratesForAChosenDepartmentOnlyAfterTheQuestion)
{
    TFormGSP_ZDYHPZ_List list(nullptr, *dm);
    EXPECT_EQ(list.windowTitle(), QStringLiteral("重点养护品种"));
    EXPECT_EQ(list.lbDate->text(), QStringLiteral("确定日期："));
    list.DateTimePicker1->setDate(QDate(2026, 6, 1));
    list.DateTimePicker2->setDate(QDate(2026, 6, 30));
    // 全部 is no department to generate for.
    list.tbGenerateClick();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先选择具体的[部门]！")});
    list.DBLookupComboboxEh_BM->setCurrentIndex(list.DBLookupComboboxEh_BM->findData("01"));
    prompter.clear();
    prompter.answerNo();
    list.tbGenerateClick();
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("您确信要根据药品资料中设置的【养护类型】自动生成重点养护品种吗?")});
    EXPECT_EQ(rows(), 3);
    prompter.clear();
    prompter.answerYes();
    list.tbGenerateClick();
    EXPECT_EQ(prompter.texts().value(1), QStringLiteral("生成成功！"));
    // 汇总 ran: 01's and 0101's rows of June, with the medicine's approval number and storage.
    QStringList listed;
    for (int r = 0; r < list.rows().count(); ++r)
        listed << list.rows().value(r, "BMMC").toString() + "/" + list.rows().value(r, "YPBM").toString();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("一柜/K1"), QStringLiteral("本店/K2"), QStringLiteral("本店/K4"),
                                   QStringLiteral("本店/K5")}));
    EXPECT_EQ(list.rows().value(1, "PZWH").toString(), QStringLiteral("国药准字Z2"));
    EXPECT_EQ(list.rows().value(1, "CCTJ").toString(), QStringLiteral("干燥"));
    // A row whose medicine is gone is not listed.
    sql("delete from BM_YP where BM='K4'");
    list.tbHZClick();
    EXPECT_EQ(list.rows().count(), 3);
}

TEST_P(KeyVarietiesTest, TheEditWindowFindsAMedicineByAnyOfItsNamesAndTakesItsColumns)
{
    testkit::PickerScript chooser("TFormShowYP");
    chooser.result = {{"Row", 0}};
    const struct {
        const char* typed;
        const char* found;
    } cases[] = {
        {"6902", "K2"},          // barcode
        {"GQ", "K2"},            // pinyin
        {"枸", "K2"},            // a part of the name
        {"Z2", "K2"},            // a part of the approval number
        {"K3", "K3"},            // a disabled medicine too
        {"WSSC", "R1"},          // stock plays no part
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        TFormGSP_ZDYHPZ_Add w(nullptr, *dm, nullptr);
        shown(w);
        typeInto(w.DBEdit_BM, QString::fromUtf8(c.typed));
        EXPECT_EQ(w.record().value("YPBM").toString(), QString::fromLatin1(c.found));
        EXPECT_EQ(w.DBEdit_BM->text(), QString::fromLatin1(c.found));
        prompter.answerYes();
    }
    TFormGSP_ZDYHPZ_Add w(nullptr, *dm, nullptr);
    shown(w);
    typeInto(w.DBEdit_BM, "K1");
    EXPECT_EQ(w.DBEdit_MC->text(), QStringLiteral("人参"));
    EXPECT_EQ(w.edit("CDMC")->text(), QStringLiteral("吉林"));
    EXPECT_EQ(w.edit("YXQX")->text(), "365");
    prompter.clear();
    typeInto(w.DBEdit_BM, "ZZZ");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无符合条件的药品！")});
    // The picker's code is looked up exactly: "K" names no medicine of its own.
    testkit::PickerScript picker("TFormChoiceYP");
    picker.act = [](Pickers::Request& r) { *r.codes = QStringList{"K5"}; };
    w.btChoice->click();
    EXPECT_EQ(w.record().value("YPBM").toString(), "K5");
    EXPECT_EQ(picker.args.value("Single").toBool(), true);
    prompter.answerYes();
}

TEST_P(KeyVarietiesTest, TheEditWindowOffersTheDepartmentsKeepersAndSavesAfterItsChecks)
{
    dm->Settings.Limit_YG = true;
    dm->Settings.Limit_GW = true;
    sql("insert into BM_YG (BM, MC, GW, BMBM, QY_FLAG) values ('E1', '张三', '库管岗', '01', 'T'), "
        "('E2', '李四', '营业员', '01', 'T'), ('E3', '王五', '库管岗,验收岗', '02', 'T')");
    TFormGSP_ZDYHPZ_Add w(nullptr, *dm, nullptr);
    shown(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("重点养护品种－新增"));
    EXPECT_EQ(w.DBLookupComboboxEh_BM->currentData().toString(), "01");
    EXPECT_EQ(w.DateTimePicker1->date(), kToday);
    auto items = [](QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    };
    EXPECT_EQ(items(w.DBComboBox1), QStringList{QStringLiteral("张三")});
    EXPECT_EQ(items(w.DBComboBox2), QStringList{QStringLiteral("张三")});
    EXPECT_EQ(w.DBComboBox_QDLY->count(), 5);
    w.DBComboBox1->setEditText(QStringLiteral("张三"));
    // Another department: its keepers offered, the name entered stays.
    const int other = w.DBLookupComboboxEh_BM->findData("02");
    w.DBLookupComboboxEh_BM->setCurrentIndex(other);
    Q_EMIT w.DBLookupComboboxEh_BM->activated(other);
    EXPECT_EQ(items(w.DBComboBox1), QStringList{QStringLiteral("王五")});
    EXPECT_EQ(w.DBComboBox1->currentText(), QStringLiteral("张三"));
    EXPECT_EQ(w.record().value("YHR").toString(), QStringLiteral("张三"));
    EXPECT_EQ(w.record().value("BMMC").toString(), QStringLiteral("二店"));

    // The checks in their order, each met in turn.
    const struct {
        const char* told;
        std::function<void()> meet;
    } checks[] = {
        {"请先填写[药品编码]！", [&] { typeInto(w.DBEdit_BM, "K4"); }},
        {"请先填写[确定理由]！", [&] { w.DBComboBox_QDLY->setEditText(QStringLiteral("易变质药品")); }},
        {"请先填写[养护重点]！", [&] { typeInto(w.DBEdit_YHZD, QStringLiteral("冷藏温度")); }},
    };
    for (const auto& c : checks) {
        prompter.clear();
        w.btSave->click();
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.told)});
        EXPECT_EQ(rows(), 3);
        c.meet();
    }
    w.DateTimePicker1->setDate(QDate(2026, 5, 20));
    prompter.clear();
    w.btSave->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    RowSet r(conn());
    r.Open("select * from GSP_ZDYHPZ where YPBM='K4'");
    ASSERT_EQ(r.count(), 1);
    EXPECT_EQ(r.value(0, "BMBM").toString(), "02");
    EXPECT_EQ(r.value(0, "YHR").toString(), QStringLiteral("张三"));
    EXPECT_EQ(r.value(0, "CZY").toString(), QStringLiteral("张三"));
    EXPECT_EQ(r.value(0, "QDLY").toString(), QStringLiteral("易变质药品"));
    EXPECT_EQ(db::toDateTime(r.value(0, "QDRQ")).date(), QDate(2026, 5, 20));
    // Closed right after saving: nothing to ask.
    prompter.clear();
    w.btExit->click();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
    EXPECT_FALSE(w.isVisible());
}

INSTANTIATE_BOTH_KINDS(KeyVarietiesTest);

}  // namespace
