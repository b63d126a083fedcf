#include "Kc106Form.h"
#include "TransferReports.h"

#include "DataModuleTest.h"
#include "ScriptedPrompter.h"
#include "db/Db.h"
#include "lists/Pickers.h"
#include "report/PagedResult.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using namespace transfers;

// May 2026 between departments 0101 (below 01, warehouse K1) and 02 (K2, K3). T1 0101→02/K2
// received and accepted; T2 02→0101 at 23:59:59 of the last day, received, not accepted; T3
// 0101→02/K3 not received; T6 02→0101 accepted, a negative line of Y4. T4 is not approved, T5
// of June. The lines' own names differ from the catalogue's.
class TransferReportsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 5, 20);
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('01', '总店', '*', 0, '自营', 'T', ''), "
                         "('0101', '一店', '01', 1, '自营', 'T', ''), ('02', '二店', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_CK (BM, MC, BMBM, QY_FLAG) values ('K1', '一库', '0101', 'T'), "
                         "('K2', '二库', '02', 'T'), ('K3', '三库', '02', 'T')");
        db::exec(conn(), "insert into BM_YPLB (BM, MC, FL, CC, QY_FLAG) values ('01', '西药', '*', 0, 'T'), "
                         "('02', '中药', '*', 0, 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, LB, BJ, QY_FLAG, JP) values ('Y1', '阿莫西林', '01', '', 'T', 'AMXL'), "
                         "('Y3', '板蓝根', '02', '', 'T', 'BLG'), ('Y4', '板蓝根颗粒', '02', '', 'T', 'BLGKL')");
        const auto at = [](int month, int day, QTime t = QTime(9, 0)) { return QDateTime(QDate(2026, month, day), t); };
        doc("T1", at(5, 3), "0101", "K1", "02", "K2", "T", "T", "T",
            {{"Y1", "厂A", 10, 100, 80, 20}, {"Y3", "厂B", 2, 5, 5, 0}});
        doc("T2", at(5, 31, QTime(23, 59, 59)), "02", "K2", "0101", "K1", "T", "T", "F", {{"Y1", "厂B", 4, 48, 40, 8}});
        doc("T3", at(5, 10), "0101", "K1", "02", "K3", "T", "F", "F", {{"Y1", "厂B", 1, 12, 10, 2}});
        doc("T4", at(5, 11), "0101", "K1", "02", "K2", "F", "F", "F", {{"Y1", "厂B", 100, 1000, 800, 200}});
        doc("T5", at(6, 1, QTime(0, 0)), "0101", "K1", "02", "K2", "T", "T", "T", {{"Y1", "厂B", 100, 1000, 800, 200}});
        doc("T6", at(5, 12), "02", "K2", "0101", "K1", "T", "T", "T", {{"Y4", "厂B", -1, -10, -8, -2}});
    }
    struct Line {
        const char* medicine;
        const char* maker;
        double sl, je, cb, ce;
    };
    void doc(const char* id, const QDateTime& rq, const char* from, const char* fromStore, const char* to,
             const char* toStore, const char* approved, const char* received, const char* accepted, const QList<Line>& lines)
    {
        db::exec(conn(), "insert into DBD_ZB (ID, RQ, DCBMBM, DCBMMC, DCCKBM, DRBMBM, DRBMMC, DRCKBM, SH, QR, YS, ZDR) values "
                         "(:id, :rq, :dc, :dcmc, :dcck, :dr, :drmc, :drck, :sh, :qr, :ys, '张三')",
                 {{"id", id}, {"rq", rq}, {"dc", from}, {"dcmc", QStringLiteral("部门") + from}, {"dcck", fromStore},
                  {"dr", to}, {"drmc", QStringLiteral("部门") + to}, {"drck", toStore}, {"sh", approved},
                  {"qr", received}, {"ys", accepted}});
        int nb = 0;
        for (const Line& l : lines) {
            ++nb;
            db::exec(conn(), "insert into DBD_MX (ID, NB, XH, YPBM, YPMC, SCCJ, SL, DJ, JE, DBCB, DBCE) values "
                             "(:id, :nb, :nb, :yp, :mc, :cj, :sl, :dj, :je, :cb, :ce)",
                     {{"id", id}, {"nb", nb}, {"yp", l.medicine}, {"mc", QStringLiteral("行") + l.medicine},
                      {"cj", QString::fromUtf8(l.maker)}, {"sl", l.sl}, {"dj", l.sl != 0 ? l.je / l.sl : 0},
                      {"je", l.je}, {"cb", l.cb}, {"ce", l.ce}});
        }
    }
    static QString cell(const QVariant& v)
    {
        return v.isNull() ? QString() : v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString();
    }
    QStringList summary(Side side, const TransferFilters& base = {})
    {
        TransferFilters f = base;
        f.from = QDate(2026, 5, 1);
        f.to = QDate(2026, 5, 31);
        ResultTable t(conn());
        t.AddColumns(SummaryColumns(false));
        ReadTransferSummary(*dm, side, f, t);
        EXPECT_TRUE(t.count() > 0 && t.isTotalsRow(t.count() - 1));
        QStringList out;
        for (int r = 0; r < t.count(); ++r) {
            QStringList cells;
            for (const char* field : {"YPBM", "YPMC", "DBSL", "DBJE", "DBCB", "DBCE", "DBDJ"})
                cells << cell(t.value(r, field));
            out << cells.join('|');
        }
        return out;
    }
    // The detail's lines as "ID/NB name SL JE", then the count and the two totals.
    QStringList detail(Side side, const TransferFilters& base = {})
    {
        TransferFilters f = base;
        f.from = QDate(2026, 5, 1);
        f.to = QDate(2026, 5, 31);
        PagedResult result(conn(), TransferDetailQuery(*dm, side, f));
        result.Open();
        ResultTable t(conn());
        t.AddColumns(DetailColumns());
        result.ForEachPage([&](const ResultPage& page) { AppendPage(t, page); });
        QStringList out;
        for (int r = 0; r < t.count(); ++r)
            out << QStringLiteral("%1/%2 %3 %4 %5")
                       .arg(t.value(r, "ID").toString(), t.value(r, "NB").toString(), t.value(r, "YPMC").toString(),
                            cell(t.value(r, "SL").toDouble()), cell(t.value(r, "JE").toDouble()));
        out << QStringLiteral("%1 %2 %3").arg(result.count()).arg(result.total("SL").toDouble()).arg(result.total("JE").toDouble());
        return out;
    }
};

const QString kOutTotals = QStringLiteral("|合  计|16|155|127|28|");

}  // namespace

// Out counts every approved transfer of the period (23:59:59 of the last day too), not yet
// received or accepted as well; in only those received and accepted. The average price is
// empty where the quantity is not above 0, the totals row is last and has none.
TEST_P(TransferReportsTest, TheSummariesCountEachSidesTransfers)
{
    EXPECT_EQ(summary(Side::Out),
              (QStringList{QStringLiteral("Y1|阿莫西林|15|160|130|30|10.67"), QStringLiteral("Y3|板蓝根|2|5|5||2.5"),
                           QStringLiteral("Y4|板蓝根颗粒|-1|-10|-8|-2|"), kOutTotals}));
    EXPECT_EQ(summary(Side::In),
              (QStringList{QStringLiteral("Y1|阿莫西林|10|100|80|20|10"), QStringLiteral("Y3|板蓝根|2|5|5||2.5"),
                           QStringLiteral("Y4|板蓝根颗粒|-1|-10|-8|-2|"), QStringLiteral("|合  计|11|95|77|18|")}));
    // The totals against plain sums over the approved lines of May.
    const QVariant je = db::scalar(conn(), "select sum(M.JE) from DBD_ZB Z join DBD_MX M on Z.ID=M.ID where Z.SH='T' "
                                           "and Z.RQ>=:a and Z.RQ<:b",
                                   {{"a", QDateTime(QDate(2026, 5, 1), QTime(0, 0))}, {"b", QDateTime(QDate(2026, 6, 1), QTime(0, 0))}});
    EXPECT_DOUBLE_EQ(je.toDouble(), 155);
}

// Each side's department (and those below it) and warehouse, the category, and the operator's
// departments on the window's own side under 全部 while the other side is any.
TEST_P(TransferReportsTest, TheSidesFilterAndTheOwnSideIsThePermittedOne)
{
    const QStringList from0101{QStringLiteral("Y1|阿莫西林|11|112|90|22|10.18"), QStringLiteral("Y3|板蓝根|2|5|5||2.5"),
                               QStringLiteral("|合  计|13|117|95|22|")};
    TransferFilters f;
    f.sendingDepartment = "01";
    EXPECT_EQ(summary(Side::Out, f), from0101);
    f = {};
    f.receivingDepartment = "02";
    EXPECT_EQ(summary(Side::Out, f), from0101);
    f.receivingWarehouse = "K2";
    EXPECT_EQ(summary(Side::Out, f),
              (QStringList{QStringLiteral("Y1|阿莫西林|10|100|80|20|10"), QStringLiteral("Y3|板蓝根|2|5|5||2.5"),
                           QStringLiteral("|合  计|12|105|85|20|")}));
    f = {};
    f.category = "02";
    EXPECT_EQ(summary(Side::In, f),
              (QStringList{QStringLiteral("Y3|板蓝根|2|5|5||2.5"), QStringLiteral("Y4|板蓝根颗粒|-1|-10|-8|-2|"),
                           QStringLiteral("|合  计|1|-5|-3|-2|")}));

    dm->LoginName = "zs";
    dm->OperatorCode = "zs";
    dm->DeptRights = "'0101'";
    dm->OtherRights = "'SEE_ALL_YP'";
    EXPECT_EQ(summary(Side::Out), from0101);
    EXPECT_EQ(summary(Side::In), (QStringList{QStringLiteral("Y4|板蓝根颗粒|-1|-10|-8|-2|"), QStringLiteral("|合  计|-1|-10|-8|-2|")}));
    dm->DeptRights = "";
    EXPECT_EQ(summary(Side::Out), (QStringList{QStringLiteral("|合  计|||||")}));
}

// The details list the lines by number and line with the line's own names; number, medicine
// code and manufacturer name filter; the footer counts and sums what is listed.
TEST_P(TransferReportsTest, TheDetailsListTheLinesWithTheirFilters)
{
    EXPECT_EQ(detail(Side::Out), (QStringList{"T1/1 行Y1 10 100", "T1/2 行Y3 2 5", "T2/1 行Y1 4 48", "T3/1 行Y1 1 12",
                                              "T6/1 行Y4 -1 -10", "5 16 155"}));
    EXPECT_EQ(detail(Side::In), (QStringList{"T1/1 行Y1 10 100", "T1/2 行Y3 2 5", "T6/1 行Y4 -1 -10", "3 11 95"}));
    const struct {
        const char* name;
        QString number, medicine, maker;
        QStringList expected;
    } cases[] = {
        {"number", "T1", "", "", {"T1/1 行Y1 10 100", "T1/2 行Y3 2 5", "2 12 105"}},
        {"medicine", "", "Y1", "", {"T1/1 行Y1 10 100", "T2/1 行Y1 4 48", "T3/1 行Y1 1 12", "3 15 160"}},
        {"manufacturer", "", "", QStringLiteral("厂A"), {"T1/1 行Y1 10 100", "1 10 100"}},
        {"nothing", "T9", "", "", {"0 0 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransferFilters f;
        f.number = c.number;
        f.medicine = c.medicine;
        f.manufacturer = c.maker;
        EXPECT_EQ(detail(Side::Out, f), c.expected);
    }
}

// The summary window: the warehouse boxes follow their departments, the franchise store and
// the operator without the cost right lose their money columns after a run.
TEST_P(TransferReportsTest, TheSummaryWindowHidesWhatTheOperatorMayNotSee)
{
    const auto hiddenAfterRun = [&](TTransferReportForm& w) {
        w.DateTimePicker1->setDate(QDate(2026, 5, 1));
        w.DateTimePicker2->setDate(QDate(2026, 5, 31));
        w.tbHZ->click();
        QStringList hidden;
        for (const char* f : {"DBSL", "DBJE", "DBCB", "DBCE", "DBDJ"})
            if (w.DBGridEh1->view()->isColumnHidden(w.DBGridEh1->columnOf(f)))
                hidden << f;
        return hidden;
    };
    {
        TFormKc106 w(nullptr, *dm);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("调出药品汇总表"));
        EXPECT_FALSE(w.DBLookupComboboxEh_DCCK->isEnabled());
        w.DBLookupComboboxEh_DCBM->setCurrentIndex(w.DBLookupComboboxEh_DCBM->findData("02"));
        EXPECT_TRUE(w.DBLookupComboboxEh_DCCK->isEnabled());
        EXPECT_GE(w.DBLookupComboboxEh_DCCK->findData("K3"), 1);
        w.DBLookupComboboxEh_DCBM->setCurrentIndex(w.DBLookupComboboxEh_DCBM->findData("%"));
        EXPECT_FALSE(w.DBLookupComboboxEh_DCCK->isEnabled());
        EXPECT_EQ(hiddenAfterRun(w), QStringList{});
        EXPECT_EQ(w.table().count(), 4);
    }
    dm->Settings.IsFranchiseDept = true;
    {
        TFormKc108 w(nullptr, *dm);
        EXPECT_EQ(hiddenAfterRun(w), (QStringList{"DBCB", "DBCE"}));
    }
    dm->Settings.HideCost = true;
    {
        TFormKc106 w(nullptr, *dm);
        EXPECT_EQ(hiddenAfterRun(w), (QStringList{"DBJE", "DBCB", "DBCE", "DBDJ"}));
    }
}

// The detail window: a typed medicine text that several medicines match opens the choice list;
// cancelled, the text stays without a name and filters as an exact code. A manufacturer that
// none matches is told and does not filter.
TEST_P(TransferReportsTest, TheDetailWindowsBoxesFindOrTell)
{
    db::exec(conn(), "insert into BM_SCCJ (BM, MC, JP, QY_FLAG) values ('C1', '厂A', 'CA', 'T')");
    TFormKc107 w(nullptr, *dm);
    w.DateTimePicker1->setDate(QDate(2026, 5, 1));
    w.DateTimePicker2->setDate(QDate(2026, 5, 31));
    w.Edit_SCCJ->setText("CA");
    w.Edit_SCCJExit();
    EXPECT_EQ(w.Edit_SCCJ->text(), "C1");
    EXPECT_EQ(w.stSCCJ->text(), QStringLiteral("厂A"));
    w.tbHZ->click();
    EXPECT_EQ(w.table().count(), 1);
    EXPECT_EQ(w.DBGridEh1->footerText(w.DBGridEh1->columnOf("ID")), "1");

    testkit::ScriptedPrompter prompter;
    w.Edit_SCCJ->setText("ZZ");
    w.Edit_SCCJExit();
    EXPECT_TRUE(w.stSCCJ->text().isEmpty());
    w.tbHZ->click();
    EXPECT_EQ(w.table().count(), 5);
    w.Edit_YPBM->setText("QQ");
    w.Edit_YPBMExit();
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("无符合条件的生产厂家！"), QStringLiteral("无符合条件的药品！")}));
    w.Edit_YPBM->setText("Y1");
    w.Edit_YPBMExit();
    EXPECT_EQ(w.stYPMC->text(), QStringLiteral("阿莫西林"));
    w.tbHZ->click();
    EXPECT_EQ(w.table().count(), 3);

    // "BLG" matches Y3 and Y4: the choice list; cancelled (none there), the text stays without a
    // name and filters as an exact code, which no line has.
    w.Edit_YPBM->setText("BLG");
    w.Edit_YPBMExit();
    EXPECT_EQ(w.Edit_YPBM->text(), "BLG");
    EXPECT_TRUE(w.stYPMC->text().isEmpty());
    w.tbHZ->click();
    EXPECT_EQ(w.table().count(), 0);
    EXPECT_EQ(w.DBGridEh1->footerText(w.DBGridEh1->columnOf("ID")), "0");
    // The list's second row chosen: Y4, whose one line is listed.
    struct Choose : Pickers::Picker {
        bool Run() override { return true; }
        QVariantMap Result() const override { return {{"Row", 1}}; }
    };
    Pickers::Register("TFormShowYP", [](QWidget*, Pickers::Request&) -> std::unique_ptr<Pickers::Picker> {
        return std::make_unique<Choose>();
    });
    w.Edit_YPBM->setText("BLG");
    w.Edit_YPBMExit();
    Pickers::Unregister("TFormShowYP");
    EXPECT_EQ(w.Edit_YPBM->text(), "Y4");
    EXPECT_EQ(w.stYPMC->text(), QStringLiteral("板蓝根颗粒"));
    w.tbHZ->click();
    ASSERT_EQ(w.table().count(), 1);
    EXPECT_EQ(w.table().value(0, "ID").toString(), "T6");
}

INSTANTIATE_BOTH_KINDS(TransferReportsTest);
