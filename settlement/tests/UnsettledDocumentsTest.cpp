#include "JS108Form.h"
#include "UnsettledDocuments.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "FakeDocumentWindow.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace settlement;

// On 20 May 2026, with an approved opening document of 1 January: an opening receivable of
// customer C1 due 1 February, a delivery note at 23:59:59 of the day due the day before, one the
// next day at midnight, a negative one due today, a purchase return without a due date, an income
// document, a delivery note of December 2025 (before the year's opening), advances received (an
// order and a receipt flagged as an advance at the same moment, a receipt that is none), all of
// department 01.
class UnsettledDocumentsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 5, 20);
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DH, SJ, DWLX, QY_FLAG) values "
                         "('C1', '甲客户', 'JKH', '021-555', '13900001111', 2, 'T'), ('S1', '乙供应商', 'YGYS', '', '', 1, 'T'), "
                         "('X9', '停用客户', 'TYKH', '', '', 2, 'F')");
        db::exec(conn(), "insert into QCWLD_ZB (ID, RQ, SH) values ('Q1', :rq, 'T')", {{"rq", at(1, 1, 0, 0)}});
        db::exec(conn(), "insert into QCWLD_MX (ID, XH, KXLX, DJLX, DJID, DJRQ, ZY, YJS, EJS, WJS, JSQZ, DWBM, DWMC, BMBM) values "
                         "('Q1', 1, '应收账款', '销售出库单', 'OLD1', :old, '', 10, 0, 10, :due, 'C1', '甲客户', '01'), "
                         "('Q1', 2, '应付账款', '采购入库单', 'OLD2', :old, '旧欠', 5, 5, 0, :due, 'C1', '甲客户', '01'), "
                         "('Q1', 3, '应付账款', '采购入库单', 'OLD3', :old, '旧欠', 7, 0, 7, :due, 'S1', '乙供应商', '01')",
                 {{"old", QDateTime(QDate(2025, 11, 1), QTime(0, 0))}, {"due", at(2, 1, 0, 0)}});
        doc("XSD_ZB", "X1", at(5, 20, 23, 59, 59), {{"YJS", 100}, {"WJS", 100}, {"SKQZ", at(5, 19, 0, 0)}});
        doc("XSD_ZB", "X2", at(5, 21, 0, 0), {{"YJS", 50}, {"WJS", 50}, {"SKQZ", at(5, 1, 0, 0)}});
        doc("XSD_ZB", "X3", at(5, 2, 10, 0), {{"YJS", -30}, {"WJS", -30}, {"SKQZ", at(5, 20, 0, 0)}});
        doc("XSD_ZB", "X0", QDateTime(QDate(2025, 12, 1), QTime(9, 0)), {{"YJS", 9}, {"WJS", 9}, {"SKQZ", at(1, 1, 0, 0)}});
        doc("THD_ZB", "T1", at(5, 3, 10, 0), {{"YJS", 20}, {"WJS", 20}});
        doc("SRD_ZB", "I1", at(5, 4, 10, 0), {{"ZJE", 40}, {"WJS", 40}});
        doc("XDD_ZB", "A1", at(5, 6, 10, 0), {{"YJS", 35}, {"WJS", 35}});
        doc("SKD_ZB", "K1", at(5, 6, 10, 0), {{"ZJE", 80}, {"WJS", 80}, {"BJ", "T"}});
        doc("SKD_ZB", "K2", at(5, 6, 10, 0), {{"ZJE", 5}, {"WJS", 5}, {"BJ", "F"}});
    }
    static QDateTime at(int month, int day, int hour, int minute, int second = 0)
    {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute, second));
    }
    void doc(const QString& table, const QString& id, const QDateTime& rq, const QList<QPair<QString, QVariant>>& amounts)
    {
        QString columns = "ID, RQ, SH, DWBM, DWMC, BMBM, ZY, EJS", values = ":id, :rq, 'T', 'C1', '甲客户', '01', :zy, 0";
        QList<QPair<QString, QVariant>> params{{"id", id}, {"rq", rq}, {"zy", "摘要" + id}};
        for (const auto& [column, value] : amounts) {
            columns += ", " + column;
            values += ", :" + column.toLower();
            params.append({column.toLower(), value});
        }
        db::exec(conn(), QString("insert into %1 (%2) values (%3)").arg(table, columns, values), params);
    }
    static QStringList listed(const ResultTable& t)
    {
        QStringList out;
        for (int r = 0; r < t.count(); ++r)
            out << QStringList{t.value(r, "LX").toString(), t.value(r, "ID").toString(),
                               QString::number(t.value(r, "WJS").toDouble())}
                       .join('|');
        return out;
    }
    QStringList read(PartnerBalance b, bool overdue, const QString& partner = {}, const QString& department = "%")
    {
        ResultTable t(conn());
        t.AddColumns(UnsettledColumns());
        ReadUnsettledDocuments(*dm, t, {b, QDate(2026, 5, 20), overdue, dm->SessionDate, partner, department});
        return listed(t);
    }
};

// The four kinds with and without the overdue option: the as-of date's 23:59:59 is in, the next
// midnight out; a document due today is not overdue, nor one without a due date; income never
// with the option; a negative open amount counts with its sign; the advances hold the order and
// the flagged receipt, which share a rank and sort by number.
TEST_P(UnsettledDocumentsTest, EachKindWithAndWithoutTheOverdueOption)
{
    const struct {
        PartnerBalance balance;
        bool overdue;
        QStringList rows;
    } cases[] = {
        {PartnerBalance::Receivable, false,
         {"合  计||140", "销售出库单|OLD1|10", "销售出库单|X3|-30", "采购退货单|T1|20", "收入单|I1|40", "销售出库单|X1|100"}},
        {PartnerBalance::Receivable, true, {"合  计||110", "销售出库单|OLD1|10", "销售出库单|X1|100"}},
        {PartnerBalance::Payable, false, {"合  计||7", "采购入库单|OLD3|7"}},
        {PartnerBalance::AdvanceReceived, false, {"合  计||115", "销售订货单|A1|35", "收款单|K1|80"}},
        {PartnerBalance::AdvanceReceived, true, {"合  计||115", "销售订货单|A1|35", "收款单|K1|80"}},
        {PartnerBalance::AdvancePaid, false, {"合  计||0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(int(c.balance)).arg(c.overdue).toStdString());
        EXPECT_EQ(read(c.balance, c.overdue), c.rows);
    }
    // One partner, one department: the supplier's opening payable alone; another department none.
    EXPECT_EQ(read(PartnerBalance::Payable, false, "S1"), (QStringList{"合  计||7", "采购入库单|OLD3|7"}));
    EXPECT_EQ(read(PartnerBalance::Receivable, false, "S1"), QStringList{"合  计||0"});
    EXPECT_EQ(read(PartnerBalance::Receivable, false, {}, "02"), QStringList{"合  计||0"});
    EXPECT_EQ(read(PartnerBalance::Receivable, false, {}, "0").size(), 6) << "01 lies below 0";
    // Without an approved opening document of the year every earlier year counts.
    db::exec(conn(), "update QCWLD_ZB set SH='F'");
    EXPECT_EQ(read(PartnerBalance::Receivable, false).value(1), "销售出库单|X0|9");
}

// The window: the overdue option only for receivables and payables; the partner box finds an
// enabled partner by its mobile, refuses a disabled one; 汇总 lists, the opening line's row opens
// its source as stored, the total row nothing; the titles carry the kind.
TEST_P(UnsettledDocumentsTest, TheWindowListsAndOpensTheDocuments)
{
    testkit::ChildTabs tabs(*dm);
    testkit::FakeDocumentWindow sales("TFormXS_XSD");
    TFormJS108 w(nullptr, *dm);
    w.show();
    EXPECT_EQ(w.DateTimePicker1->date(), dm->SessionDate);
    EXPECT_EQ(w.ComboBox_sd, nullptr);
    EXPECT_EQ(w.tbPrintFormat, nullptr);
    EXPECT_EQ(w.table().count(), 0);
    w.CheckBox1->setChecked(true);
    w.setItemIndex(2);
    EXPECT_FALSE(w.CheckBox1->isEnabled());
    EXPECT_FALSE(w.CheckBox1->isChecked());
    EXPECT_EQ(w.frame->printOptions.Title, "未结清业务单据清册-预收帐款");
    w.setItemIndex(1);
    EXPECT_TRUE(w.CheckBox1->isEnabled());
    EXPECT_FALSE(w.CheckBox1->isChecked());
    w.setItemIndex(0);
    EXPECT_EQ(w.frame->exportTitle, "未结清业务单据清册-应收账款");

    for (const auto& [typed, code] : {std::pair{"1111", "C1"}, std::pair{"X9", ""}, std::pair{"555", "C1"}}) {
        prompter.clear();
        w.Edit_WLDW->setText(typed);
        w.Edit_WLDWExit();
        EXPECT_EQ(w.Edit_WLDW->text(), code) << typed;
        EXPECT_EQ(prompter.texts(), *code ? QStringList() : QStringList{"无符合条件的往来单位！"}) << typed;
    }
    EXPECT_EQ(w.stWLDW->text(), "甲客户");
    w.CheckBox1->setChecked(true);
    w.tbHZClick();
    EXPECT_EQ(listed(w.table()), (QStringList{"合  计||110", "销售出库单|OLD1|10", "销售出库单|X1|100"}));
    EXPECT_EQ(w.table().value(1, "ZY").toString(), "期初往来余额");
    EXPECT_EQ(w.table().value(2, "DWMC").toString(), "甲客户");
    w.DBGridEh1DblClick(0);
    w.DBGridEh1DblClick(1);
    w.DBGridEh1DblClick(2);
    EXPECT_EQ(sales.opened, (QStringList{"OLD1/0", "X1/0"}));
    EXPECT_EQ(w.frame->printOptions.PaperSize, 9);
    EXPECT_EQ(w.frame->printOptions.Orientation, 0);
}

INSTANTIATE_BOTH_KINDS(UnsettledDocumentsTest);

}  // namespace
