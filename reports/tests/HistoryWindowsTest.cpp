/*
 * Seeds settling and amortising documents in a test database, opens the two history windows on a
 * source document and compares the rows they load, in order, with expected text. Small insert
 * helpers in the base fixture build the documents, and two row readers flatten a window's result
 * table into strings, so a wrong field, order or total shows up as a plain text difference. The
 * second fixture builds on the first: it adds operator and master data and registers the report
 * windows, so that the histories can be reached through the buttons of real document windows.
 * There the modal callback has to be armed before each click, because it reads the rows and closes
 * the window while the click is still being handled.
 */
#include "CX_JSLCForm.h"
#include "CX_TXLCForm.h"
#include "ReportWindows.h"

#include "JS_FSDForm.h"
#include "JS_SRDForm.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>

namespace {

// Asks the model behind the view for the caption, so it works for hidden columns as well.
QString title(const DataGrid* grid, int column)
{
    return grid->view()->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

// Walks the columns in model order and drops the hidden ones, so an expected list checks both the
// captions and which columns are visible.
QStringList shownTitles(const DataGrid* grid)
{
    QStringList out;
    for (int c = 0; c < grid->view()->model()->columnCount(); ++c)
        if (!grid->view()->isColumnHidden(c))
            out << title(grid, c);
    return out;
}

// One row as "date|kind|number|amount|handler".
QStringList settlementRows(TFormCX_JSLC& w)
{
    // Reads the result table rather than the grid, so hidden columns would not affect it. Null
    // fields become empty text: a totals row, which has no date, number or handler, comes out as
    // "|合  计||109.5|". QString::number drops trailing zeros, so 30.0 reads as "30".
    QStringList out;
    const ResultTable& t = w.frame->table();
    for (int r = 0; r < t.count(); ++r)
        out << QStringList{t.value(r, "RQ").toString(), t.value(r, "LX").toString(), t.value(r, "ID").toString(),
                           QString::number(t.value(r, "JE").toDouble()), t.value(r, "JBRMC").toString()}
                   .join('|');
    return out;
}

QStringList amortisationRows(TFormCX_TXLC& w)
{
    // Three fields only, "date|number|amount"; handler and note are checked separately at the end
    // of the amortisation test.
    QStringList out;
    const ResultTable& t = w.frame->table();
    for (int r = 0; r < t.count(); ++r)
        out << QStringList{t.value(r, "RQ").toString(), t.value(r, "ID").toString(),
                           QString::number(t.value(r, "XTX").toDouble())}
                   .join('|');
    return out;
}

class HistoryWindowsTest : public testkit::DataModuleTest {
protected:
    using Params = QList<QPair<QString, QVariant>>;
    // Inserts a document head. The note is built from the number ("备注" + id), so a test can tell
    // from BZ alone which document a row came from. Only the table name is put into the SQL text;
    // the values are bound.
    void header(const char* table, const QString& id, const QString& rq, const QString& sh, const QString& handler = "王五")
    {
        db::exec(conn(), QString("insert into %1 (ID, RQ, SH, JBRMC, BZ) values (:id, :rq, :sh, :jbr, :bz)").arg(table),
                 {{"id", id}, {"rq", rq}, {"sh", sh}, {"jbr", handler}, {"bz", "备注" + id}});
    }
    // A write-off line also names its side (POS): 0 the receivable side, 1 the other.
    void settles(const char* table, const QString& id, int xh, const QString& kind, const QString& number, double amount,
                 int side = 0)
    {
        // HXD_MX is the one table here given a POS column, so the column, its placeholder and its
        // bound value must appear together or not at all. For the other tables %2 and %3 become
        // empty and the shorter parameter list is used.
        const bool writeOff = QString(table) == "HXD_MX";
        db::exec(conn(),
                 QString("insert into %1 (ID, XH, DJLX, DJID, XJS%2) values (:id, :xh, :lx, :dj, :xjs%3)")
                     .arg(table, writeOff ? ", POS" : "", writeOff ? ", :pos" : ""),
                 writeOff ? Params{{"id", id}, {"xh", xh}, {"lx", kind}, {"dj", number}, {"xjs", amount}, {"pos", side}}
                          : Params{{"id", id}, {"xh", xh}, {"lx", kind}, {"dj", number}, {"xjs", amount}});
    }
    // Empty km2 or km3 means that the line stops at a higher account level; they are stored as
    // given, not as null.
    void amortises(const QString& id, int xh, const QString& prepaid, const QString& km1, const QString& km2,
                   const QString& km3, double amount)
    {
        db::exec(conn(),
                 "insert into TXD_MX (ID, XH, DJID, KM1BM, KM2BM, KM3BM, XTX) values (:id, :xh, :dj, :k1, :k2, :k3, :x)",
                 {{"id", id}, {"xh", xh}, {"dj", prepaid}, {"k1", km1}, {"k2", km2}, {"k3", km3}, {"x", amount}});
    }
};

// Sales note X1 (made 2024-05-01 with 40 paid) is settled by receipt S1 in two lines, a payment, a
// write-off and an earlier receipt; unapproved settling documents and lines of another kind or
// number stay out (S1 also settles purchase order X1 and note X9). Rows go by day, then kind, then number, whatever the time of day.
TEST_P(HistoryWindowsTest, SettlementHistoryOfEachKind)
{
    // S1 is made at 18:00 and H1 at 08:00 of the same day, yet S1 is expected first: this pair
    // proves that the time of day does not take part in the order.
    header("SKD_ZB", "S1", "2024-05-03 18:00:00", "T", "赵六");
    settles("SKD_MX", "S1", 1, "XSD", "X1", 30);
    settles("SKD_MX", "S1", 2, "XSD", "X1", 20);
    settles("SKD_MX", "S1", 3, "DHD", "X1", 15);
    settles("SKD_MX", "S1", 4, "XSD", "X9", 1);
    header("SKD_ZB", "S0", "2024-04-30 09:00:00", "T");
    settles("SKD_MX", "S0", 1, "XSD", "X1", 2.5);
    header("SKD_ZB", "S9", "2024-05-02 09:00:00", "F");
    settles("SKD_MX", "S9", 1, "XSD", "X1", 99);
    header("FKD_ZB", "P1", "2024-05-02 10:00:00", "T");
    settles("FKD_MX", "P1", 1, "XSD", "X1", 10);
    settles("FKD_MX", "P1", 2, "SKD", "A1", 5);
    // An empty approval mark must keep a document out just as "F" does. The unapproved documents
    // carry 99, an amount that would stand out in any total.
    header("FKD_ZB", "P9", "2024-05-02 10:00:00", "");
    settles("FKD_MX", "P9", 1, "XSD", "X1", 99);
    header("HXD_ZB", "H1", "2024-05-03 08:00:00", "T");
    settles("HXD_MX", "H1", 1, "XSD", "X1", 7);
    // Both lines of H1 have XH 1 and differ by POS. The X1 history must pick up the 7 and the A1
    // history the 50, so each side has to be matched by its own kind and number.
    settles("HXD_MX", "H1", 1, "SKD", "A1", 50, 1);
    header("HXD_ZB", "H9", "2024-05-03 08:00:00", "F");
    settles("HXD_MX", "H9", 1, "XSD", "X1", 99);

    // Two spaces between the characters, unlike the footer caption of the amortisation grid, which
    // has one; the comparison is exact.
    const QString total = "合  计";
    struct Case {
        const char* name;
        QString kind;
        QVariantMap header;
        QStringList rows;
    };
    // The totals row comes first and sums the rows below it: for X1, 2.5 + 40 + 10 + 30 + 20 + 7 =
    // 109.5. For XSD and RKD the header's XJS adds a 现结算 row on the document's own date, even when
    // it is 0. For DHD, XDD, SKD and FKD it is left out: the purchase order X1 has XJS 40 but
    // totals 15, and the advance receipt A1 totals 5 + 50 = 55 without its own 50.
    const QList<Case> cases = {
        {"a delivery note settled by every kind",
         "XSD",
         {{"ID", "X1"}, {"RQ", QDateTime(QDate(2024, 5, 1), QTime(15, 0))}, {"XJS", 40}},
         {"|" + total + "||109.5|", "2024-04-30|收款单|S0|2.5|王五", "2024-05-01|现结算||40|",
          "2024-05-02|付款单|P1|10|王五", "2024-05-03|收款单|S1|30|赵六", "2024-05-03|收款单|S1|20|赵六",
          "2024-05-03|核销单|H1|7|王五"}},
        {"a delivery note paid in full, the date as SQLite's text",
         "XSD",
         {{"ID", "X2"}, {"RQ", "2024-05-04 00:00:00"}, {"XJS", 88}},
         {"|" + total + "||88|", "2024-05-04|现结算||88|"}},
        {"a stock-in nothing settled", "RKD", {{"ID", "R7"}, {"RQ", QDate(2024, 5, 4)}, {"XJS", 0}},
         {"|" + total + "||0|", "2024-05-04|现结算||0|"}},
        {"a purchase order never paid on itself", "DHD", {{"ID", "X1"}, {"RQ", QDate(2024, 5, 1)}, {"XJS", 40}},
         {"|" + total + "||15|", "2024-05-03|收款单|S1|15|赵六"}},
        {"a sales order with nothing settled", "XDD", {{"ID", "X3"}, {"RQ", QDate(2024, 5, 1)}, {"XJS", 25}},
         {"|" + total + "||0|"}},
        {"an advance receipt", "SKD", {{"ID", "A1"}, {"RQ", QDate(2024, 5, 1)}, {"XJS", 50}},
         {"|" + total + "||55|", "2024-05-02|付款单|P1|5|王五", "2024-05-03|核销单|H1|50|王五"}},
        {"an advance payment with nothing settled", "FKD", {{"ID", "A1"}, {"RQ", QDate(2024, 5, 1)}, {"XJS", 50}},
         {"|" + total + "||0|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormCX_JSLC w(nullptr, *dm, c.kind, c.header);
        EXPECT_EQ(settlementRows(w), c.rows);
        // Row 0 is there even when nothing was settled, so both this check and the current row
        // hold for each case.
        EXPECT_TRUE(w.frame->table().isTotalsRow(0));
        EXPECT_EQ(w.DBGridEh1->view()->currentIndex().row(), 0);
    }

    TFormCX_JSLC w(nullptr, *dm, "XSD", {{"ID", "X1"}, {"RQ", QDate(2024, 5, 1)}, {"XJS", 40}});
    EXPECT_EQ(w.windowTitle(), "结算历程");
    EXPECT_EQ(shownTitles(w.DBGridEh1), (QStringList{"单据日期", "单据类型", "单据编号", "金额", "经办人", "备注"}));
    // Row 6 is the write-off: the total, S0, 现结算, P1 and the two lines of S1 come before it. SORT
    // is the key that puts kinds in order within a day.
    EXPECT_EQ(w.frame->table().value(6, "BZ").toString(), "备注H1");
    EXPECT_EQ(w.frame->table().value(6, "SORT").toInt(), 3);
}

// Prepaid line F1 1301/130101/13010101 and its neighbours: each matches by document and first
// level, and by the second and third levels only where the line has them; unapproved documents and
// other prepaid documents stay out; by date, then number.
TEST_P(HistoryWindowsTest, AmortisationHistoryOfALine)
{
    // The four lines of T1 differ from each other in one level or more, so each case below selects
    // a different subset. The 6601 line must stay out even when only the first level is given.
    header("TXD_ZB", "T1", "2024-06-01 09:00:00", "T");
    amortises("T1", 1, "F1", "1301", "130101", "13010101", 10);
    amortises("T1", 2, "F1", "1301", "130101", "13010102", 20);
    amortises("T1", 3, "F1", "1301", "130102", "", 5);
    amortises("T1", 4, "F1", "6601", "660101", "", 1);
    header("TXD_ZB", "T0", "2024-05-01 09:00:00", "T", "赵六");
    amortises("T0", 1, "F1", "1301", "130101", "13010101", 3);
    header("TXD_ZB", "T8", "2024-05-01 09:00:00", "T");
    amortises("T8", 1, "F2", "1301", "130101", "13010101", 50);
    // Matches F1 on all three levels and fails on approval alone; its 100 would be obvious in a
    // sum.
    header("TXD_ZB", "T9", "2024-05-01 09:00:00", "F");
    amortises("T9", 1, "F1", "1301", "130101", "13010101", 100);

    struct Case {
        const char* name;
        QString km1, km2, km3;
        QStringList rows;
        QString sum;
    };
    // With the first level only, 3 + 10 + 20 + 5 = 38, and the lines of T1 keep their entry order.
    // With 1301/130102 only the 5 remains. The account holding quotes must be compared as one
    // literal value: it equals no stored code, so no rows are expected, whereas read as SQL it
    // would change the condition.
    const QList<Case> cases = {
        {"all three levels", "1301", "130101", "13010101", {"2024/05/01|T0|3", "2024/06/01|T1|10"}, "13.00"},
        {"only the third level differs", "1301", "130101", "13010102", {"2024/06/01|T1|20"}, "20.00"},
        {"first level only", "1301", "", "", {"2024/05/01|T0|3", "2024/06/01|T1|10", "2024/06/01|T1|20", "2024/06/01|T1|5"},
         "38.00"},
        {"blank levels count as none", "1301", "  ", "", {"2024/05/01|T0|3", "2024/06/01|T1|10", "2024/06/01|T1|20",
                                                          "2024/06/01|T1|5"}, "38.00"},
        {"two levels", "1301", "130102", "", {"2024/06/01|T1|5"}, "5.00"},
        {"a quote in the account", "1301' or '1'='1", "", "", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormCX_TXLC w(nullptr, *dm, {{"ID", "F1"}, {"KM1BM", c.km1}, {"KM2BM", c.km2}, {"KM3BM", c.km3}});
        EXPECT_EQ(amortisationRows(w), c.rows);
        EXPECT_EQ(w.DBGridEh1->footerText(w.DBGridEh1->columnOf("RQ")), "合 计");
        const QString sum = w.DBGridEh1->footerText(w.DBGridEh1->columnOf("XTX"));
        // With no rows the footer may be blank or show "0.00"; either is accepted.
        if (c.sum.isEmpty())
            EXPECT_TRUE(sum.isEmpty() || sum == "0.00") << sum.toStdString();
        else
            EXPECT_EQ(sum, c.sum);
    }

    TFormCX_TXLC w(nullptr, *dm, {{"ID", "F1"}, {"KM1BM", "1301"}, {"KM2BM", "130101"}, {"KM3BM", "13010101"}});
    EXPECT_EQ(w.windowTitle(), "摊销历程");
    EXPECT_EQ(shownTitles(w.DBGridEh1), (QStringList{"开单日期", "单据编号", "本次摊销", "经办人", "备注"}));
    EXPECT_EQ(w.frame->table().value(0, "JBRMC").toString(), "赵六");
    EXPECT_EQ(w.frame->table().value(0, "BZ").toString(), "备注T0");
}

// The document windows' buttons open the registered histories modally on their document.
class HistoryCallersTest : public HistoryWindowsTest {
protected:
    // The base preparation runs first, since the inserts and the operator fields rely on the
    // database and data module it sets up. BM_JSFS is emptied so that 01 is the only settlement
    // method.
    void prepare() override
    {
        HistoryWindowsTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "D1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
        db::exec(conn(), "delete from BM_JSFS");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, KMBM, KMQC, KM1BM, QY_FLAG) values "
                         "('01', '现金', 0, '1001', '库存现金', '1001', 'T')");
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '财务部', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E1', '王五', 'T', 'D1', '结算岗')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX) values ('C1', '客户甲', 'KHJ', 2)");
        RegisterReportWindows();
    }
    void TearDown() override
    {
        // Takes back two of the registrations made in prepare() before the base fixture is torn
        // down, so they do not carry over into later tests.
        Pickers::Unregister("TFormCX_JSLC");
        Pickers::Unregister("TFormCX_TXLC");
        HistoryWindowsTest::TearDown();
    }
    static void open(TGoodsDocumentForm& w, const QString& id)
    {
        // QLineEdit::setText emits no editingFinished, so the handler is called directly to load
        // the document.
        w.Edit_ID->setText(id);
        w.Edit_IDExit();
    }
};

TEST_P(HistoryCallersTest, TheDocumentButtonsOpenTheHistories)
{
    ASSERT_TRUE(Pickers::Has("TFormCX_JSLC"));
    ASSERT_TRUE(Pickers::Has("TFormCX_TXLC"));
    db::exec(conn(), "insert into ZCD_ZB (ID, RQ, DWBM, BMBM, JBRBM, JSFSBM, ZDR, SH, ZJE, XJS, EJS, WJS) values "
                     "('EA', '2024-05-02 00:00:00', 'C1', 'D1', 'E1', '01', '张三', 'T', 100, 40, 40, 60)");
    db::exec(conn(), "insert into ZCD_MX (ID, XH, KMBM, KMQC, JE) values ('EA', 1, '6601', '费用', 100)");
    header("FKD_ZB", "P1", "2024-05-03 10:00:00", "T");
    settles("FKD_MX", "P1", 1, "ZCD", "EA", 60);

    QStringList shown;
    QString caption;
    // Runs on the modal window while it is open and copies what is needed, because the window may
    // be gone once click() returns. A window of neither type leaves shown unchanged; closing it
    // lets the click finish.
    const auto look = [&](QWidget* modal) {
        caption = modal->windowTitle();
        if (auto* history = qobject_cast<TFormCX_JSLC*>(modal))
            shown = settlementRows(*history);
        else if (auto* amortisation = qobject_cast<TFormCX_TXLC*>(modal))
            shown = amortisationRows(*amortisation);
        modal->close();
    };
    {
        TFormJS_ZCD w(nullptr, *dm, false);
        w.show();
        open(w, "EA");
        // A disabled button ignores click(), and the armed callback would then never run; the
        // assertion stops the test before that.
        ASSERT_TRUE(w.btJSLC->isEnabled());
        testkit::onNextModal(look);
        w.btJSLC->click();
        EXPECT_EQ(caption, "结算历程");
        // The 40 paid on the document and the 60 of payment P1 make up 100, the full amount of EA.
        EXPECT_EQ(shown, (QStringList{"|合  计||100|", "2024-05-02|现结算||40|", "2024-05-03|付款单|P1|60|王五"}));
    }

    db::exec(conn(), "insert into FSD_ZB (ID, RQ, BMBM, JBRBM, JBRMC, JSFSBM, ZJE, SH) values "
                     "('F1', '2024-05-01 00:00:00', 'D1', 'E1', '王五', '01', 120, 'T')");
    db::exec(conn(), "insert into FSD_MX (ID, XH, KM1BM, KM2BM, KM3BM, KMBM, KMQC, DTX) values "
                     "('F1', 1, '1301', '130101', '', '130101', '待摊费用-房租', 100), "
                     "('F1', 2, '1301', '130102', '', '130102', '待摊费用-水电', 20)");
    header("TXD_ZB", "T1", "2024-06-01 09:00:00", "T");
    amortises("T1", 1, "F1", "1301", "130101", "", 10);
    amortises("T1", 2, "F1", "1301", "130102", "", 4);
    TFormJS_FSD w(nullptr, *dm, false);
    w.show();
    open(w, "F1");
    ASSERT_TRUE(w.document().approved());
    // Lines count from 0, so this is the second line, 130102. Both lines share 1301, so the
    // expected single row of 4 shows that the second level of the current line was passed on.
    w.setCurrentLine(1);
    // Emptied so that rows left from the first window cannot stand in for the second one's.
    shown.clear();
    testkit::onNextModal(look);
    w.btJSLC->click();
    EXPECT_EQ(caption, "摊销历程");
    EXPECT_EQ(shown, QStringList{"2024/06/01|T1|4"}) << "the current line's";
}

INSTANTIATE_BOTH_KINDS(HistoryWindowsTest);
INSTANTIATE_BOTH_KINDS(HistoryCallersTest);

}  // namespace
