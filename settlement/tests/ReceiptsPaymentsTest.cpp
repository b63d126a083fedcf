#include "JS101Form.h"
#include "JS102Form.h"
#include "JS107Form.h"
#include "ReceiptsPayments.h"
#include "SettlementWindows.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "FakeDocumentWindow.h"
#include "Modal.h"
#include "PdfText.h"
#include "app/MainForm.h"
#include "db/Db.h"
#include "print/ReportEngine.h"
#include "print/TablePrint.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"
#include "ui/XlsxReader.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QImage>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

using namespace settlement;

// May's money. One approved document of each of the twelve kinds (index i in the kinds' order,
// number code + "1") on 3 May, settled 10·(i+1) in cash (method 1) and 0.50 by card (method 2):
// the receipts by 张三 (E1), the payments by 李四 (E2); departments 01 and 0101 in turn. The
// purchase order at 00:00, the delivery note at 15:30 and the sales return at 08:00 (these two
// count by their day), the others at 10:00. A receipt SKD2 of 100 (60 cash, 40 card) at 23:59:59
// on 31 May in department 02 by 李四, made by 张三. Never counted: XSD9 unapproved, FKD9 on 1 June.
class ReceiptsPaymentsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 5, 20);
        db::exec(conn(), "delete from BM_JSFS");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('1', '现金', 0, 'T'), ('2', '银行卡', 1, 'T'), "
                         "('8', '停用', 1, 'F'), ('9', '内部', 9, 'T')");
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '总店', '*', 0, '自营', 'T'), "
                         "('0101', '一店', '01', 1, '自营', 'T'), ('02', '二店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM) values ('E1', '张三', 'T', '01'), "
                         "('E2', '李四', 'T', '0101'), ('E3', '王五', 'T', '02')");
        const QList<MoneyMovementKind>& kinds = MoneyMovementKinds();
        for (int i = 0; i < kinds.size(); ++i) {
            const MoneyMovementKind& k = kinds[i];
            const QTime time = k.code == "DHD" ? QTime(0, 0) : k.code == "XSD" ? QTime(15, 30) : k.code == "XTD" ? QTime(8, 0) : QTime(10, 0);
            const bool in = k.receipt;
            document(k, k.code + "1", QDateTime(QDate(2026, 5, 3), time), i % 2 ? "0101" : "01", in ? "E1" : "E2",
                     "王五", "赵六", "T", {{"1", 10.0 * (i + 1)}, {"2", 0.5}});
        }
        document(kind("SKD"), "SKD2", QDateTime(QDate(2026, 5, 31), QTime(23, 59, 59)), "02", "E2", "张三", "赵六", "T",
                 {{"1", 60}, {"2", 40}});
        document(kind("XSD"), "XSD9", QDateTime(QDate(2026, 5, 10), QTime(9, 0)), "01", "E1", "王五", "", "F", {{"1", 500}});
        document(kind("FKD"), "FKD9", QDateTime(QDate(2026, 6, 1), QTime(0, 0)), "01", "E2", "王五", "赵六", "T", {{"1", 700}});
    }
    static const MoneyMovementKind& kind(const QString& code)
    {
        for (const MoneyMovementKind& k : MoneyMovementKinds())
            if (k.code == code)
                return k;
        throw std::invalid_argument("kind");
    }
    void document(const MoneyMovementKind& k, const QString& id, const QDateTime& rq, const QString& dept,
                  const QString& handler, const QString& maker, const QString& approver, const QString& approved,
                  const QList<QPair<QString, double>>& lines)
    {
        const QString names = handler == "E1" ? "张三" : handler == "E2" ? "李四" : handler == "E3" ? "王五" : "";
        QString columns = "ID, RQ, BMBM, BMMC, JBRBM, JBRMC, ZDR, SHR, SH, ZY, BZ";
        QString values = ":id, :rq, :bm, :bmmc, :jbr, :jbrmc, :zdr, :shr, :sh, :zy, :bz";
        QList<QPair<QString, QVariant>> params{{"id", id},         {"rq", rq},         {"bm", dept},    {"bmmc", "部门" + dept},
                                               {"jbr", handler},   {"jbrmc", names},   {"zdr", maker},  {"shr", approver},
                                               {"sh", approved},   {"zy", "摘要" + id}, {"bz", "备注" + id}};
        if (k.partner) {
            columns += ", DWMC";
            values += ", :dwmc";
            params.append({"dwmc", "单位" + id});
        }
        db::exec(conn(), QString("insert into %1_ZB (%2) values (%3)").arg(k.code, columns, values), params);
        int xh = 0;
        for (const auto& [method, amount] : lines)
            db::exec(conn(), QString("insert into %1_JS (ID, XH, BM, MC, JSJE) values (:id, :xh, :bm, :mc, :je)").arg(k.code),
                     {{"id", id}, {"xh", ++xh}, {"bm", method}, {"mc", method == "1" ? "现金" : "银行卡"}, {"je", amount}});
    }
    static QString number(const QVariant& v) { return QString::number(v.toDouble()); }
    // Each row as "BM|MC" and its non-empty money cells "FIELD=value" (an empty cell is not listed).
    static QStringList grouped(const ResultTable& t)
    {
        QStringList out;
        for (int r = 0; r < t.count(); ++r) {
            QStringList cells{t.value(r, "BM").toString(), t.value(r, "MC").toString()};
            for (const ResultColumn& c : t.columns())
                if (c.type == "numeric" && !t.value(r, c.field).isNull())
                    cells << c.field + "=" + number(t.value(r, c.field));
            out << cells.join('|');
        }
        return out;
    }
    // Each row as "date time|LX|ID|ZJ|JS|DWMC".
    static QStringList listed(const ResultTable& t)
    {
        QStringList out;
        for (int r = 0; r < t.count(); ++r) {
            const auto cell = [&](const char* f) { return t.value(r, f).isNull() ? QString() : number(t.value(r, f)); };
            out << QStringList{t.value(r, "RQ").toDateTime().toString("yyyy-MM-dd hh:mm:ss"), t.value(r, "LX").toString(),
                               t.value(r, "ID").toString(), cell("ZJ"), cell("JS"), t.value(r, "DWMC").toString()}
                       .join('|');
        }
        return out;
    }
    report::ReportScope may(const QString& dept = "%") const
    {
        report::ReportScope s;
        s.from = QDate(2026, 5, 1);
        s.to = QDate(2026, 5, 31);
        s.department = dept;
        return s;
    }
    QStringList summary(const QString& mode, const QString& dept = "%")
    {
        ResultTable t(conn());
        t.AddColumns(SummaryColumns(mode));
        ReadMovementSummary(*dm, t, mode, may(dept));
        EXPECT_TRUE(t.isTotalsRow(t.count() - 1)) << "the totals row last";
        return grouped(t);
    }
    QStringList byMethod(const MovementFilters& f = {}, const QString& dept = "%")
    {
        ResultTable t(conn());
        t.AddColumns(MethodColumns());
        ReadMovementsByMethod(*dm, t, may(dept), f);
        EXPECT_TRUE(t.isTotalsRow(t.count() - 1));
        return grouped(t);
    }
    QStringList analysis(const QString& kind, const MovementFilters& f = {})
    {
        ResultTable t(conn());
        t.AddColumns(AnalysisColumns());
        // "Today" before the last documents: the totals row still comes last.
        ReadMovementAnalysis(*dm, t, may(), kind, f, QDate(2026, 5, 15));
        EXPECT_TRUE(t.isTotalsRow(t.count() - 1));
        EXPECT_EQ(t.value(t.count() - 1, "SORT").toInt(), 99);
        return listed(t);
    }
    static void doubleClick(DataGrid* grid, int row)
    {
        QTableView* view = grid->view();
        const QModelIndex at = view->model()->index(row, grid->columnOf("MC") >= 0 ? grid->columnOf("MC") : grid->columnOf("ID"));
        view->scrollTo(at);
        const QPoint p = view->visualRect(at).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, p);
    }
};

// The twelve kinds, by day, month, department, handler, maker and approver: one row per group in
// key order, the kind's money under its family, the family totals and the balance; cells no
// document touched are empty, and the totals row "合  计" (empty key) comes last.
TEST_P(ReceiptsPaymentsTest, TheSummarySumsEachKindByTheChosenGroup)
{
    const QString day3 = "SK_XDD=10.5|SK_XSD=20.5|SK_THD=30.5|SK_SKD=40.5|SK_SRD=50.5|SK_CZD=60.5|SK_HJ=213|"
                         "FK_DHD=70.5|FK_RKD=80.5|FK_XTD=90.5|FK_FKD=100.5|FK_ZCD=110.5|FK_FSD=120.5|FK_HJ=573|SFKJE=-360";
    const QString total = "|合  计|SK_XDD=10.5|SK_XSD=20.5|SK_THD=30.5|SK_SKD=140.5|SK_SRD=50.5|SK_CZD=60.5|SK_HJ=313|"
                          "FK_DHD=70.5|FK_RKD=80.5|FK_XTD=90.5|FK_FKD=100.5|FK_ZCD=110.5|FK_FSD=120.5|FK_HJ=573|SFKJE=-260";
    const struct {
        const char* mode;
        QStringList rows;
    } cases[] = {
        {"日期", {"2026-05-03|2026-05-03|" + day3, "2026-05-31|2026-05-31|SK_SKD=100|SK_HJ=100|SFKJE=100", total}},
        {"年月", {"2026-05|2026-05" + total.mid(QString("|合  计").size()), total}},
        {"部门",
         {"01|部门01|SK_XDD=10.5|SK_THD=30.5|SK_SRD=50.5|SK_HJ=91.5|FK_DHD=70.5|FK_XTD=90.5|FK_ZCD=110.5|FK_HJ=271.5|SFKJE=-180",
          "0101|部门0101|SK_XSD=20.5|SK_SKD=40.5|SK_CZD=60.5|SK_HJ=121.5|FK_RKD=80.5|FK_FKD=100.5|FK_FSD=120.5|FK_HJ=301.5|"
          "SFKJE=-180",
          "02|部门02|SK_SKD=100|SK_HJ=100|SFKJE=100", total}},
        {"经办人",
         {"E1|张三|SK_XDD=10.5|SK_XSD=20.5|SK_THD=30.5|SK_SKD=40.5|SK_SRD=50.5|SK_CZD=60.5|SK_HJ=213|SFKJE=213",
          "E2|李四|SK_SKD=100|SK_HJ=100|FK_DHD=70.5|FK_RKD=80.5|FK_XTD=90.5|FK_FKD=100.5|FK_ZCD=110.5|FK_FSD=120.5|FK_HJ=573|"
          "SFKJE=-473",
          total}},
        // By name: 张 (E5 BC A0) before 王 (E7 8E 8B) in byte order.
        {"制单人", {"张三|张三|SK_SKD=100|SK_HJ=100|SFKJE=100", "王五|王五|" + day3, total}},
        {"审核人", {"赵六|赵六" + total.mid(QString("|合  计").size()), total}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(summary(QString::fromUtf8(c.mode)), c.rows);
    }
    EXPECT_THROW(summary("客户"), std::invalid_argument);
}

// Department "01" takes "0101" too; "%" for an operator is the departments of their rights; a
// period without approved documents is the empty totals row alone; a balance of 0 is empty.
TEST_P(ReceiptsPaymentsTest, TheDepartmentAndTheOperatorsRightsNarrowTheSummary)
{
    const QStringList under01 = summary("部门", "01");
    ASSERT_EQ(under01.size(), 3);
    EXPECT_TRUE(under01[0].startsWith("01|")) << under01[0].toStdString();
    EXPECT_TRUE(under01[1].startsWith("0101|"));
    EXPECT_TRUE(under01[2].contains("SK_HJ=213|") && under01[2].contains("FK_HJ=573|")) << under01[2].toStdString();

    dm->LoginName = "zs";
    dm->DeptRights = "'0101'";
    EXPECT_EQ(summary("部门").value(0).section('|', 0, 0), "0101");
    EXPECT_EQ(summary("部门").size(), 2);
    dm->DeptRights = "";
    EXPECT_EQ(summary("部门"), QStringList{"|合  计"});

    dm->LoginName = "admin";
    ResultTable t(conn());
    t.AddColumns(SummaryColumns("日期"));
    report::ReportScope april = may();
    april.from = QDate(2026, 4, 1);
    april.to = QDate(2026, 4, 30);
    ReadMovementSummary(*dm, t, "日期", april);
    EXPECT_EQ(grouped(t), QStringList{"|合  计"});
    // A group whose receipts equal its payments: the balance stays empty.
    document(kind("FKD"), "FKD3", QDateTime(QDate(2026, 5, 31), QTime(8, 0)), "02", "E3", "王五", "赵六", "T", {{"1", 100}});
    EXPECT_EQ(summary("部门").value(2), "02|部门02|SK_SKD=100|SK_HJ=100|FK_FKD=100|FK_HJ=100");
    // A document without handler: its group has the empty key and comes first, the totals last.
    document(kind("SRD"), "SRD8", QDateTime(QDate(2026, 5, 30), QTime(8, 0)), "02", "", "王五", "赵六", "T", {{"1", 7}});
    const QStringList handlers = summary("经办人");
    ASSERT_EQ(handlers.size(), 5) << "none, E1, E2, E3 and the totals";
    EXPECT_EQ(handlers[0], "||SK_SRD=7|SK_HJ=7|SFKJE=7");
    EXPECT_TRUE(handlers[4].startsWith("|合  计|")) << handlers[4].toStdString();
    // Keys keep their stored width: two makers alike in their first ten bytes stay two groups.
    document(kind("SRD"), "SRD5", QDateTime(QDate(2026, 5, 30), QTime(8, 0)), "02", "E3", "欧阳王小明一", "赵六", "T", {{"1", 1}});
    document(kind("SRD"), "SRD6", QDateTime(QDate(2026, 5, 30), QTime(9, 0)), "02", "E3", "欧阳王小明二", "赵六", "T", {{"1", 2}});
    const QStringList makers = summary("制单人", "02");
    EXPECT_TRUE(makers.contains("欧阳王小明一|欧阳王小明一|SK_SRD=1|SK_HJ=1|SFKJE=1")) << makers.join("\n").toStdString();
    EXPECT_TRUE(makers.contains("欧阳王小明二|欧阳王小明二|SK_SRD=2|SK_HJ=2|SFKJE=2")) << makers.join("\n").toStdString();
}

// Cents stay exact over many lines on both kinds: a hundred lines of 0.01 and three of 0.1 sum
// to 1.30, not a float's neighbour; and the detail splits the same money by method.
TEST_P(ReceiptsPaymentsTest, TheDetailSplitsTheMoneyByMethodInWholeCents)
{
    EXPECT_EQ(byMethod(),
              (QStringList{"1|现金|SK_XDD=10|SK_XSD=20|SK_THD=30|SK_SKD=100|SK_SRD=50|SK_CZD=60|SK_HJ=270|FK_DHD=70|"
                           "FK_RKD=80|FK_XTD=90|FK_FKD=100|FK_ZCD=110|FK_FSD=120|FK_HJ=570|SFKJE=-300",
                           "2|银行卡|SK_XDD=0.5|SK_XSD=0.5|SK_THD=0.5|SK_SKD=40.5|SK_SRD=0.5|SK_CZD=0.5|SK_HJ=43|FK_DHD=0.5|"
                           "FK_RKD=0.5|FK_XTD=0.5|FK_FKD=0.5|FK_ZCD=0.5|FK_FSD=0.5|FK_HJ=3|SFKJE=40",
                           "|合  计|SK_XDD=10.5|SK_XSD=20.5|SK_THD=30.5|SK_SKD=140.5|SK_SRD=50.5|SK_CZD=60.5|SK_HJ=313|"
                           "FK_DHD=70.5|FK_RKD=80.5|FK_XTD=90.5|FK_FKD=100.5|FK_ZCD=110.5|FK_FSD=120.5|FK_HJ=573|SFKJE=-260"}));
    // The handler, the maker by name, the approver by name.
    EXPECT_EQ(byMethod({"", "E2", "", ""}).value(0).section('|', 0, 3), "1|现金|SK_SKD=60|SK_HJ=60");
    EXPECT_EQ(byMethod({"", "", "张三", ""}).value(1), "2|银行卡|SK_SKD=40|SK_HJ=40|SFKJE=40");
    EXPECT_EQ(byMethod({"", "", "", "无人"}), QStringList{"|合  计"});
    EXPECT_EQ(byMethod({}, "02").value(0), "1|现金|SK_SKD=60|SK_HJ=60|SFKJE=60");

    QList<QPair<QString, double>> cents;
    for (int i = 0; i < 100; ++i)
        cents.append({"1", 0.01});
    for (int i = 0; i < 3; ++i)
        cents.append({"1", 0.1});
    document(kind("SRD"), "SRD7", QDateTime(QDate(2026, 5, 2), QTime(8, 0)), "02", "E3", "王五", "赵六", "T", cents);
    const QStringList by02 = byMethod({}, "02");
    EXPECT_EQ(by02.value(0), "1|现金|SK_SKD=60|SK_SRD=1.3|SK_HJ=61.3|SFKJE=61.3");
    EXPECT_EQ(summary("日期", "02").value(0), "2026-05-02|2026-05-02|SK_SRD=1.3|SK_HJ=1.3|SFKJE=1.3");
}

// One row per document, by date, sort key and number (the delivery note and the sales return by
// their day; the purchase order and the sales return share 7 and go by number); money in under
// 增加 and out under 减少, a prepaid expense without partner; the totals row last even before
// documents dated after "today".
TEST_P(ReceiptsPaymentsTest, TheAnalysisListsEachDocumentOnceInDateAndKindOrder)
{
    // Zero in all: never listed; its cash alone is listed with cash chosen, and a negative card
    // part stays negative in its column.
    document(kind("ZCD"), "ZCD0", QDateTime(QDate(2026, 5, 3), QTime(10, 0)), "01", "E2", "王五", "赵六", "T",
             {{"1", 5}, {"2", -5}});
    EXPECT_EQ(analysis("全部"),
              (QStringList{"2026-05-03 00:00:00|销售出库单|XSD1|20.5||单位XSD1",
                           "2026-05-03 00:00:00|采购订货单|DHD1||70.5|单位DHD1",
                           "2026-05-03 00:00:00|销售退货单|XTD1||90.5|单位XTD1",
                           "2026-05-03 10:00:00|销售订货单|XDD1|10.5||单位XDD1",
                           "2026-05-03 10:00:00|采购退货单|THD1|30.5||单位THD1",
                           "2026-05-03 10:00:00|收款单|SKD1|40.5||单位SKD1",
                           "2026-05-03 10:00:00|收入单|SRD1|50.5||单位SRD1",
                           "2026-05-03 10:00:00|充值单|CZD1|60.5||单位CZD1",
                           "2026-05-03 10:00:00|采购入库单|RKD1||80.5|单位RKD1",
                           "2026-05-03 10:00:00|付款单|FKD1||100.5|单位FKD1",
                           "2026-05-03 10:00:00|支出单|ZCD1||110.5|单位ZCD1",
                           "2026-05-03 10:00:00|待摊费用发生单|FSD1||120.5|",
                           "2026-05-31 23:59:59|收款单|SKD2|100||单位SKD2",
                           "2026-05-15 00:00:00|合 计||313|573|"}));
    // A receipt of 60 + 40: 100, of which 60 in cash.
    EXPECT_EQ(analysis("收款单"), (QStringList{"2026-05-03 10:00:00|收款单|SKD1|40.5||单位SKD1",
                                               "2026-05-31 23:59:59|收款单|SKD2|100||单位SKD2",
                                               "2026-05-15 00:00:00|合 计||140.5||"}));
    EXPECT_EQ(analysis("收款单", {"1", "", "", ""}), (QStringList{"2026-05-03 10:00:00|收款单|SKD1|40||单位SKD1",
                                                                  "2026-05-31 23:59:59|收款单|SKD2|60||单位SKD2",
                                                                  "2026-05-15 00:00:00|合 计||100||"}));
    EXPECT_EQ(analysis("支出单", {"1", "", "", ""}), (QStringList{"2026-05-03 10:00:00|支出单|ZCD0||5|单位ZCD0",
                                                                  "2026-05-03 10:00:00|支出单|ZCD1||110|单位ZCD1",
                                                                  "2026-05-15 00:00:00|合 计|||115|"}));
    EXPECT_EQ(analysis("支出单", {"2", "", "", ""}).value(0), "2026-05-03 10:00:00|支出单|ZCD0||-5|单位ZCD0");
    // The people: the handler by code, maker and approver by name.
    EXPECT_EQ(analysis("全部", {"", "E2", "张三", "赵六"}),
              (QStringList{"2026-05-31 23:59:59|收款单|SKD2|100||单位SKD2", "2026-05-15 00:00:00|合 计||100||"}));
}

// The summary window: an empty grid until 汇总, "日期" first, "年月" applies 今年 and retitles,
// no grouping is refused; two Summarises give one table; the plain print to PDF carries the
// title, the period of the last Summarise and the footer; the export reads back.
TEST_P(ReceiptsPaymentsTest, TheSummaryWindowSummarisesPrintsAndExports)
{
    testkit::ChildTabs tabs(*dm);
    TFormJS101 w(nullptr, *dm);
    EXPECT_EQ(w.ComboBox1->currentText(), "日期");
    EXPECT_EQ(w.table().count(), 0);
    EXPECT_EQ(w.DBLookupComboboxEh_BM->currentData().toString(), "%");
    EXPECT_EQ(w.DateTimePicker1->date(), dm->SessionDate);
    ASSERT_NE(w.tbPrintFormat, nullptr);
    QLayout* bar = w.frame->layout()->itemAt(0)->layout();
    ASSERT_NE(bar, nullptr);
    QList<int> order;
    for (QPushButton* b : {w.tbHZ, w.tbDC, w.tbPrint, w.tbPrintFormat, w.tbExit})
        order << bar->indexOf(b);
    EXPECT_EQ(order, (QList<int>{0, 1, 2, 3, 4})) << "汇总, 导出, 打印, 格式, 退出";
    QTableView* view = w.DBGridEh1->view();
    const int mc = w.table().rows().columnIndex("MC");
    EXPECT_EQ(view->model()->headerData(mc, Qt::Horizontal).toString(), "日期");
    EXPECT_TRUE(view->isColumnHidden(w.table().rows().columnIndex("BM")));

    w.DateTimePicker1->setDate(QDate(2026, 5, 1));
    w.DateTimePicker2->setDate(QDate(2026, 5, 31));
    w.tbHZ->click();
    w.tbHZ->click();
    ASSERT_EQ(w.table().count(), 3) << "twice is the same table";
    EXPECT_EQ(w.FDateTo, "2026-05-31 23:59:59");
    EXPECT_EQ(w.PrintValue("起始日期")->toString(), "2026-05-01 00:00:00");
    EXPECT_EQ(w.PrintValue("名称")->toString(), "日期");
    EXPECT_EQ(w.PrintValue("部门")->toString(), "全部");
    // The pickers moved after the Summarise: the print keeps the period of the rows.
    w.DateTimePicker2->setDate(QDate(2026, 5, 20));
    EXPECT_EQ(w.PrintValue("截止日期")->toString(), "2026-05-31 23:59:59");

    QTemporaryDir dir;
    TablePrintOptions options = w.frame->printOptions;
    options.Title = w.frame->printTitle();
    const QList<TablePrintColumn> columns = w.frame->printColumns();
    report::ReportEngine engine(TablePrintTemplate(options, columns));
    engine.SetDataset("DATA", TablePrintDataset(*w.frame->model(), columns));
    const QString pdf = dir.filePath("summary.pdf");
    engine.SavePdf(pdf);
    const QString text = testkit::PdfPageTexts(pdf).join("\n");
    EXPECT_TRUE(text.contains("收款付款情况汇总表-日期")) << text.toStdString();
    EXPECT_TRUE(text.contains("日期范围:2026-05-01 00:00:00至2026-05-31 23:59:59")) << text.toStdString();
    EXPECT_TRUE(text.contains("制表日期：2026-05-20")) << text.toStdString();
    EXPECT_TRUE(text.contains("-360.00")) << text.toStdString();
    testkit::RunTool("pdftoppm", {"-r", "50", "-png", "-singlefile", pdf, dir.filePath("page")});
    const QImage page(dir.filePath("page.png"));
    ASSERT_FALSE(page.isNull());
    // A4 at 50 dpi (the seventeen columns turn it across, as every plain table too wide upright).
    EXPECT_NEAR(std::min(page.width(), page.height()), 210 / 25.4 * 50, 2);
    EXPECT_NEAR(std::max(page.width(), page.height()), 297 / 25.4 * 50, 2);

    QString error;
    ASSERT_TRUE(w.frame->WriteExport(dir.filePath("summary.xlsx"), error)) << error.toStdString();
    XlsxWorkbook book;
    ASSERT_TRUE(book.Open(dir.filePath("summary.xlsx"), error)) << error.toStdString();
    XlsxTable sheet;
    ASSERT_TRUE(book.ReadSheet(book.SheetNames().value(0), sheet, error)) << error.toStdString();
    EXPECT_EQ(sheet.Titles.value(0), "收款付款情况汇总表-日期");
    ASSERT_EQ(sheet.Rows.size(), 4) << "titles and three rows";
    EXPECT_EQ(sheet.Rows[3].value(0).toString(), "合  计");

    w.ComboBox1->setCurrentText("年月");
    EXPECT_EQ(w.table().count(), 0) << "a new grouping empties the grid";
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 1, 1));
    EXPECT_EQ(w.DateTimePicker2->date(), QDate(2026, 5, 20));
    EXPECT_EQ(view->model()->headerData(mc, Qt::Horizontal).toString(), "年月");

    prompter.clear();
    w.ComboBox1->setCurrentIndex(-1);
    w.tbHZ->click();
    EXPECT_EQ(prompter.texts(), QStringList{"请选择汇总方式！"});
    EXPECT_EQ(w.table().count(), 0);
}

// The analysis window: a department change resets the three people to 全部; a double click opens
// the delivery note through its opener, the totals row nothing; the print shows the period of
// the last Summarise, A3 across and centred.
TEST_P(ReceiptsPaymentsTest, TheAnalysisWindowFiltersAndOpensTheDocument)
{
    testkit::ChildTabs tabs(*dm);
    testkit::FakeDocumentWindow notes("TFormXS_XSD");
    TFormJS107 w(nullptr, *dm);
    w.show();
    EXPECT_EQ(w.ComboBox_DJLX->count(), 13);
    EXPECT_EQ(w.ComboBox_DJLX->currentText(), "全部");
    QStringList methods;
    for (int i = 0; i < w.DBLookupComboBox_JSFS->count(); ++i)
        methods << w.DBLookupComboBox_JSFS->itemData(i).toString();
    EXPECT_EQ(methods, (QStringList{"%", "1", "2"})) << "enabled, below type 9, 全部 first";
    EXPECT_EQ(w.DBLookupComboBox_JSFS->itemText(1), "1 现金");
    EXPECT_EQ(TFormJS107::boxCode(w.DBLookupComboBox_JBR), "%");
    EXPECT_EQ(w.DBLookupComboBox_JBR->itemText(0), "% 全部");

    w.setStaff(w.DBLookupComboBox_JBR, "E1");
    w.setStaff(w.DBLookupComboBox_SHR, "E2");
    w.setDepartment("0101");
    EXPECT_EQ(TFormJS107::boxCode(w.DBLookupComboBox_JBR), "%");
    EXPECT_EQ(TFormJS107::boxCode(w.DBLookupComboBox_SHR), "%");

    w.setDepartment("%");
    w.DateTimePicker1->setDate(QDate(2026, 5, 1));
    w.DateTimePicker2->setDate(QDate(2026, 5, 31));
    w.ComboBox_DJLX->setCurrentText("销售出库单");
    w.tbHZ->click();
    ASSERT_EQ(w.table().count(), 2);
    EXPECT_EQ(w.table().value(0, "ID").toString(), "XSD1");
    doubleClick(w.DBGridEh1, 0);
    EXPECT_EQ(notes.opened, QStringList{"XSD1/0"});
    doubleClick(w.DBGridEh1, 1);
    EXPECT_EQ(notes.opened, QStringList{"XSD1/0"}) << "the totals row opens nothing";

    w.DateTimePicker1->setDate(QDate(2026, 5, 10));
    EXPECT_EQ(w.PrintValue("起始日期")->toString(), "2026-05-01");
    EXPECT_EQ(w.PrintValue("截止日期")->toString(), "2026-05-31");
    EXPECT_EQ(w.PrintValue("单据类型")->toString(), "销售出库单");
    EXPECT_EQ(w.PrintValue("结算方式")->toString(), "全部");
    EXPECT_EQ(w.PrintValue("经办人")->toString(), "全部");
    EXPECT_EQ(w.frame->printOptions.PaperSize, 8);
    EXPECT_EQ(w.frame->printOptions.Orientation, 1);
    EXPECT_EQ(w.frame->printOptions.TitleAlign, 1);
    EXPECT_TRUE(w.frame->printOptions.PageHeader.isEmpty());
}

// The detail's double click: the analysis at the row's method and the detail's dates; with 全部
// the open analysis keeps its department; with a department that department is set first and
// the people after it; the totals row opens nothing.
TEST_P(ReceiptsPaymentsTest, TheDetailOpensTheAnalysisAtTheMethod)
{
    testkit::ChildTabs tabs(*dm);
    auto* detail = new TFormJS102(nullptr, *dm);
    detail->show();
    detail->DateTimePicker1->setDate(QDate(2026, 5, 1));
    detail->DateTimePicker2->setDate(QDate(2026, 5, 31));
    detail->tbHZ->click();
    ASSERT_EQ(detail->table().count(), 3);
    EXPECT_EQ(detail->DBGridEh1DblClick(2), nullptr) << "the totals row";
    for (QWidget* w : dm->ChildWindows())
        EXPECT_EQ(qobject_cast<TFormJS107*>(w), nullptr);

    TFormJS107* analysis = detail->DBGridEh1DblClick(0);
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(TFormJS107::boxCode(analysis->DBLookupComboBox_JSFS), "1");
    EXPECT_EQ(analysis->DateTimePicker2->date(), QDate(2026, 5, 31));
    EXPECT_EQ(analysis->table().count(), 14) << "thirteen cash rows and the totals";

    // The open analysis at department 01 with 李四 as handler: the detail's 全部 keeps both.
    analysis->setDepartment("01");
    analysis->setStaff(analysis->DBLookupComboBox_JBR, "E2");
    EXPECT_EQ(detail->DBGridEh1DblClick(1), analysis) << "the open one is reused";
    EXPECT_EQ(analysis->departmentCode(), "01");
    EXPECT_EQ(TFormJS107::boxCode(analysis->DBLookupComboBox_JBR), "E2");
    EXPECT_EQ(TFormJS107::boxCode(analysis->DBLookupComboBox_JSFS), "2");
    QStringList ids;
    for (int r = 0; r < analysis->table().count(); ++r)
        ids << analysis->table().value(r, "ID").toString();
    EXPECT_EQ(ids, (QStringList{"DHD1", "XTD1", "RKD1", "FKD1", "ZCD1", "FSD1", ""}));

    // A department chosen here: set first (resetting the analysis's people), then the maker.
    detail->setDepartment("02");
    detail->setStaff(detail->DBLookupComboBox_ZDR, "E1");
    detail->tbHZ->click();
    ASSERT_EQ(detail->table().count(), 3);
    EXPECT_EQ(detail->DBGridEh1DblClick(0), analysis);
    EXPECT_EQ(analysis->departmentCode(), "02");
    EXPECT_EQ(TFormJS107::boxCode(analysis->DBLookupComboBox_JBR), "%");
    EXPECT_EQ(TFormJS107::boxCode(analysis->DBLookupComboBox_ZDR), "E1");
    ASSERT_EQ(analysis->table().count(), 2);
    EXPECT_EQ(analysis->table().value(0, "ID").toString(), "SKD2");
    EXPECT_EQ(analysis->table().value(0, "ZJ").toDouble(), 60);

    // The menu item shows the analysis the detail opened, not a second one.
    RegisterSettlementWindows();
    TFormMain main;
    dm->MainForm = &main;
    main.RunCommand("JS_SFKFXB");
    int analyses = 0;
    for (QWidget* w : dm->ChildWindows())
        analyses += qobject_cast<TFormJS107*>(w) != nullptr;
    EXPECT_EQ(analyses, 1);
    analysis->close();
    detail->close();
}

// The analysis shows the day of a document made at 10:00 and keeps its time for the order; the
// money columns of all three windows take the set's places.
TEST_P(ReceiptsPaymentsTest, TheGridsShowTheDayAndTheSetsPlaces)
{
    db::exec(conn(), "insert into GG_TB_XS (XH, XSW, FW) values (-1, 3, ',ZJ,JS,SK_SKD,SFKJE,')");
    testkit::ChildTabs tabs(*dm);
    TFormJS107 analysis(nullptr, *dm);
    analysis.DateTimePicker1->setDate(QDate(2026, 5, 1));
    analysis.DateTimePicker2->setDate(QDate(2026, 5, 31));
    analysis.ComboBox_DJLX->setCurrentText("收款单");
    analysis.tbHZ->click();
    ASSERT_EQ(analysis.table().count(), 3);
    EXPECT_EQ(analysis.table().value(0, "RQ").toDateTime(), QDateTime(QDate(2026, 5, 3), QTime(10, 0)));
    const auto text = [](DataGrid* g, int row, const char* field) {
        return g->cellText(g->view()->model()->index(row, g->columnOf(field)));
    };
    EXPECT_EQ(text(analysis.DBGridEh1, 0, "RQ"), "2026-05-03");
    EXPECT_EQ(text(analysis.DBGridEh1, 1, "RQ"), "2026-05-31");
    EXPECT_EQ(text(analysis.DBGridEh1, 0, "ZJ"), "40.500");

    TFormJS101 summary(nullptr, *dm);
    summary.DateTimePicker1->setDate(QDate(2026, 5, 1));
    summary.DateTimePicker2->setDate(QDate(2026, 5, 31));
    summary.tbHZ->click();
    EXPECT_EQ(text(summary.DBGridEh1, 0, "SK_SKD"), "40.500");
    EXPECT_EQ(text(summary.DBGridEh1, 0, "SFKJE"), "-360.000");
    TFormJS102 detail(nullptr, *dm);
    detail.DateTimePicker1->setDate(QDate(2026, 5, 1));
    detail.DateTimePicker2->setDate(QDate(2026, 5, 31));
    detail.tbHZ->click();
    EXPECT_EQ(text(detail.DBGridEh1, 0, "SK_SKD"), "100.000");
}

// A kind whose read fails midway: the kinds read before it stay in the table, and there is no
// totals row; the summary's later kinds stay empty.
TEST_P(ReceiptsPaymentsTest, AFailedReadKeepsTheKindsReadBefore)
{
    db::exec(conn(), "drop table SKD_JS");
    ResultTable summary(conn());
    summary.AddColumns(SummaryColumns("日期"));
    EXPECT_ANY_THROW(ReadMovementSummary(*dm, summary, "日期", may()));
    EXPECT_EQ(grouped(summary), QStringList{"2026-05-03|2026-05-03|SK_XDD=10.5|SK_XSD=20.5|SK_THD=30.5|SK_HJ=61.5|SFKJE=61.5"});
    EXPECT_FALSE(summary.isTotalsRow(summary.count() - 1));

    ResultTable analysis(conn());
    analysis.AddColumns(AnalysisColumns());
    EXPECT_ANY_THROW(ReadMovementAnalysis(*dm, analysis, may(), "全部", {}, QDate(2026, 5, 15)));
    EXPECT_EQ(listed(analysis), (QStringList{"2026-05-03 00:00:00|销售出库单|XSD1|20.5||单位XSD1",
                                             "2026-05-03 10:00:00|销售订货单|XDD1|10.5||单位XDD1",
                                             "2026-05-03 10:00:00|采购退货单|THD1|30.5||单位THD1"}));
    EXPECT_FALSE(analysis.isTotalsRow(analysis.count() - 1));
}

// The summary's print and export titles follow the grouping as soon as it changes; the same
// preset picked again sets its dates again; the analysis's footer is dated at the print.
TEST_P(ReceiptsPaymentsTest, TitlesPresetsAndTheFooterFollowTheUser)
{
    testkit::ChildTabs tabs(*dm);
    TFormJS101 w(nullptr, *dm);
    EXPECT_EQ(w.frame->printOptions.Title, "收款付款情况汇总表-日期");
    w.ComboBox1->setCurrentText("部门");
    EXPECT_EQ(w.frame->printOptions.Title, "收款付款情况汇总表-部门");
    EXPECT_EQ(w.frame->exportTitle, "收款付款情况汇总表-部门");

    const int month = w.ComboBox_sd->findText("本月");
    ASSERT_GE(month, 0);
    w.ComboBox_sd->setCurrentIndex(month);
    Q_EMIT w.ComboBox_sd->activated(month);
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 5, 1));
    w.DateTimePicker1->setDate(QDate(2026, 5, 9));
    Q_EMIT w.ComboBox_sd->activated(month);  // picked again from the list
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2026, 5, 1));

    TFormJS107 analysis(nullptr, *dm);
    analysis.DateTimePicker1->setDate(QDate(2026, 5, 1));
    analysis.DateTimePicker2->setDate(QDate(2026, 5, 31));
    analysis.tbHZ->click();
    analysis.frame->printOptions.FooterText = "制表日期：2000-01-01";  // as if made on another day
    testkit::onNextModal([](QWidget* m) { static_cast<QDialog*>(m)->reject(); });
    analysis.tbPrint->click();
    EXPECT_EQ(analysis.frame->printOptions.FooterText,
              "制表日期：" + QDate::currentDate().toString("yyyy-MM-dd"));
}

// The detail opens the analysis at people and methods the analysis does not list (staff limited
// to its department, a method of type 9): each is added by the detail's name and filters; an
// added method goes when the next one is listed.
TEST_P(ReceiptsPaymentsTest, TheDetailOpensTheAnalysisAtChoicesItDoesNotList)
{
    document(kind("SRD"), "SRD9", QDateTime(QDate(2026, 5, 4), QTime(9, 0)), "02", "E3", "王五", "赵六", "T", {{"9", 5}});
    db::exec(conn(), "update SRD_JS set MC='内部' where ID='SRD9'");
    dm->Settings.Limit_YG = true;
    testkit::ChildTabs tabs(*dm);
    auto* detail = new TFormJS102(nullptr, *dm);
    detail->show();
    detail->DateTimePicker1->setDate(QDate(2026, 5, 1));
    detail->DateTimePicker2->setDate(QDate(2026, 5, 31));
    detail->tbHZ->click();
    ASSERT_EQ(detail->table().count(), 4);
    ASSERT_EQ(detail->table().value(2, "BM").toString(), "9");
    TFormJS107* analysis = detail->DBGridEh1DblClick(2);
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(analysis->DBLookupComboBox_JSFS->itemText(0), "% 全部") << "as the staff boxes";
    EXPECT_EQ(analysis->DBLookupComboBox_JSFS->currentText(), "9 内部");
    EXPECT_EQ(analysis->PrintValue("结算方式")->toString(), "内部");
    ASSERT_EQ(analysis->table().count(), 2);
    EXPECT_EQ(analysis->table().value(0, "ID").toString(), "SRD9");
    EXPECT_EQ(detail->DBGridEh1DblClick(0), analysis);
    EXPECT_EQ(analysis->DBLookupComboBox_JSFS->count(), 3) << "the added method went";
    EXPECT_EQ(analysis->DBLookupComboBox_JSFS->currentText(), "1 现金");

    // The analysis at 0101 lists 李四 alone; the detail's 张三 as handler and 王五 as maker.
    analysis->setDepartment("0101");
    ASSERT_LT(analysis->DBLookupComboBox_JBR->findData("E1"), 0);
    detail->setStaff(detail->DBLookupComboBox_JBR, "E1");
    detail->setStaff(detail->DBLookupComboBox_ZDR, "E3");
    detail->tbHZ->click();
    ASSERT_EQ(detail->table().value(0, "BM").toString(), "1");
    EXPECT_EQ(detail->DBGridEh1DblClick(0), analysis);
    EXPECT_EQ(analysis->departmentCode(), "0101");
    EXPECT_EQ(TFormJS107::boxCode(analysis->DBLookupComboBox_JBR), "E1");
    EXPECT_EQ(analysis->PrintValue("经办人")->toString(), "张三");
    EXPECT_EQ(analysis->PrintValue("制单人")->toString(), "王五");
    QStringList ids;
    for (int r = 0; r < analysis->table().count(); ++r)
        ids << analysis->table().value(r, "ID").toString();
    EXPECT_EQ(ids, (QStringList{"XSD1", "SKD1", "CZD1", ""})) << "0101's cash handled by 张三, made by 王五";
    analysis->setDepartment("%");
    int e1 = 0;
    for (int i = 0; i < analysis->DBLookupComboBox_JBR->count(); ++i)
        e1 += analysis->DBLookupComboBox_JBR->itemData(i).toString() == "E1";
    EXPECT_EQ(e1, 1) << "a department change lists the staff again, without the added one";
    analysis->close();
    detail->close();
}

INSTANTIATE_BOTH_KINDS(ReceiptsPaymentsTest);

}  // namespace
