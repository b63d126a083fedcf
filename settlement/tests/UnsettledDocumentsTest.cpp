#include "JS108Form.h"
#include "UnsettledDocuments.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "FakeDocumentWindow.h"
#include "KeysIntoFocus.h"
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
// order and a receipt flagged as an advance at the same moment, a receipt that is none); on the
// payable side stock-ins and sales returns due before, on and after today, an expense document
// partly settled, and advances paid (an order and a flagged payment at the same moment, a payment
// that is none); all of department 01.
class UnsettledDocumentsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 5, 20);
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DH, SJ, DWLX, QY_FLAG) values "
                         "('C1', '甲客户', 'JKH', '021-555', '13900001111', 2, 'T'), ('S1', '乙供应商', 'YGYS', '', '', 1, 'T'), "
                         "('X9', '停用客户', 'TYKH', '', '', 2, 'F'), ('M1', '丙会员', 'BHY', '', '13700002222', 3, 'T')");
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
        doc("RKD_ZB", "R1", at(5, 7, 10, 0), {{"YJS", 60}, {"WJS", 60}, {"FKQZ", at(5, 19, 0, 0)}});
        doc("XTD_ZB", "V1", at(5, 8, 10, 0), {{"YJS", 25}, {"WJS", 25}, {"FKQZ", at(5, 20, 0, 0)}});
        doc("RKD_ZB", "R2", at(5, 9, 10, 0), {{"YJS", 15}, {"WJS", 15}, {"FKQZ", at(5, 21, 0, 0)}});
        doc("ZCD_ZB", "E1", at(5, 10, 10, 0), {{"ZJE", 45}, {"EJS", 5}, {"WJS", 40}});
        doc("XTD_ZB", "V2", at(5, 12, 10, 0), {{"YJS", 12}, {"WJS", 12}, {"FKQZ", at(5, 10, 0, 0)}});
        doc("DHD_ZB", "P1", at(5, 11, 10, 0), {{"YJS", 33}, {"WJS", 33}});
        doc("FKD_ZB", "F1", at(5, 11, 10, 0), {{"ZJE", 70}, {"WJS", 70}, {"BJ", "T"}});
        doc("FKD_ZB", "F2", at(5, 11, 10, 0), {{"ZJE", 8}, {"WJS", 8}, {"BJ", "F"}});
    }
    static QDateTime at(int month, int day, int hour, int minute, int second = 0)
    {
        return QDateTime(QDate(2026, month, day), QTime(hour, minute, second));
    }
    void doc(const QString& table, const QString& id, const QDateTime& rq, const QList<QPair<QString, QVariant>>& amounts)
    {
        QString columns = "ID, RQ, SH, DWBM, DWMC, BMBM, ZY", values = ":id, :rq, 'T', 'C1', '甲客户', '01', :zy";
        QList<QPair<QString, QVariant>> params{{"id", id}, {"rq", rq}, {"zy", "摘要" + id}};
        bool settled = false;
        for (const auto& a : amounts)
            settled = settled || a.first == "EJS";
        if (!settled) {
            columns += ", EJS";
            values += ", 0";
        }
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
    QStringList read(PartnerBalance b, bool overdue, const QString& partner = {}, const QString& department = "%",
                     const QDate& asOf = QDate(2026, 5, 20))
    {
        ResultTable t(conn());
        t.AddColumns(UnsettledColumns());
        ReadUnsettledDocuments(*dm, t, {b, asOf, overdue, dm->SessionDate, partner, department});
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
        {PartnerBalance::Payable, false,
         {"合  计||159", "采购入库单|OLD3|7", "采购入库单|R1|60", "销售退货单|V1|25", "采购入库单|R2|15", "支出单|E1|40",
          "销售退货单|V2|12"}},
        // Due the day before today and earlier; the expense document is not read.
        {PartnerBalance::Payable, true, {"合  计||79", "采购入库单|OLD3|7", "采购入库单|R1|60", "销售退货单|V2|12"}},
        {PartnerBalance::AdvanceReceived, false, {"合  计||115", "销售订货单|A1|35", "收款单|K1|80"}},
        {PartnerBalance::AdvanceReceived, true, {"合  计||115", "销售订货单|A1|35", "收款单|K1|80"}},
        // The flagged payment and the order share a rank: by number, the payment first.
        {PartnerBalance::AdvancePaid, false, {"合  计||103", "付款单|F1|70", "采购订货单|P1|33"}},
        {PartnerBalance::AdvancePaid, true, {"合  计||103", "付款单|F1|70", "采购订货单|P1|33"}},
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
    // The expense document's amount to settle is its total.
    {
        ResultTable t(conn());
        t.AddColumns(UnsettledColumns());
        ReadUnsettledDocuments(*dm, t, {PartnerBalance::Payable, QDate(2026, 5, 20), false, dm->SessionDate, "C1", "%"});
        ASSERT_EQ(t.count(), 6);
        EXPECT_EQ(t.value(4, "ID").toString(), "E1");
        EXPECT_DOUBLE_EQ(t.value(4, "YJS").toDouble(), 45);
        EXPECT_DOUBLE_EQ(t.value(4, "EJS").toDouble(), 5);
    }
    // An as-of date in the past: overdue still means due before today, not before that date.
    EXPECT_EQ(read(PartnerBalance::Payable, true, {}, "%", QDate(2026, 5, 10)),
              (QStringList{"合  计||67", "采购入库单|OLD3|7", "采购入库单|R1|60"}));
    // Without an approved opening document of the year every earlier year counts, and the
    // unapproved document's lines are gone.
    db::exec(conn(), "update QCWLD_ZB set SH='F'");
    const QStringList unapproved = read(PartnerBalance::Receivable, false);
    EXPECT_EQ(unapproved.value(1), "销售出库单|X0|9");
    EXPECT_FALSE(unapproved.join(',').contains("OLD1")) << unapproved.join(',').toStdString();
    EXPECT_FALSE(read(PartnerBalance::Payable, false).join(',').contains("OLD3"));
}

// An approved opening document dated later in the year than the as-of date still starts the
// reading on 1 January (last year's delivery note is out), while its own lines lie outside the
// period and are not listed.
TEST_P(UnsettledDocumentsTest, AnOpeningDocumentAfterTheAsOfDateStartsTheYear)
{
    db::exec(conn(), "update QCWLD_ZB set RQ=:rq", {{"rq", at(6, 1, 0, 0)}});
    EXPECT_EQ(read(PartnerBalance::Receivable, false),
              (QStringList{"合  计||130", "销售出库单|X3|-30", "采购退货单|T1|20", "收入单|I1|40", "销售出库单|X1|100"}));
    EXPECT_FALSE(read(PartnerBalance::Payable, false).join(',').contains("OLD3"));
}

// A chosen department reaches those below it only as far as the operator may read: with 01
// allowed but not 0103, choosing 01 leaves out 0103's documents and opening lines; the
// administrator sees them.
TEST_P(UnsettledDocumentsTest, AChosenDepartmentStaysWithinTheOperatorsDepartments)
{
    doc("XSD_ZB", "X7", at(5, 5, 10, 0), {{"YJS", 70}, {"WJS", 70}, {"SKQZ", at(5, 1, 0, 0)}});
    db::exec(conn(), "update XSD_ZB set BMBM='0103' where ID='X7'");
    db::exec(conn(), "insert into QCWLD_MX (ID, XH, KXLX, DJLX, DJID, DJRQ, ZY, YJS, EJS, WJS, JSQZ, DWBM, DWMC, BMBM) values "
                     "('Q1', 4, '应收账款', '销售出库单', 'OLD4', :old, '', 4, 0, 4, :due, 'C1', '甲客户', '0103')",
             {{"old", QDateTime(QDate(2025, 11, 2), QTime(0, 0))}, {"due", at(2, 1, 0, 0)}});
    const QStringList all{"合  计||214", "销售出库单|OLD1|10", "销售出库单|OLD4|4", "销售出库单|X3|-30", "采购退货单|T1|20",
                          "收入单|I1|40", "销售出库单|X7|70", "销售出库单|X1|100"};
    const QStringList own{"合  计||140", "销售出库单|OLD1|10", "销售出库单|X3|-30", "采购退货单|T1|20", "收入单|I1|40",
                          "销售出库单|X1|100"};
    const struct {
        const char* login;
        const char* department;
        bool overdue;
        QStringList rows;
    } cases[] = {
        {"admin", "01", false, all},
        {"zs", "01", false, own},
        {"zs", "%", false, own},
        {"zs", "01", true, {"合  计||110", "销售出库单|OLD1|10", "销售出库单|X1|100"}},
        {"zs", "0103", false, {"合  计||0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.login) + " " + c.department + (c.overdue ? " overdue" : ""));
        dm->LoginName = c.login;
        dm->DeptRights = "'01'";
        EXPECT_EQ(read(PartnerBalance::Receivable, c.overdue, {}, c.department), c.rows);
    }
    dm->LoginName = "admin";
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

// Without HY_SEE a member, without SEE_GHS a supplier is not found by code, initials or mobile,
// also as the only match: the notice, and both boxes emptied; a dealer is still found.
TEST_P(UnsettledDocumentsTest, ThePartnerBoxRefusesPartnersTheOperatorMayNotSee)
{
    testkit::ChildTabs tabs(*dm);
    TFormJS108 w(nullptr, *dm);
    w.show();
    dm->LoginName = "zs";
    dm->OtherRights = "";
    const struct {
        const char* typed;
        const char* code;
        const char* name;
    } lookups[] = {{"M1", "", ""}, {"BHY", "", ""}, {"13700002222", "", ""}, {"S1", "", ""},
                   {"YGYS", "", ""}, {"JKH", "C1", "甲客户"}};
    for (const auto& l : lookups) {
        SCOPED_TRACE(l.typed);
        prompter.clear();
        w.Edit_WLDW->setText(l.typed);
        w.stWLDW->setText("旧名称");
        w.Edit_WLDWExit();
        EXPECT_EQ(w.Edit_WLDW->text(), l.code);
        EXPECT_EQ(w.stWLDW->text(), l.name);
        EXPECT_EQ(prompter.texts(), *l.code ? QStringList() : QStringList{"无符合条件的往来单位！"});
    }
    // With the rights both are found.
    dm->OtherRights = "'HY_SEE','SEE_GHS'";
    for (const auto& [typed, code] : {std::pair{"13700002222", "M1"}, std::pair{"YGYS", "S1"}}) {
        w.Edit_WLDW->setText(typed);
        w.Edit_WLDWExit();
        EXPECT_EQ(w.Edit_WLDW->text(), code);
    }
    dm->LoginName = "admin";
}

// Each exit of the partner box looks the partner up, also when its text did not change: Tab
// through it after the partner's name changed shows the new name.
TEST_P(UnsettledDocumentsTest, TabbingThroughThePartnerBoxLooksItUpAgain)
{
    TFormJS108 w(nullptr, *dm);
    ASSERT_TRUE(testkit::ShowActive(w));
    w.Edit_WLDW->setFocus();
    QTest::keyClicks(w.Edit_WLDW, "JKH");
    QTest::keyClick(w.Edit_WLDW, Qt::Key_Tab);
    EXPECT_EQ(w.Edit_WLDW->text(), "C1");
    EXPECT_EQ(w.stWLDW->text(), "甲客户");
    db::exec(conn(), "update BM_WLDW set MC='甲客户二' where BM='C1'");
    w.Edit_WLDW->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), w.Edit_WLDW);
    QTest::keyClick(w.Edit_WLDW, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), w.Edit_WLDW);
    EXPECT_EQ(w.Edit_WLDW->text(), "C1");
    EXPECT_EQ(w.stWLDW->text(), "甲客户二");
    EXPECT_TRUE(prompter.texts().isEmpty());
}

INSTANTIATE_BOTH_KINDS(UnsettledDocumentsTest);

}  // namespace
