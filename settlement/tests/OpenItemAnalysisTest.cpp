#include "JS30xForm.h"
#include "OpenItemAnalysis.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QLabel>
#include <QPushButton>

#include <memory>

namespace {

using namespace settlement;

// Partner P1 on 20 May 2026 with an approved opening document Q1 of 1 January (one open line of
// each kind, and a receivable already settled), the open documents of every family in May, a
// receipt that is no advance, a settled delivery note, one of December 2025 (before the year's
// opening), a top-up of 200 and two stored-value-card lines: 25 on a sale, 5 back on a return.
class OpenItemAnalysisTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 5, 20);
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX) values ('P1', '甲', 'J', 2), ('P2', '乙', 'Y', 2)");
        db::exec(conn(), "insert into QCWLD_ZB (ID, RQ, SH) values ('Q1', :rq, 'T')", {{"rq", at(1, 1)}});
        int xh = 0;
        for (const auto& [kind, open] : {std::pair{"应收账款", 10}, std::pair{"应付账款", 11}, std::pair{"预收账款", 12},
                                         std::pair{"预付账款", 13}, std::pair{"应收账款", 0}})
            db::exec(conn(), "insert into QCWLD_MX (ID, XH, DWBM, KXLX, YJS, EJS, WJS, JBRMC, BZ) values "
                             "('Q1', :xh, 'P1', :kx, :yjs, 0, :wjs, '张三', '期初')",
                     {{"xh", ++xh}, {"kx", QString::fromUtf8(kind)}, {"yjs", open ? open : 9}, {"wjs", open}});
        doc("XSD_ZB", "XSD1", at(5, 2), {{"YJS", 100}, {"EJS", 40}, {"WJS", 60}});
        doc("XSD_ZB", "XSD2", at(5, 2), {{"YJS", 100}, {"EJS", 100}, {"WJS", 0}});
        doc("XSD_ZB", "XSD0", QDateTime(QDate(2025, 12, 1), QTime(9, 0)), {{"YJS", 9}, {"EJS", 0}, {"WJS", 9}});
        doc("THD_ZB", "THD1", at(5, 3), {{"YJS", 30}, {"EJS", 0}, {"WJS", 30}});
        doc("SRD_ZB", "SRD1", at(5, 3), {{"ZJE", 50}, {"EJS", 0}, {"WJS", 50}});
        doc("RKD_ZB", "RKD1", at(5, 2), {{"YJS", 70}, {"EJS", 0}, {"WJS", 70}});
        doc("XTD_ZB", "XTD1", at(5, 4), {{"YJS", 20}, {"EJS", 0}, {"WJS", 20}});
        doc("ZCD_ZB", "ZCD1", at(5, 5), {{"ZJE", 15}, {"EJS", 0}, {"WJS", 15}});
        doc("SKD_ZB", "SKD1", at(5, 6), {{"ZJE", 80}, {"EJS", 0}, {"WJS", 80}, {"BJ", "T"}});
        doc("SKD_ZB", "SKD2", at(5, 6), {{"ZJE", 10}, {"EJS", 0}, {"WJS", 10}, {"BJ", "F"}});
        doc("CZD_ZB", "CZD1", at(5, 7), {{"HJ", 200}});
        doc("XDD_ZB", "XDD1", at(5, 8), {{"YJS", 35}, {"EJS", 0}, {"WJS", 35}});
        doc("FKD_ZB", "FKD1", at(5, 6), {{"ZJE", 45}, {"EJS", 0}, {"WJS", 45}, {"BJ", "T"}});
        doc("DHD_ZB", "DHD1", at(5, 6), {{"YJS", 12}, {"EJS", 0}, {"WJS", 12}});
        db::exec(conn(), "insert into XSD_JS (ID, XH, BM, LX, JSJE) values ('XSD1', 1, '5', 2, 25), ('XSD1', 2, '1', 0, 15)");
        db::exec(conn(), "insert into XTD_JS (ID, XH, BM, LX, JSJE) values ('XTD1', 1, '5', 2, 5)");
    }
    static QDateTime at(int month, int day) { return QDateTime(QDate(2026, month, day), QTime(10, 0)); }
    void doc(const QString& table, const QString& id, const QDateTime& rq, const QList<QPair<QString, QVariant>>& amounts)
    {
        QString columns = "ID, RQ, SH, DWBM, JBRMC, BZ", values = ":id, :rq, 'T', 'P1', '李四', :bz";
        QList<QPair<QString, QVariant>> params{{"id", id}, {"rq", rq}, {"bz", "备注" + id}};
        for (const auto& [column, value] : amounts) {
            columns += ", " + column;
            values += ", :" + column.toLower();
            params.append({column.toLower(), value});
        }
        db::exec(conn(), QString("insert into %1 (%2) values (%3)").arg(table, columns, values), params);
    }
    // Each row as "LX|ID" and its non-empty amounts.
    QStringList analysis(PartnerBalance b, const QString& partner = "P1")
    {
        ResultTable t(conn());
        t.AddColumns(OpenItemAnalysisColumns(b));
        ReadOpenItemAnalysis(conn(), t, b, partner, dm->SessionDate);
        EXPECT_TRUE(t.isTotalsRow(0)) << "the totals row first";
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

// Each window's families, by date, family and number, after the total of the open amounts; the
// advances received with the top-up, the card's consumption (a return lowers it) and the balance.
TEST_P(OpenItemAnalysisTest, EachBalanceListsItsOpenFamilies)
{
    const struct {
        PartnerBalance balance;
        QStringList rows;
    } cases[] = {
        {PartnerBalance::Receivable,
         {"合  计||WJS=150", "期初往来余额单|Q1|YJS=10|EJS=0|WJS=10", "销售出库单|XSD1|YJS=100|EJS=40|WJS=60",
          "采购退货单|THD1|YJS=30|EJS=0|WJS=30", "收入单|SRD1|YJS=50|EJS=0|WJS=50"}},
        {PartnerBalance::Payable,
         {"合  计||WJS=116", "期初往来余额单|Q1|YJS=11|EJS=0|WJS=11", "采购入库单|RKD1|YJS=70|EJS=0|WJS=70",
          "销售退货单|XTD1|YJS=20|EJS=0|WJS=20", "支出单|ZCD1|YJS=15|EJS=0|WJS=15"}},
        {PartnerBalance::AdvanceReceived,
         {"合  计||WJS=127|CZE=200|XFE=20|JYE=307", "期初往来余额单|Q1|YJS=12|EJS=0|WJS=12|JYE=12", "销售出库单|XSD1|XFE=25|JYE=-25",
          "销售退货单|XTD1|XFE=-5|JYE=5", "收款单|SKD1|YJS=80|EJS=0|WJS=80|JYE=80", "充值单|CZD1|CZE=200|JYE=200",
          "销售订货单|XDD1|YJS=35|EJS=0|WJS=35|JYE=35"}},
        {PartnerBalance::AdvancePaid,
         {"合  计||WJS=70", "期初往来余额单|Q1|YJS=13|EJS=0|WJS=13", "付款单|FKD1|YJS=45|EJS=0|WJS=45",
          "采购订货单|DHD1|YJS=12|EJS=0|WJS=12"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.balance));
        EXPECT_EQ(analysis(c.balance), c.rows);
    }
}

// Nothing open: the total row alone, at 0. Without an approved opening document in the session's
// year every open document counts, whatever its year.
TEST_P(OpenItemAnalysisTest, NothingOpenAndNoOpeningDocument)
{
    EXPECT_EQ(analysis(PartnerBalance::Receivable, "P2"), QStringList{"合  计||WJS=0"});
    EXPECT_EQ(analysis(PartnerBalance::AdvanceReceived, "P2"), QStringList{"合  计||WJS=0|CZE=0|XFE=0|JYE=0"});
    db::exec(conn(), "update QCWLD_ZB set SH='F'");
    const QStringList rows = analysis(PartnerBalance::Receivable);
    EXPECT_EQ(rows.value(0), "合  计||WJS=149");
    EXPECT_EQ(rows.value(1), "销售出库单|XSD0|YJS=9|EJS=0|WJS=9");
}

// The named cases: an approved opening document of another partner this year still starts the
// list on 1 January (December's delivery note stays out, the unapproved Q1 is not read); rows of
// one date stand in family order, then by number; each stored-value line of a sale is a row.
TEST_P(OpenItemAnalysisTest, TheStartTheOrderAndTheCardLines)
{
    db::exec(conn(), "update QCWLD_ZB set SH='F' where ID='Q1'");
    db::exec(conn(), "insert into QCWLD_ZB (ID, RQ, SH) values ('Q2', :rq, 'T')", {{"rq", at(3, 1)}});
    db::exec(conn(), "insert into QCWLD_MX (ID, XH, DWBM, KXLX, YJS, EJS, WJS) values ('Q2', 1, 'P2', '应收账款', 5, 0, 5)");
    doc("THD_ZB", "A0", at(5, 2), {{"YJS", 4}, {"EJS", 0}, {"WJS", 4}});
    doc("SRD_ZB", "0S", at(5, 2), {{"ZJE", 3}, {"EJS", 0}, {"WJS", 3}});
    db::exec(conn(), "insert into XSD_JS (ID, XH, BM, LX, JSJE) values ('XSD1', 3, '6', 2, 7)");
    EXPECT_EQ(analysis(PartnerBalance::Receivable),
              (QStringList{"合  计||WJS=147", "销售出库单|XSD1|YJS=100|EJS=40|WJS=60", "采购退货单|A0|YJS=4|EJS=0|WJS=4",
                           "收入单|0S|YJS=3|EJS=0|WJS=3", "采购退货单|THD1|YJS=30|EJS=0|WJS=30", "收入单|SRD1|YJS=50|EJS=0|WJS=50"}));
    QStringList card = analysis(PartnerBalance::AdvanceReceived).filter("销售出库单|XSD1");
    card.sort();
    EXPECT_EQ(card, (QStringList{"销售出库单|XSD1|XFE=25|JYE=-25", "销售出库单|XSD1|XFE=7|JYE=-7"}));
}

// The windows: caption "…-" + the name, used as print and export title; A4 upright; the
// advances received explain their balance; 退出 closes.
TEST_P(OpenItemAnalysisTest, TheWindowsShowThePartnersItems)
{
    std::unique_ptr<TFormJS302> payables(TFormJS302::ShowData(nullptr, *dm, "P1", "甲"));
    EXPECT_EQ(payables->windowTitle(), "应付账款分析-甲");
    EXPECT_EQ(payables->frame->exportTitle, "应付账款分析-甲");
    EXPECT_EQ(payables->frame->printOptions.Title, "应付账款分析-甲");
    EXPECT_EQ(payables->frame->printOptions.PaperSize, 9);
    EXPECT_EQ(payables->frame->printOptions.FooterText, "制表日期：2026-05-20");
    EXPECT_EQ(payables->table().count(), 5);
    EXPECT_EQ(payables->StatusBar1, nullptr);
    EXPECT_EQ(payables->tbDC->text(), "导出[&O]");
    EXPECT_FALSE(payables->frame->btRun->isVisibleTo(payables.get()));
    payables->show();
    payables->tbExit->click();
    EXPECT_FALSE(payables->isVisible());

    std::unique_ptr<TFormJS303> advances(TFormJS303::ShowData(nullptr, *dm, "P1", "甲"));
    ASSERT_NE(advances->StatusBar1, nullptr);
    EXPECT_EQ(advances->StatusBar1->text(), "说明：预收帐款余额 ＝ 未结算 + 充值 －消费");
    EXPECT_EQ(advances->table().count(), 7);
    EXPECT_EQ(std::unique_ptr<TFormJS301>(TFormJS301::ShowData(nullptr, *dm, "P1", "甲"))->windowTitle(), "应收账款分析-甲");
    EXPECT_EQ(std::unique_ptr<TFormJS304>(TFormJS304::ShowData(nullptr, *dm, "P1", "甲"))->table().count(), 4);
}

INSTANTIATE_BOTH_KINDS(OpenItemAnalysisTest);

}  // namespace
