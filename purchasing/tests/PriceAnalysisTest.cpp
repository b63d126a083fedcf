#include "CG103Form.h"
#include "PriceAnalysis.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using namespace purchasing;

// Stock-ins of 2026 of 阿莫西林 (Y1) at 9, 10 (twice on one day, R0 and R2, and once later) and 8
// in department 02; an unapproved one at 1; one of 2025; a line of 阿莫西林胶囊 (Y2) at 11; a
// return of Y1; stock of Y1 in 0101 and 02. Two medicines whose names differ only where one has
// "%".
class PriceAnalysisTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 5, 20);
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('01', '总店', '*', 0, '自营', 'T', ''), "
                         "('0101', '一店', '01', 1, '自营', 'T', ''), ('02', '二店', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YP (BM, MC, LB, BJ, QY_FLAG, LSJ) values ('Y1', '阿莫西林', '01', '', 'T', 12.5), "
                         "('Y2', '阿莫西林胶囊', '01', '', 'T', 20), ('Y5', '50%糖', '01', '', 'T', 1), "
                         "('Y6', '50X糖', '01', '', 'T', 1)");
        line("R1", QDateTime(QDate(2026, 3, 1), QTime(9, 0)), "0101", "T", "Y1", "阿莫西林", 10, 5);
        line("R2", QDateTime(QDate(2026, 2, 1), QTime(9, 0)), "0101", "T", "Y1", "阿莫西林", 10, 6);
        line("R0", QDateTime(QDate(2026, 2, 1), QTime(9, 0)), "0101", "T", "Y1", "阿莫西林", 10, 7);
        line("R4", QDateTime(QDate(2026, 1, 15), QTime(9, 0)), "0101", "T", "Y1", "阿莫西林", 9, 8);
        line("R5", QDateTime(QDate(2026, 4, 1), QTime(9, 0)), "02", "T", "Y1", "阿莫西林", 8, 9);
        line("R6", QDateTime(QDate(2026, 4, 1), QTime(9, 0)), "0101", "F", "Y1", "阿莫西林", 1, 1);
        line("R8", QDateTime(QDate(2025, 12, 31), QTime(9, 0)), "0101", "T", "Y1", "阿莫西林", 2, 1);
        line("R7", QDateTime(QDate(2026, 4, 2), QTime(9, 0)), "0101", "T", "Y2", "阿莫西林胶囊", 11, 2);
        line("R9", QDateTime(QDate(2026, 4, 3), QTime(9, 0)), "0101", "T", "Y5", "50%糖", 3, 1);
        line("RA", QDateTime(QDate(2026, 4, 3), QTime(9, 0)), "0101", "T", "Y6", "50X糖", 3, 1);
        db::exec(conn(), "insert into THD_ZB (ID, RQ, BMBM, SH) values ('T1', :rq, '0101', 'T')",
                 {{"rq", QDateTime(QDate(2026, 3, 2), QTime(9, 0))}});
        db::exec(conn(), "insert into THD_MX (ID, NB, XH, YPBM, YPMC, SL, DJ, JE) values ('T1', 1, 1, 'Y1', '阿莫西林', 1, 0.5, 0.5)");
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE) values "
                         "('0101', 'K1', 'Y1', 'B1', 'P1', 3, 3, 30), ('02', 'K2', 'Y1', 'B2', 'P2', 4, 4, 40)");
    }
    void line(const char* id, const QDateTime& rq, const char* dept, const char* approved, const char* medicine,
              const char* name, double dj, double sl)
    {
        db::exec(conn(), "insert into RKD_ZB (ID, RQ, BMBM, BMMC, DWMC, SH) values (:id, :rq, :bm, :bm, '供', :sh)",
                 {{"id", id}, {"rq", rq}, {"bm", dept}, {"sh", approved}});
        db::exec(conn(), "insert into RKD_MX (ID, NB, XH, YPBM, YPMC, SCPH, SL, DJ, JE) values "
                         "(:id, 1, 1, :yp, :mc, 'B', :sl, :dj, :je)",
                 {{"id", id}, {"yp", medicine}, {"mc", QString::fromUtf8(name)}, {"sl", sl}, {"dj", dj}, {"je", sl * dj}});
    }
    QStringList ids(const QString& code, const QString& name, bool byName)
    {
        ResultTable t(conn());
        t.AddColumns(PriceHistoryColumns());
        ReadPriceHistory(*dm, code, name, byName, QDate(2026, 1, 1), QDate(2026, 5, 20), t);
        QStringList out;
        for (int r = 0; r < t.count(); ++r)
            out << t.value(r, "ID").toString();
        return out;
    }
};

}  // namespace

// Cheapest first, then by date, then by number; approved stock-ins of the period only (no
// returns); by name every line whose name contains it, "%" literal; departments by the rights.
TEST_P(PriceAnalysisTest, ListsTheApprovedStockInsByPriceDateAndNumber)
{
    const struct {
        const char* name;
        const char* login;
        QString depts;
        QString code, medicine;
        bool byName;
        QStringList expected;
    } cases[] = {
        {"by code", "admin", "", "Y1", "阿莫西林", false, {"R5", "R4", "R0", "R2", "R1"}},
        {"by name", "admin", "", "Y1", QStringLiteral("阿莫西林"), true, {"R5", "R4", "R0", "R2", "R1", "R7"}},
        {"a literal %", "admin", "", "Y5", QStringLiteral("50%糖"), true, {"R9"}},
        {"one department", "zs", "'0101'", "Y1", "阿莫西林", false, {"R4", "R0", "R2", "R1"}},
        {"no medicine by code", "admin", "", "", "", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dm->LoginName = c.login;
        dm->DeptRights = c.depts;
        EXPECT_EQ(ids(c.code, c.medicine, c.byName), c.expected);
    }
    dm->LoginName = "zs";
    dm->DeptRights = "'0101'";
    EXPECT_DOUBLE_EQ(AvailableStock(*dm, "Y1"), 7) << "every department, whatever the operator's";
    EXPECT_DOUBLE_EQ(AvailableStock(*dm, "Y2"), 0);
}

// The window: the year so far, the first medicine analysed by 汇总 with its stock in the footer,
// the name option, a title click sorts and the next run is back in price order; print and export
// wait for a run.
TEST_P(PriceAnalysisTest, TheWindowAnalysesTheCurrentMedicine)
{
    TFormCG103 w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("药品进价分析表"));
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 1, 1));
    EXPECT_EQ(w.DateTimePicker2->date(), QDate(2026, 5, 20));
    ASSERT_EQ(w.drugs().count(), 4);
    EXPECT_EQ(w.drugs().value(0, "BM").toString(), "Y1");
    EXPECT_EQ(w.DBEdit1->text(), "12.50");
    EXPECT_FALSE(w.analysed());
    w.tbDC->click();  // nothing before a run
    w.tbHZ->click();
    ASSERT_EQ(w.table().count(), 5);
    EXPECT_EQ(w.table().value(0, "ID").toString(), "R5");
    EXPECT_EQ(w.stockFooter(), "7");

    w.DBGridEh2->sortByColumn(w.table().rows().columnIndex("ID"));
    EXPECT_EQ(w.table().value(0, "ID").toString(), "R0");
    w.CheckBox1->setChecked(true);
    w.tbHZ->click();
    ASSERT_EQ(w.table().count(), 6);
    EXPECT_EQ(w.table().value(0, "ID").toString(), "R5") << "back in price order";
    EXPECT_EQ(w.table().value(5, "ID").toString(), "R7");
    EXPECT_EQ(w.stockFooter(), "7") << "the selected medicine's stock";

    // Typing searches enabled medicines at once (ForcePage off).
    w.Edit_FilterContent->setText(QStringLiteral("胶囊"));
    ASSERT_EQ(w.drugs().count(), 1);
    EXPECT_EQ(w.drugs().value(0, "BM").toString(), "Y2");
}

INSTANTIATE_BOTH_KINDS(PriceAnalysisTest);
