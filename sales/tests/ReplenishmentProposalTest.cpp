#include "ReplenishmentProposal.h"
#include "XS_BHDForm.h"
#include "XS_BHDGenerateForm.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "SellerLogin.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using namespace sales;

// Two stores and medicines that sold in March (approved notes) or did not:
//   A1 min 10 / max 50, S1 holds 8 (in two rows); A2 the same limits, S1 holds 10;
//   A3 sold only in February; A4 the medicine's maximum 0, S1's own maximum 30;
//   A5 min 20 / max 50, S1's own 30 / 100, S1 holds 15 and S2 3;
//   A6 min 5 / max 20 without stock rows; A7 sold on an unapproved note only;
//   A8 min 10 / max 40 sold in S2 only; A9 disabled; B1 sold with quantity 0 only.
// A1 is of category 0101, the others of 02.
class ReplenishmentProposalTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsSeller(*dm);
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values "
                         "('S1', '一店', '*', 0, '自营', 'T', ''), ('S2', '二店', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YPLB (BM, MC, FL, CC, QY_FLAG) values ('01', '西药', '*', 0, 'T'), "
                         "('0101', '抗生素', '01', 1, 'T'), ('02', '器械', '*', 0, 'T')");
        const struct {
            const char* code;
            const char* category;
            double minimum, maximum;
            const char* enabled;
        } medicines[] = {{"A1", "0101", 10, 50, "T"}, {"A2", "02", 10, 50, "T"}, {"A3", "02", 10, 50, "T"},
                         {"A4", "02", 10, 0, "T"},    {"A5", "02", 20, 50, "T"}, {"A6", "02", 5, 20, "T"},
                         {"A7", "02", 10, 50, "T"},   {"A8", "02", 10, 40, "T"}, {"A9", "02", 10, 50, "F"},
                         {"B1", "02", 10, 50, "T"}};
        for (const auto& m : medicines)
            db::exec(conn(), "insert into BM_YP (BM, TM, MC, GG, JLDW, MJSL, LSJ, LB, MIN_KC, MAX_KC, QY_FLAG) values "
                             "(:bm, :tm, :mc, '10片', '盒', 10, 12.5, :lb, :min, :max, :qy)",
                     {{"bm", m.code}, {"tm", QStringLiteral("69%1").arg(m.code)}, {"mc", QStringLiteral("药品%1").arg(m.code)},
                      {"lb", m.category}, {"min", m.minimum}, {"max", m.maximum}, {"qy", m.enabled}});
        db::exec(conn(), "insert into YP_KCYJ (BMBM, YPBM, MIN_KC, MAX_KC) values ('S1', 'A4', 5, 30), ('S1', 'A5', 30, 100)");
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL) values "
                         "('S1', 'W1', 'A1', 'P1', 'R1', 5, 5, 0), ('S1', 'W1', 'A1', 'P2', 'R2', 3, 3, 0), "
                         "('S1', 'W1', 'A2', 'P1', 'R1', 10, 10, 0), ('S1', 'W1', 'A4', 'P1', 'R1', 1, 1, 0), "
                         "('S1', 'W1', 'A5', 'P1', 'R1', 15, 15, 0), ('S2', 'W2', 'A5', 'P1', 'R1', 3, 3, 0)");
        int n = 0;
        const auto sale = [&](const char* dept, const char* medicine, int month, double quantity, const char* approved = "T") {
            const QString id = QStringLiteral("XS%1").arg(++n, 3, 10, QChar('0'));
            db::exec(conn(), "insert into XSD_ZB (ID, RQ, DWBM, BMBM, SH) values (:id, :rq, 'K1', :bm, :sh)",
                     {{"id", id}, {"rq", QDateTime(QDate(2026, month, 31 - 3 * (month == 2)), QTime(18, 0))}, {"bm", dept},
                      {"sh", approved}});
            db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, SL) values (:id, 1, 1, :yp, :sl)",
                     {{"id", id}, {"yp", medicine}, {"sl", quantity}});
        };
        for (const char* m : {"A1", "A2", "A4", "A5", "A6", "A9"})
            sale("S1", m, 3, 1);
        sale("S1", "A3", 2, 1);
        sale("S1", "A7", 3, 1, "F");
        sale("S2", "A8", 3, 2);
        sale("S1", "B1", 3, 0);
    }
    static ProposalRequest march(const char* dept, const char* category = "%")
    {
        return {QDate(2026, 3, 1), QDate(2026, 3, 31), dept, category};
    }
    // "code=BHSL" per row, in order.
    static QStringList proposed(const QList<ProposalRow>& rows)
    {
        QStringList out;
        for (const ProposalRow& r : rows)
            out << r.value("YPBM").toString() + "=" + QString::number(r.value("BHSL").toDouble());
        return out;
    }
};

}  // namespace

// What is proposed: sold in the period, maximum above 0, minimum above the stock; the quantity
// fills up to the maximum; a department's own limits only when that one department is asked;
// with all departments the stock of all, the sales of the operator's departments.
TEST_P(ReplenishmentProposalTest, ProposesWhatSoldAndRunsLow)
{
    const struct {
        const char* name;
        ProposalRequest request;
        QString rights;  // the operator's departments; empty: the administrator
        QStringList expected;
    } cases[] = {
        {"one store", march("S1"), {}, {"A1=42", "A5=85", "A6=20"}},
        {"all stores", march("%"), {}, {"A1=42", "A5=32", "A6=20", "A8=40"}},
        {"the other store", march("S2"), {}, {"A8=40"}},
        {"a category and those below it", march("S1", "01"), {}, {"A1=42"}},
        {"sales of the permitted stores only", march("%"), "'S1'", {"A1=42", "A5=32", "A6=20"}},
        {"a period without sales", {QDate(2026, 4, 1), QDate(2026, 4, 30), "%", "%"}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dm->LoginName = c.rights.isEmpty() ? "admin" : "zs";
        dm->DeptRights = c.rights;
        EXPECT_EQ(proposed(ProposeReplenishment(*dm, c.request)), c.expected);
    }
    dm->LoginName = "admin";
    const QList<ProposalRow> rows = ProposeReplenishment(*dm, march("S1"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].value("YPTM").toString(), "69A1");
    EXPECT_DOUBLE_EQ(rows[0].value("KCSL").toDouble(), 8);
    EXPECT_DOUBLE_EQ(rows[0].value("MINSL").toDouble(), 10);
    EXPECT_DOUBLE_EQ(rows[0].value("BHDJ").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(rows[1].value("MINSL").toDouble(), 30) << "S1's own limits";
    EXPECT_TRUE(rows[2].value("KCSL").isNull()) << "no stock rows";
}

// The request's 生成: the generator for its stock department; OK appends the proposal below the
// lines there (quantity, price, amount, packages), again on a second run; 退出 changes nothing.
TEST_P(ReplenishmentProposalTest, TheRequestTakesTheProposalOnOk)
{
    TReplenishmentForm w(nullptr, *dm, QString());
    w.Edit_ID->setText("BH001");
    w.Edit_IDExit();
    ASSERT_TRUE(w.document().isOpen());
    w.cbBM->setCurrentIndex(w.cbBM->findData("S1"));
    w.DepartmentChosen();
    ASSERT_TRUE(w.btGenerate->isEnabled());
    RowSet& lines = w.document().lines();
    const int before = lines.count();
    const auto generate = [&](bool ok) {
        testkit::onNextModal([ok](QWidget* m) {
            auto* g = qobject_cast<TFormXS_BHDGenerate*>(m);
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->DBLookupComboboxEh_BM->currentData().toString(), "S1");
            g->DateTimePicker1->setDate(QDate(2026, 3, 1));
            g->DateTimePicker2->setDate(QDate(2026, 3, 31));
            g->tbGenerate->click();
            EXPECT_EQ(g->proposal().size(), 3);
            (ok ? g->tbOK : g->tbExit)->click();
        });
        w.btGenerate->click();
    };
    generate(false);
    EXPECT_EQ(lines.count(), before);
    generate(true);
    ASSERT_EQ(lines.count(), before + 3);
    EXPECT_EQ(lines.value(before, "YPBM").toString(), "A1");
    EXPECT_EQ(lines.value(before, "YPMC").toString(), QStringLiteral("药品A1"));
    EXPECT_DOUBLE_EQ(lines.value(before, "SL").toDouble(), 42);
    EXPECT_DOUBLE_EQ(lines.value(before, "DJ").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(lines.value(before, "JE").toDouble(), 525);
    EXPECT_DOUBLE_EQ(lines.value(before, "JS").toDouble(), 4);
    EXPECT_DOUBLE_EQ(lines.value(before, "SS").toDouble(), 2);
    EXPECT_DOUBLE_EQ(lines.value(before + 1, "SL").toDouble(), 85);
    generate(true);
    EXPECT_EQ(lines.count(), before + 6);
    EXPECT_EQ(lines.value(before + 3, "YPBM").toString(), "A1") << "a medicine already there gets a second line";
    EXPECT_TRUE(w.document().calcEnabled);
    EXPECT_DOUBLE_EQ(w.document().headerValue("ZJE").toDouble(), 2 * (525 + 85 * 12.5 + 20 * 12.5));
}

// The price column is the cost's: hidden from an operator under HideCost.
TEST_P(ReplenishmentProposalTest, ThePriceIsHiddenUnderHideCost)
{
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide);
        dm->Settings.HideCost = hide;
        TFormXS_BHDGenerate g(nullptr, *dm, "S1");
        g.DateTimePicker1->setDate(QDate(2026, 3, 1));
        g.DateTimePicker2->setDate(QDate(2026, 3, 31));
        g.tbGenerateClick();
        ASSERT_EQ(g.frame->table().count(), 3);
        const int price = g.frame->table().rows().columnIndex("BHDJ");
        EXPECT_EQ(g.DBGridEh1->view()->isColumnHidden(price), hide);
        EXPECT_TRUE(g.DBGridEh1->view()->isColumnHidden(g.frame->table().rows().columnIndex("MJSL")));
    }
}

INSTANTIATE_BOTH_KINDS(ReplenishmentProposalTest);
