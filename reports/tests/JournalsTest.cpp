#include "CX_LSZ_CGForm.h"
#include "CX_LSZ_XSForm.h"
#include "Journals.h"

#include "DataModuleTest.h"
#include "ScriptedPrompter.h"
#include "db/Db.h"
#include "lists/QueryConditionsForm.h"
#include "report/PagedResult.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

using namespace journals;

// May 2026, departments 0101 (below 01) and 02. Purchases: R1 and the return T1 at the same
// second (the return after it), R2 the day before without an open amount, R3 unapproved, R4 of
// 02; Y9 has no category row. Sales: S1 paid cash and card, S2 cash with 5 open, the return B1
// by card at S1's second.
class JournalsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 5, 20);
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('01', '总店', '*', 0, '自营', 'T', ''), "
                         "('0101', '一店', '01', 1, '自营', 'T', ''), ('02', '二店', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YPLB (BM, MC, FL, CC, QY_FLAG) values ('01', '西药', '*', 0, 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, LB, BJ, QY_FLAG) values ('Y1', '阿莫西林', '01', '', 'T'), "
                         "('Y3', '板蓝根', '01', '', 'T'), ('Y9', '无类', '09', '', 'T')");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T'), ('02', '刷卡', 1, 'T'), "
                         "('09', '内部', 9, 'T')");
        const QDateTime may3(QDate(2026, 5, 3), QTime(9, 0));
        const QDateTime may2(QDate(2026, 5, 2), QTime(10, 0));
        doc("RKD", "R1", may3, "0101", "G1", "T", 10, {{"Y1", "厂A", 10, 100, 13, 113, 5}, {"Y3", "厂B", 2, 20, 2.6, 22.6, 0}});
        doc("THD", "T1", may3, "0101", "G1", "T", 0, {{"Y1", "厂A", 1, 10, 1.3, 11.3, 0.5}});
        doc("RKD", "R2", may2, "0101", "G2", "T", QVariant(), {{"Y1", "厂B", 3, 30, 3.9, 33.9, 0}, {"Y9", "厂B", 1, 1, 0, 1, 0}});
        doc("RKD", "R3", may2, "0101", "G1", "F", 0, {{"Y1", "厂A", 50, 500, 65, 565, 0}});
        doc("RKD", "R4", QDateTime(QDate(2026, 5, 31), QTime(23, 59, 59)), "02", "G1", "T", 0, {{"Y3", "厂A", 4, 40, 5.2, 45.2, 0}});
        doc("XSD", "S1", may3, "0101", "K1", "T", 0, {{"Y1", "厂A", 2, 30, 3.9, 33.9, 1}});
        doc("XSD", "S2", QDateTime(QDate(2026, 5, 4), QTime(9, 0)), "0101", "K2", "T", 5, {{"Y3", "厂B", 1, 8, 1, 9, 0}});
        doc("XTD", "B1", may3, "0101", "K1", "T", 0, {{"Y1", "厂A", 1, 15, 1.95, 16.95, 0}});
        db::exec(conn(), "insert into XSD_JS (ID, XH, BM, MC) values ('S1', 1, '01', '现金'), ('S1', 2, '02', '刷卡'), "
                         "('S2', 1, '01', '现金')");
        db::exec(conn(), "insert into XTD_JS (ID, XH, BM, MC) values ('B1', 1, '02', '刷卡')");
    }
    struct Line {
        const char* medicine;
        const char* maker;
        double sl, je, se, hj, zkje;
    };
    void doc(const QString& kind, const char* id, const QDateTime& rq, const char* dept, const char* partner,
             const char* approved, const QVariant& open, const QList<Line>& lines)
    {
        db::exec(conn(), "insert into " + kind + "_ZB (ID, RQ, BMBM, BMMC, DWBM, DWMC, SH, WJS) values "
                         "(:id, :rq, :bm, :bmmc, :dw, :dwmc, :sh, :wjs)",
                 {{"id", id}, {"rq", rq}, {"bm", dept}, {"bmmc", QStringLiteral("部门") + dept}, {"dw", partner},
                  {"dwmc", QStringLiteral("单位") + partner}, {"sh", approved}, {"wjs", open}});
        const bool sale = kind == "XSD" || kind == "XTD";
        int nb = 0;
        for (const Line& l : lines) {
            ++nb;
            db::exec(conn(), "insert into " + kind + "_MX (ID, NB, XH, YPBM, YPMC, SCCJ, SCPH, SL, YJ, ZK, DJ, JE, RT, SE, HJ, ZKJE" +
                                 (sale ? QString(", CBJJ, XSCB, XSML") : QString()) +
                                 ") values (:id, :nb, :nb, :yp, :mc, :cj, :ph, :sl, :yj, 90, :dj, :je, 13, :se, :hj, :zkje" +
                                 (sale ? QString(", 6, :cb, :ml") : QString()) + ")",
                     {{"id", id}, {"nb", nb}, {"yp", l.medicine}, {"mc", QStringLiteral("行") + l.medicine},
                      {"cj", QString::fromUtf8(l.maker)}, {"ph", QStringLiteral("P") + id}, {"sl", l.sl},
                      {"yj", l.je / l.sl + 1}, {"dj", l.je / l.sl}, {"je", l.je}, {"se", l.se}, {"hj", l.hj},
                      {"zkje", l.zkje}, {"cb", 6 * l.sl}, {"ml", l.je - 6 * l.sl}});
        }
    }
    static QString cell(const QVariant& v)
    {
        return v.isNull() ? QString() : v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString();
    }
    // "DJLX DJID/NB SL JE …" per row, then the count and the footers.
    QStringList list(Flow flow, JournalFilters f = {}, const QStringList& more = {})
    {
        f.from = QDate(2026, 5, 1);
        f.to = QDate(2026, 5, 31);
        PagedQuery q = JournalQuery(*dm, flow, f);
        q.pageSize = 2;  // pages across the same second
        q.readWholeUpTo = 0;
        PagedResult result(conn(), q);
        result.Open();
        ResultTable t(conn());
        t.AddColumns(JournalColumns(flow));
        result.ForEachPage([&](const ResultPage& page) { AppendPage(t, page); });
        QStringList out;
        for (int r = 0; r < t.count(); ++r) {
            QStringList cells{t.value(r, "DJLX").toString() + u' ' + t.value(r, "DJID").toString() + u'/' +
                              t.value(r, "NB").toString()};
            for (const QString& field : QStringList{"SL", "DJ", "JE", "HJ"} + more)
                cells << cell(t.value(r, field));
            out << cells.join(' ');
        }
        QStringList totals{QString::number(result.count())};
        for (const QString& field : QStringList{"SL", "JE", "SE", "HJ", "ZKJE"} + more)
            if (field != "DJ" && field != "CBJJ")
                totals << cell(result.total(field).toDouble());
        out << totals.join(' ');
        return out;
    }
    double plain(const QString& kind, const QString& column)
    {
        return db::scalar(conn(), "select sum(M." + column + ") from " + kind + "_ZB Z join " + kind +
                                      "_MX M on Z.ID=M.ID join BM_YP Y on M.YPBM=Y.BM join BM_YPLB L on Y.LB=L.BM "
                                      "where Z.SH='T' and Z.RQ>=:a and Z.RQ<:b",
                          {{"a", QDateTime(QDate(2026, 5, 1), QTime(0, 0))}, {"b", QDateTime(QDate(2026, 6, 1), QTime(0, 0))}})
            .toDouble();
    }
};

}  // namespace

// Every approved line in date order, a return after the document of the same second, its
// quantity and amounts negated but not its prices; lines without a category row are left out;
// the footers are net of returns and agree with plain sums.
TEST_P(JournalsTest, ThePurchaseJournalListsLinesWithReturnsNegated)
{
    const QStringList all{QStringLiteral("采购入库单 R2/1 3 10 30 33.9"), QStringLiteral("采购入库单 R1/1 10 10 100 113"),
                          QStringLiteral("采购入库单 R1/2 2 10 20 22.6"), QStringLiteral("采购退货单 T1/1 -1 10 -10 -11.3"),
                          QStringLiteral("采购入库单 R4/1 4 10 40 45.2"), "5 18 180 23.4 203.4 4.5"};
    EXPECT_EQ(list(Flow::Purchase), all);
    EXPECT_DOUBLE_EQ(plain("RKD", "JE") - plain("THD", "JE"), 180);
    EXPECT_DOUBLE_EQ(plain("RKD", "HJ") - plain("THD", "HJ"), 203.4);

    const struct {
        const char* name;
        JournalFilters::Settled settled;
        QString dept, partner;
        QStringList expected;
    } cases[] = {
        {"open", JournalFilters::Settled::Open, "%", "",
         {QStringLiteral("采购入库单 R1/1 10 10 100 113"), QStringLiteral("采购入库单 R1/2 2 10 20 22.6"), "2 12 120 15.6 135.6 5"}},
        {"closed", JournalFilters::Settled::Closed, "%", "",
         {QStringLiteral("采购入库单 R2/1 3 10 30 33.9"), QStringLiteral("采购退货单 T1/1 -1 10 -10 -11.3"),
          QStringLiteral("采购入库单 R4/1 4 10 40 45.2"), "3 6 60 7.8 67.8 -0.5"}},
        {"department 01", JournalFilters::Settled::Any, "01", "G2", {QStringLiteral("采购入库单 R2/1 3 10 30 33.9"), "1 3 30 3.9 33.9 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        JournalFilters f;
        f.settled = c.settled;
        f.department = c.dept;
        f.partner = c.partner;
        EXPECT_EQ(list(Flow::Purchase, f), c.expected);
    }
}

// The conditions dialog's number and manufacturer reach both parts through their columns.
TEST_P(JournalsTest, ConditionsOnNumberAndManufacturerFilterDocumentsAndReturns)
{
    const auto item = [](const char* caption, const char* column) {
        ConditionItem i;
        i.set = "LSZ_CG";
        i.caption = QString::fromUtf8(caption);
        i.kind = "string";
        i.column = column;
        return i;
    };
    const QList<ConditionItem> items{item("单据编号", "DJID"), item("生产厂家", "SCCJ")};
    const auto filterOf = [&](int i, const char* text) {
        ConditionInput input;
        input.text = QString::fromUtf8(text);
        return BuildConditionFilter(conn(), JournalConditionItems(Flow::Purchase, items), MakeConditions(items[i], input));
    };
    JournalFilters f;
    f.extra = filterOf(1, "厂A");
    EXPECT_EQ(list(Flow::Purchase, f),
              (QStringList{QStringLiteral("采购入库单 R1/1 10 10 100 113"), QStringLiteral("采购退货单 T1/1 -1 10 -10 -11.3"),
                           QStringLiteral("采购入库单 R4/1 4 10 40 45.2"), "3 13 130 16.9 146.9 4.5"}));
    f.extra = filterOf(0, "1");
    EXPECT_EQ(list(Flow::Purchase, f),
              (QStringList{QStringLiteral("采购入库单 R1/1 10 10 100 113"), QStringLiteral("采购入库单 R1/2 2 10 20 22.6"),
                           QStringLiteral("采购退货单 T1/1 -1 10 -10 -11.3"), "3 11 110 14.3 124.3 4.5"}));
}

// The sales journal: cost and margin negated on a return, the average cost not; a settlement
// method keeps the documents with a line of it (a split payment under both), all their lines.
TEST_P(JournalsTest, TheSalesJournalFiltersBySettlementMethod)
{
    const QStringList more{"CBJJ", "XSCB", "XSML"};
    EXPECT_EQ(list(Flow::Sales, {}, more),
              (QStringList{QStringLiteral("销售出库单 S1/1 2 15 30 33.9 6 12 18"), QStringLiteral("销售退货单 B1/1 -1 15 -15 -16.95 6 -6 -9"),
                           QStringLiteral("销售出库单 S2/1 1 8 8 9 6 6 2"), "3 2 23 2.95 25.95 1 12 11"}));
    JournalFilters cash;
    cash.method = "01";
    EXPECT_EQ(list(Flow::Sales, cash),
              (QStringList{QStringLiteral("销售出库单 S1/1 2 15 30 33.9"), QStringLiteral("销售出库单 S2/1 1 8 8 9"), "2 3 38 4.9 42.9 1"}));
    JournalFilters card;
    card.method = "02";
    EXPECT_EQ(list(Flow::Sales, card),
              (QStringList{QStringLiteral("销售出库单 S1/1 2 15 30 33.9"), QStringLiteral("销售退货单 B1/1 -1 15 -15 -16.95"),
                           "2 1 15 1.95 16.95 1"}));
}

// The window: the settlement boxes exclude each other, a run pages the journal with the count
// under DJLX, the cost columns hide without the right, the methods list LX < 9 under 全部, and
// a double click on a line names a document window that is not there.
TEST_P(JournalsTest, TheJournalWindowsRunAndOpenTheDocument)
{
    dm->Settings.HideCost = true;
    TFormCX_LSZ_CG w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("药品采购流水帐"));
    w.CheckBox1->setChecked(true);
    w.CheckBox2->setChecked(true);
    EXPECT_FALSE(w.CheckBox1->isChecked());
    w.CheckBox2->setChecked(false);
    w.DateTimePicker1->setDate(QDate(2026, 5, 1));
    w.DateTimePicker2->setDate(QDate(2026, 5, 31));
    w.tbHZ->click();
    EXPECT_EQ(w.table().count(), 5);
    EXPECT_EQ(w.DBGridEh1->footerText(w.DBGridEh1->columnOf("DJLX")), "5");
    for (const char* cost : {"YJ", "DJ", "SE", "JE", "HJ"})
        EXPECT_TRUE(w.DBGridEh1->view()->isColumnHidden(w.DBGridEh1->columnOf(cost))) << cost;
    EXPECT_FALSE(w.DBGridEh1->view()->isColumnHidden(w.DBGridEh1->columnOf("SL")));
    // The designed layout hides tax, totals and staff while the operator has none of his own.
    for (const char* off : {"YBBM", "RT", "ZKJE", "JBRMC", "ZK"})
        EXPECT_TRUE(w.DBGridEh1->view()->isColumnHidden(w.DBGridEh1->columnOf(off))) << off;
    EXPECT_FALSE(w.DBGridEh1->view()->isColumnHidden(w.DBGridEh1->columnOf("PJHM")));
    testkit::ScriptedPrompter prompter;
    w.DBGridEh1DblClick(1);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("采购入库单"))) << prompter.last().text.toStdString();

    TFormCX_LSZ_XS s(nullptr, *dm);
    EXPECT_EQ(s.DBLookupComboBox_JSFS->count(), 3);  // 全部, 现金, 刷卡
    EXPECT_EQ(s.DBLookupComboBox_JSFS->currentData().toString(), "%");
}

INSTANTIATE_BOTH_KINDS(JournalsTest);
