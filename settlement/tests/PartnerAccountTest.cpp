#include "JS106Form.h"
#include "PartnerAccount.h"
#include "SettlementWindows.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "FakeDocumentWindow.h"
#include "app/MainForm.h"
#include "catalogue/AccountSetBuilder.h"
#include "catalogue/Catalogue.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QColor>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using namespace settlement;

// Partner P1's account in May 2026, "today" 20 May. An approved opening document Q1 of 1 January
// (receivable 100, advance paid 50, a member line of 20 that moves nothing) and three April
// documents make the opening: receivable 900/800, payable 500, advance received 300. Then one
// document of each kind in May, worked by hand in the comments of the expected table. Never
// counted: an unapproved stock-in, one of June, one of partner P2 (counted only with every
// partner), an order with nothing to settle; an income without partner and an expense with a
// null partner (left out with every partner, as they have none).
class PartnerAccountTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 5, 20);
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX) values ('P1', '甲供应商', 'JGYS', 1), "
                         "('P2', '乙客户', 'YKH', 2), ('M1', '会员丙', 'HYB', 3)");
        db::exec(conn(), "insert into QCWLD_ZB (ID, RQ, SH) values ('Q1', :rq, 'T')", {{"rq", at(1, 1, 0)}});
        db::exec(conn(), "insert into QCWLD_MX (ID, XH, DWBM, KXLX, YJS, WJS) values ('Q1', 1, 'P1', '应收账款', 100, 100), "
                         "('Q1', 2, 'P1', '预付账款', 50, 0), ('Q1', 3, 'P1', '储值卡', 20, 20)");
        header("RKD_ZB", "RKD0", at(4, 10, 10), {{"YJS", 500}, {"XJS", 0}, {"WJS", 500}});
        header("XSD_ZB", "XSD0", at(4, 12, 10), {{"YJS", 800}, {"XJS", 800}, {"CZJE", 0}, {"WJS", 0}});
        header("SKD_ZB", "SKD0", at(4, 15, 10), {{"ZJE", 300}, {"BJ", "T"}, {"WJS", 300}});

        header("RKD_ZB", "RKD1", at(5, 2, 10), {{"YJS", 1000}, {"XJS", 300}, {"WJS", 700}});
        header("THD_ZB", "THD1", at(5, 3, 9), {{"YJS", 60}, {"XJS", 60}, {"WJS", 0}});
        header("XSD_ZB", "XSD1", at(5, 4, 15), {{"YJS", 500}, {"XJS", 500}, {"CZJE", 200}, {"WJS", 0}});
        header("XTD_ZB", "XTD1", at(5, 5, 11), {{"YJS", 40}, {"XJS", 40}, {"CZJE", 10}, {"WJS", 0}});
        header("SKD_ZB", "SKD1", at(5, 6, 10), {{"ZJE", 150}, {"BJ", "T"}, {"WJS", 150}});
        header("SKD_ZB", "SKD2", at(5, 6, 11), {{"ZJE", 250}, {"BJ", "F"}, {"YSE", 200}, {"YFE", 50}, {"WJS", 5}});
        header("FKD_ZB", "FKD1", at(5, 7, 10), {{"ZJE", 80}, {"BJ", "T"}, {"WJS", 80}});
        header("FKD_ZB", "FKD2", at(5, 7, 11), {{"ZJE", 95}, {"BJ", "F"}, {"YFE", 100}, {"YSE", -5}, {"WJS", 0}});
        for (int type = 0; type < 4; ++type)
            header("HXD_ZB", QString("HXD%1").arg(type), at(5, 8, 10 + type), {{"ZJE", 30 - 10 * std::min(type, 2) + 5 * (type == 3)}, {"LX", type}});
        header("CZD_ZB", "CZD1", at(5, 9, 10), {{"HJ", 40}});
        header("SRD_ZB", "SRD1", at(5, 10, 10), {{"ZJE", 70}, {"XJS", 20}, {"WJS", 50}});
        header("ZCD_ZB", "ZCD1", at(5, 11, 10), {{"ZJE", 90}, {"XJS", 90}, {"WJS", 0}});
        header("DHD_ZB", "DHD1", at(5, 12, 10), {{"YJS", 25}, {"WJS", 25}});
        header("XDD_ZB", "XDD1", at(5, 12, 10), {{"YJS", 35}, {"WJS", 35}});

        header("RKD_ZB", "RKD9", at(5, 13, 10), {{"YJS", 9}, {"XJS", 0}, {"WJS", 9}}, "P1", "F");
        header("RKD_ZB", "RKD7", at(6, 1, 0), {{"YJS", 7}, {"XJS", 0}, {"WJS", 7}});
        header("RKD_ZB", "RKD8", at(5, 13, 10), {{"YJS", 8}, {"XJS", 0}, {"WJS", 8}}, "P2");
        header("DHD_ZB", "DHD2", at(5, 13, 10), {{"YJS", 0}, {"WJS", 0}});
        header("SRD_ZB", "SRD8", at(5, 13, 10), {{"ZJE", 6}, {"XJS", 0}, {"WJS", 6}}, "");
        header("ZCD_ZB", "ZCD8", at(5, 13, 10), {{"ZJE", 4}, {"XJS", 0}, {"WJS", 4}}, QString());
    }
    static QDateTime at(int month, int day, int hour) { return QDateTime(QDate(2026, month, day), QTime(hour, 0)); }
    void header(const QString& table, const QString& id, const QDateTime& rq, const QList<QPair<QString, QVariant>>& amounts,
                const QString& partner = "P1", const QString& approved = "T")
    {
        QString columns = "ID, RQ, ZY, SH, DWBM", values = ":id, :rq, :zy, :sh, :dw";
        QList<QPair<QString, QVariant>> params{
            {"id", id}, {"rq", rq}, {"zy", "摘要" + id}, {"sh", approved}, {"dw", partner.isNull() ? QVariant() : QVariant(partner)}};
        for (const auto& [column, value] : amounts) {
            columns += ", " + column;
            values += ", :" + column.toLower();
            params.append({column.toLower(), value});
        }
        db::exec(conn(), QString("insert into %1 (%2) values (%3)").arg(table, columns, values), params);
    }
    PartnerAccountResult read(ResultTable& t, const QDate& from, const QDate& to, const QString& partner = "P1")
    {
        t.AddColumns(PartnerAccountColumns());
        return ReadPartnerAccount(conn(), t, {from, to, partner, QDate(2026, 5, 20)});
    }
    // Each row as "LX|ID" and its non-empty amounts "FIELD=value".
    static QStringList listed(const ResultTable& t)
    {
        QStringList out;
        for (int r = 0; r < t.count(); ++r) {
            QStringList cells{t.value(r, "LX").toString(), t.value(r, "ID").toString()};
            for (const ResultColumn& c : t.columns())
                if (c.type == "numeric" && !t.value(r, c.field).isNull())
                    cells << c.field + "=" + QString::number(t.value(r, c.field).toDouble());
            out << cells.join('|');
        }
        return out;
    }
};

// The thirteen kinds against the hand-worked account: opening line, each row's movements and the
// balances of the accounts it moves (a balance back to 0 is empty), the open amount, the period's
// and the cumulative lines, and the net balance.
TEST_P(PartnerAccountTest, TheThirteenKindsMoveTheFourAccounts)
{
    ResultTable t(conn());
    const PartnerAccountResult r = read(t, QDate(2026, 5, 1), QDate(2026, 5, 31));
    EXPECT_FALSE(r.crossesYear);
    EXPECT_EQ(r.readFrom, QDate(2026, 1, 1)) << "the year has an opening document";
    EXPECT_EQ(listed(t),
              (QStringList{
                  "期初发生额及余额||YS_ZJ=900|YS_JS=800|YS_YE=100|YF_ZJ=500|YF_YE=500|US_ZJ=300|US_YE=300|UF_ZJ=50|UF_YE=50",
                  "采购入库单|RKD1|YF_ZJ=1000|YF_JS=300|YF_YE=1200|BDWJS=700",  // 1000 to settle, 300 at once
                  "采购退货单|THD1|YS_ZJ=60|YS_JS=60|YS_YE=100",
                  "销售出库单|XSD1|YS_ZJ=500|YS_JS=300|YS_YE=300|US_JS=200|US_YE=100",  // 200 of 500 from the advance
                  "销售退货单|XTD1|YF_ZJ=40|YF_JS=30|YF_YE=1210|US_ZJ=10|US_YE=110",
                  "收款单|SKD1|US_ZJ=150|US_YE=260|BDWJS=150",         // an advance
                  "收款单|SKD2|YS_JS=200|YS_YE=100|UF_JS=50",          // both splits; the advance paid back to 0
                  "付款单|FKD1|UF_ZJ=80|UF_YE=80|BDWJS=80",
                  "付款单|FKD2|YF_JS=100|YF_YE=1110",                  // a split below 0 moves nothing
                  "核销单|HXD0|YS_JS=30|YS_YE=70|US_JS=30|US_YE=230",
                  "核销单|HXD1|YF_JS=20|YF_YE=1090|UF_JS=20|UF_YE=60",
                  "核销单|HXD2|YS_JS=10|YS_YE=60|YF_JS=10|YF_YE=1080",
                  "核销单|HXD3",                                      // type 3: a row without amounts
                  "充值单|CZD1|US_ZJ=40|US_YE=270",
                  "收入单|SRD1|YS_ZJ=70|YS_JS=20|YS_YE=110|BDWJS=50",
                  "支出单|ZCD1|YF_ZJ=90|YF_JS=90|YF_YE=1080",
                  "采购订货单|DHD1|UF_ZJ=25|UF_YE=85|BDWJS=25",
                  "销售订货单|XDD1|US_ZJ=35|US_YE=305|BDWJS=35",
                  "本期发生额||YS_ZJ=630|YS_JS=620|YF_ZJ=1130|YF_JS=550|US_ZJ=235|US_JS=230|UF_ZJ=105|UF_JS=70",
                  "累计发生额及余额||YS_ZJ=1530|YS_JS=1420|YS_YE=110|YF_ZJ=1630|YF_JS=550|YF_YE=1080|US_ZJ=535|US_JS=230|"
                  "US_YE=305|UF_ZJ=155|UF_JS=70|UF_YE=85"}));
    EXPECT_DOUBLE_EQ(r.netBalance, 110 - 1080 - 305 + 85);
    // The delivery note by its day, the others with their time; the opening line undated first,
    // the two summary lines dated today.
    EXPECT_TRUE(t.value(0, "RQ").isNull());
    EXPECT_EQ(t.value(3, "RQ").toDateTime(), at(5, 4, 0));
    EXPECT_EQ(t.value(1, "RQ").toDateTime(), at(5, 2, 10));
    EXPECT_EQ(t.value(19, "RQ").toDateTime(), at(5, 20, 0));
    EXPECT_EQ(t.value(19, "SORT").toInt(), kAccountTotalSort);
}

// Every partner together: P2's stock-in counts, the income and expense without partner do not.
// A start after the end puts every row into the opening line.
TEST_P(PartnerAccountTest, EveryPartnerAndAStartAfterTheEnd)
{
    ResultTable all(conn());
    EXPECT_DOUBLE_EQ(read(all, QDate(2026, 5, 1), QDate(2026, 5, 31), "").netBalance, 110 - 1088 - 305 + 85);
    QStringList ids;
    for (int r = 0; r < all.count(); ++r)
        ids << all.value(r, "ID").toString();
    EXPECT_TRUE(ids.contains("RKD8"));
    EXPECT_FALSE(ids.contains("SRD8") || ids.contains("ZCD8")) << ids.join(",").toStdString();
    EXPECT_FALSE(ids.contains("RKD9") || ids.contains("RKD7") || ids.contains("DHD2"));
    // The balances are those of both partners together: P1's and P2's stock-in of 8.
    EXPECT_EQ(listed(all).constLast(), "累计发生额及余额||YS_ZJ=1530|YS_JS=1420|YS_YE=110|YF_ZJ=1638|YF_JS=550|YF_YE=1088|"
                                       "US_ZJ=535|US_JS=230|US_YE=305|UF_ZJ=155|UF_JS=70|UF_YE=85");

    ResultTable none(conn());
    read(none, QDate(2026, 6, 1), QDate(2026, 5, 31));
    const QStringList rows = listed(none);
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1], "本期发生额|");
    EXPECT_EQ(rows[2].section('|', 2), rows[0].section('|', 2)) << "the cumulative line is the opening";
    EXPECT_TRUE(rows[0].contains("YF_YE=1080")) << rows[0].toStdString();
    // A code no partner has: the summary lines alone.
    ResultTable nobody(conn());
    read(nobody, QDate(2026, 5, 1), QDate(2026, 5, 31), "X9");
    EXPECT_EQ(listed(nobody), (QStringList{"期初发生额及余额|", "本期发生额|", "累计发生额及余额|"}));
}

// The split at the start date, kind by kind: with the start on 13 May every kind of the fixture
// lies before it and the opening line holds what the cumulative line held above; with the start
// on 4 May the stock-in and the purchase return of 2 and 3 May go in, while the delivery note of
// 4 May 15:00 (by its day) is the first row shown, its balances carried on from the opening.
TEST_P(PartnerAccountTest, RowsBeforeTheStartMakeTheOpeningLine)
{
    const struct {
        QDate from;
        QString opening, first;
    } cases[] = {
        {QDate(2026, 5, 13),
         "期初发生额及余额||YS_ZJ=1530|YS_JS=1420|YS_YE=110|YF_ZJ=1630|YF_JS=550|YF_YE=1080|US_ZJ=535|US_JS=230|US_YE=305|"
         "UF_ZJ=155|UF_JS=70|UF_YE=85",
         "本期发生额|"},
        {QDate(2026, 5, 4),
         "期初发生额及余额||YS_ZJ=960|YS_JS=860|YS_YE=100|YF_ZJ=1500|YF_JS=300|YF_YE=1200|US_ZJ=300|US_YE=300|UF_ZJ=50|UF_YE=50",
         "销售出库单|XSD1|YS_ZJ=500|YS_JS=300|YS_YE=300|US_JS=200|US_YE=100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
        ResultTable t(conn());
        const PartnerAccountResult r = read(t, c.from, QDate(2026, 5, 31));
        const QStringList rows = listed(t);
        ASSERT_GE(rows.size(), 3);
        EXPECT_EQ(rows[0], c.opening);
        EXPECT_EQ(rows[1], c.first);
        // The start moves no closing balance.
        EXPECT_EQ(rows.constLast(), "累计发生额及余额||YS_ZJ=1530|YS_JS=1420|YS_YE=110|YF_ZJ=1630|YF_JS=550|YF_YE=1080|"
                                    "US_ZJ=535|US_JS=230|US_YE=305|UF_ZJ=155|UF_JS=70|UF_YE=85");
        EXPECT_DOUBLE_EQ(r.netBalance, 110 - 1080 - 305 + 85);
    }
}

// From 1 January the opening document is a row of the period, one per balance kind: each kind's
// amount to settle raises its account, the member line raises none and shows its open amount
// alone. The rows come in no order among themselves (one document, one date).
TEST_P(PartnerAccountTest, AnOpeningDocumentInsideThePeriod)
{
    ResultTable t(conn());
    read(t, QDate(2026, 1, 1), QDate(2026, 5, 31));
    QStringList rows = listed(t);
    EXPECT_EQ(rows.value(0), "期初发生额及余额|") << "nothing before 1 January is read";
    QStringList opening = rows.mid(1, 3);
    opening.sort();
    EXPECT_EQ(opening, (QStringList{"期初往来单|Q1|BDWJS=20", "期初往来单|Q1|UF_ZJ=50|UF_YE=50",
                                    "期初往来单|Q1|YS_ZJ=100|YS_YE=100|BDWJS=100"}));
    EXPECT_EQ(rows.value(4), "采购入库单|RKD0|YF_ZJ=500|YF_YE=500|BDWJS=500");
    EXPECT_EQ(rows.constLast(), "累计发生额及余额||YS_ZJ=1530|YS_JS=1420|YS_YE=110|YF_ZJ=1630|YF_JS=550|YF_YE=1080|US_ZJ=535|"
                                "US_JS=230|US_YE=305|UF_ZJ=155|UF_JS=70|UF_YE=85");
}

// The year rule both ways: with an approved opening document in the end's year a period from the
// year before is refused (nothing read); without one, reading starts in 1899 and any period goes.
TEST_P(PartnerAccountTest, TheYearRuleDependsOnAnOpeningDocumentOfTheEndsYear)
{
    EXPECT_TRUE(PartnerAccountCrossesYear(conn(), QDate(2025, 12, 1), QDate(2026, 5, 31)));
    ResultTable refused(conn());
    const PartnerAccountResult r = read(refused, QDate(2025, 12, 1), QDate(2026, 5, 31));
    EXPECT_TRUE(r.crossesYear);
    EXPECT_EQ(refused.count(), 0);

    db::exec(conn(), "update QCWLD_ZB set SH='F'");
    EXPECT_FALSE(PartnerAccountCrossesYear(conn(), QDate(2025, 12, 1), QDate(2026, 5, 31)));
    ResultTable open(conn());
    const PartnerAccountResult free = read(open, QDate(2025, 12, 1), QDate(2026, 5, 31));
    EXPECT_FALSE(free.crossesYear);
    EXPECT_EQ(free.readFrom, QDate(1899, 1, 1));
    // December and the April documents are in the period; the unapproved opening is not read.
    const QStringList rows = listed(open);
    EXPECT_EQ(rows.value(0), "期初发生额及余额|");
    EXPECT_EQ(rows.value(1), "采购入库单|RKD0|YF_ZJ=500|YF_YE=500|BDWJS=500");
    EXPECT_EQ(rows.filter("期初往来单").size(), 0);
    // An opening document of another year does not count.
    db::exec(conn(), "update QCWLD_ZB set SH='T', RQ=:rq", {{"rq", QDateTime(QDate(2025, 1, 1), QTime(0, 0))}});
    EXPECT_FALSE(PartnerAccountCrossesYear(conn(), QDate(2025, 12, 1), QDate(2026, 5, 31)));
}

// Rows of later days, and of today with a time of day, stand below the two summary lines; a
// delivery note of today (by its day) above them.
TEST_P(PartnerAccountTest, TheSummaryLinesStandAtToday)
{
    header("RKD_ZB", "RKD5", at(5, 25, 10), {{"YJS", 5}, {"XJS", 5}, {"WJS", 0}});
    header("RKD_ZB", "RKD4", at(5, 20, 10), {{"YJS", 4}, {"XJS", 4}, {"WJS", 0}});
    header("XSD_ZB", "XSD4", at(5, 20, 15), {{"YJS", 4}, {"XJS", 4}, {"CZJE", 0}, {"WJS", 0}});
    ResultTable t(conn());
    read(t, QDate(2026, 5, 1), QDate(2026, 5, 31));
    QStringList tail;
    for (int r = t.count() - 5; r < t.count(); ++r)
        tail << t.value(r, "LX").toString() + t.value(r, "ID").toString();
    EXPECT_EQ(tail, (QStringList{"销售出库单XSD4", "本期发生额", "累计发生额及余额", "采购入库单RKD4", "采购入库单RKD5"}));
}

// The window: typing empties the name; leaving the box finds the partner by initials, refuses
// one the operator may not see and a text nobody matches (both boxes emptied); Summarise keeps
// the net balance; a cross-year period is refused with the table empty and the balance kept; the
// open rows are red; a double click opens a document, not an opening or summary line.
TEST_P(PartnerAccountTest, TheWindowFindsThePartnerAndOpensTheDocuments)
{
    testkit::ChildTabs tabs(*dm);
    testkit::FakeDocumentWindow stockIns("TFormCG_RKD");
    TFormJS106 w(nullptr, *dm);
    w.show();
    EXPECT_EQ(w.DBLookupComboboxEh_BM, nullptr);
    EXPECT_EQ(w.DateTimePicker1->date(), dm->SessionDate);
    w.Edit_WLDW->setText("jgy");
    w.Edit_WLDWExit();
    EXPECT_EQ(w.Edit_WLDW->text(), "P1");
    EXPECT_EQ(w.stWLDW->text(), "甲供应商");
    QTest::keyClick(w.Edit_WLDW, Qt::Key_1);
    EXPECT_EQ(w.stWLDW->text(), "") << "typing empties the name";
    w.Edit_WLDW->setText("nobody");
    w.Edit_WLDWExit();
    EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的往来单位！"});
    EXPECT_TRUE(w.Edit_WLDW->text().isEmpty() && w.stWLDW->text().isEmpty());

    // Without the rights to see suppliers and members, such a partner is refused also as the only
    // match; a dealer is found.
    dm->LoginName = "zs";
    const struct {
        const char* typed;
        const char* code;
    } lookups[] = {{"JGYS", ""}, {"HYB", ""}, {"M1", ""}, {"YKH", "P2"}};
    for (const auto& l : lookups) {
        SCOPED_TRACE(l.typed);
        prompter.clear();
        w.Edit_WLDW->setText(l.typed);
        w.Edit_WLDWExit();
        EXPECT_EQ(w.Edit_WLDW->text(), l.code);
        EXPECT_EQ(prompter.texts(), *l.code ? QStringList() : QStringList{"无符合条件的往来单位！"});
    }
    EXPECT_EQ(w.stWLDW->text(), "乙客户");
    // Leaving the box again looks the text up again, also with the name shown.
    dm->LoginName = "admin";
    w.Edit_WLDW->setText("JGYS");
    w.stWLDW->setText("乙客户");
    w.Edit_WLDWExit();
    EXPECT_EQ(w.Edit_WLDW->text(), "P1");
    EXPECT_EQ(w.stWLDW->text(), "甲供应商");
    EXPECT_EQ(w.stWLDW->frameShadow(), QFrame::Sunken);
    prompter.clear();

    w.Edit_WLDW->setText("P1");
    w.DateTimePicker1->setDate(QDate(2026, 5, 1));
    w.DateTimePicker2->setDate(QDate(2026, 5, 31));
    w.tbHZ->click();
    ASSERT_EQ(w.table().count(), 20);
    EXPECT_DOUBLE_EQ(w.FNetBalance, -1190);
    EXPECT_EQ(w.PrintValue("往来余额")->toDouble(), -1190);
    EXPECT_EQ(w.PrintValue("起始日期")->toString(), "2026-05-01");
    EXPECT_EQ(w.PrintValue("截止日期")->toString(), "2026-05-31");
    EXPECT_EQ(w.PrintValue("往来单位")->toString(), "甲供应商");
    EXPECT_FALSE(w.PrintValue("部门").has_value()) << "left to the template";
    EXPECT_EQ(w.FDateFrom, "2026-01-01 00:00:00") << "the window read";
    const QAbstractItemModel* model = w.DBGridEh1->view()->model();
    EXPECT_EQ(model->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red)) << "RKD1 still open";
    EXPECT_FALSE(model->index(2, 1).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(w.DBGridEh1->cellText(model->index(3, w.DBGridEh1->columnOf("RQ"))), "2026-05-04");

    for (int row : {0, 18, 19})
        w.DBGridEh1DblClick(row);
    w.DBGridEh1DblClick(1);
    EXPECT_EQ(stockIns.opened, QStringList{"RKD1/0"});

    // From 1 January the opening document's rows are listed; they open nothing, say nothing.
    w.DateTimePicker1->setDate(QDate(2026, 1, 1));
    w.tbHZ->click();
    int openingRows = 0;
    for (int row = 0; row < w.table().count(); ++row)
        if (w.table().value(row, "LX").toString() == "期初往来单") {
            ++openingRows;
            w.DBGridEh1DblClick(row);
        }
    EXPECT_EQ(openingRows, 3);
    EXPECT_EQ(stockIns.opened, QStringList{"RKD1/0"});
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();

    prompter.clear();
    w.DateTimePicker1->setDate(QDate(2025, 12, 1));
    w.tbHZ->click();
    EXPECT_EQ(prompter.texts(), QStringList{"日期范围不能跨年度！"});
    EXPECT_EQ(w.table().count(), 0);
    EXPECT_DOUBLE_EQ(w.FNetBalance, -1190);

    // The year rule is read inside Summarise: a database error there is told as the operation's
    // failure, the table empty, the balance kept; the window goes on once the table answers.
    w.DateTimePicker1->setDate(QDate(2026, 5, 1));
    db::exec(conn(), "alter table QCWLD_ZB rename to QCWLD_ZB_X");
    prompter.clear();
    QTest::mouseClick(w.tbHZ, Qt::LeftButton);
    db::exec(conn(), "alter table QCWLD_ZB_X rename to QCWLD_ZB");
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("操作失败！原因：")) << prompter.last().text.toStdString();
    EXPECT_EQ(w.table().count(), 0);
    EXPECT_DOUBLE_EQ(w.FNetBalance, -1190);
    QTest::mouseClick(w.tbHZ, Qt::LeftButton);
    EXPECT_EQ(w.table().count(), 20);
    EXPECT_EQ(w.frame->printOptions.PaperSize, 8);
    EXPECT_EQ(w.frame->printOptions.Orientation, 1);
}

// From the balance list: a new window over 本月 at the partner given (the name as given); an
// open one is reused with its period, only its partner changes.
TEST_P(PartnerAccountTest, TheBalanceListOpensTheAccountAtAPartner)
{
    testkit::ChildTabs tabs(*dm);
    TFormJS106* w = TFormJS106::OpenForPartner(*dm, "P1", "甲");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->DateTimePicker1->date(), QDate(2026, 5, 1));
    EXPECT_EQ(w->DateTimePicker2->date(), QDate(2026, 5, 20));
    EXPECT_EQ(w->Edit_WLDW->text(), "P1");
    EXPECT_EQ(w->stWLDW->text(), "甲");
    ASSERT_EQ(w->table().count(), 20);
    EXPECT_DOUBLE_EQ(w->FNetBalance, -1190);
    EXPECT_TRUE(prompter.texts().isEmpty()) << "no lookup on this path";

    w->DateTimePicker1->setDate(QDate(2026, 5, 13));
    w->DateTimePicker2->setDate(QDate(2026, 5, 13));
    EXPECT_EQ(TFormJS106::OpenForPartner(*dm, "P2", "乙客户"), w);
    EXPECT_EQ(w->DateTimePicker1->date(), QDate(2026, 5, 13)) << "its period kept";
    EXPECT_EQ(w->stWLDW->text(), "乙客户");
    ASSERT_EQ(w->table().count(), 4);
    EXPECT_EQ(w->table().value(1, "ID").toString(), "RKD8");
    w->close();
}

// Every header the account reads by partner and date has an index on (DWBM, RQ) that the
// catalogue builds on each kind (new sets, and old ones through the upgrade).
TEST(PartnerAccountIndexes, EverySourceHeaderHasAPartnerDateIndex)
{
    const Catalogue& c = Catalogue::builtIn();
    for (const db::Kind kind : {db::Kind::SQLite, db::Kind::PostgreSQL})
        for (const char* h : {"RKD_ZB", "THD_ZB", "XSD_ZB", "XTD_ZB", "SKD_ZB", "FKD_ZB", "HXD_ZB", "CZD_ZB", "SRD_ZB",
                              "ZCD_ZB", "DHD_ZB", "XDD_ZB"}) {
            const QString sql = QString("Create index INDEX_%1_DWRQ on %1(DWBM, RQ)").arg(h);
            EXPECT_EQ(AccountSetBuilder::FixedIndexes(kind).count(sql), 1) << sql.toStdString();
            EXPECT_TRUE(AccountSetBuilder::FixedIndexBuilt(c, sql)) << sql.toStdString();
        }
}

INSTANTIATE_BOTH_KINDS(PartnerAccountTest);

}  // namespace
