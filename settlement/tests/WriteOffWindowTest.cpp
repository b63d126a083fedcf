#include "JS_HXDForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "PdfText.h"
#include "db/Db.h"
#include "print/CurrentPrinter.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

namespace {

// Partner P1 (department D1, handler E1) with two advances received and two receivables.
class WriteOffWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "D1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '财务部', '*', 0, '自营', 'T'), "
                         "('D2', '门店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E1', '王五', 'T', 'D1', '结算岗')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX, LLBM, LLR, YINSYE, YUSYE, YINFYE, YUFYE, WLYE) values "
                         "('P1', '往来甲', 'WLJ', 2, 'D1', 'E1', 150, 150, 0, 0, 0)");
        db::exec(conn(), "insert into XDD_ZB (ID, RQ, DWBM, BMBM, SH, YJS, EJS, WJS) values "
                         "('XDD1', '2024-02-01 00:00:00', 'P1', 'D1', 'T', 100, 0, 100)");
        db::exec(conn(), "insert into SKD_ZB (ID, RQ, DWBM, BMBM, SH, ZJE, EJS, WJS, BJ) values "
                         "('SKD1', '2024-02-02 00:00:00', 'P1', 'D1', 'T', 50, 0, 50, 'T')");
        db::exec(conn(), "insert into XSD_ZB (ID, RQ, DWBM, BMBM, SH, YJS, EJS, WJS) values "
                         "('XSD1', '2024-03-01 00:00:00', 'P1', 'D1', 'T', 60, 0, 60), "
                         "('XSD2', '2024-03-02 00:00:00', 'P1', 'D1', 'T', 90, 0, 90), "
                         "('XSD3', '2024-03-03 00:00:00', 'P1', 'D2', 'T', 30, 0, 30)");
    }
    static void type(DataGrid& grid, RowSet& rows, int row, const QString& text)
    {
        auto* model = grid.view()->model();
        model->setData(model->index(row, rows.columnIndex("XJS")), text, Qt::EditRole);
    }
    static void enter(QLineEdit* box, const QString& text)
    {
        box->setText(text);
        box->setModified(true);
        Q_EMIT box->editingFinished();
    }
    static void open(TGoodsDocumentForm& w, const QString& id)
    {
        w.Edit_ID->setText(id);
        w.Edit_IDExit();
    }
    static QStringList ids(const RowSet& rows)
    {
        QStringList out;
        for (int r = 0; r < rows.count(); ++r)
            out << rows.value(r, "DJID").toString() + ":" + QString::number(rows.value(r, "XJS").toDouble());
        return out;
    }
    QString state(const QString& id)
    {
        db::Query q(conn(), "select EJS, WJS from " + id.left(3) + "_ZB where ID=:id");
        q.bind("id", id).exec();
        return q.next() ? QString("%1/%2").arg(q.value(0).toDouble()).arg(q.value(1).toDouble()) : "gone";
    }
};

}  // namespace

// A write-off typed and allocated in the window: the partner lists both sides, an amount on side
// 1 is spread over side 2, approval settles them and unapproval gives them back; the type and the
// department box reload the sides; approved, nothing is editable.
TEST_P(WriteOffWindowTest, AWriteOffThroughItsWindow)
{
    TFormJS_HXD w(nullptr, *dm, false);
    w.show();
    EXPECT_EQ(w.ComboBox1->count(), 5);
    EXPECT_EQ(w.ComboBox1->currentText(), "预收冲应收");
    EXPECT_TRUE(w.CheckBox1->isChecked()) << "by department unless the workstation says otherwise";
    EXPECT_FALSE(w.tbDC->isVisible());
    EXPECT_FALSE(w.btJSLC->isVisible());
    EXPECT_FALSE(w.tbSZBL->isVisible()) << "no column layout of its own";
    open(w, "H1");
    ASSERT_TRUE(w.document().isNew());
    EXPECT_EQ(w.document().lines().count(), 0);
    EXPECT_EQ(w.document().side(0).count(), 0);
    EXPECT_EQ(w.document().headerValue("LX").toString(), "0");

    enter(w.DBEdit_DW, "WLJ");
    EXPECT_EQ(w.document().headerValue("DWBM").toString(), "P1");
    EXPECT_EQ(w.document().headerValue("BMBM").toString(), "D1");
    EXPECT_EQ(w.document().headerValue("JBRMC").toString(), "王五");
    EXPECT_EQ(w.stYUSYE->text(), "150.00");
    EXPECT_EQ(ids(w.document().lines()), QStringList({"XDD1:0", "SKD1:0"}));
    EXPECT_EQ(ids(w.document().side(0)), QStringList({"XSD1:0", "XSD2:0"})) << "the department's only";
    EXPECT_TRUE(w.footerOf(1).isEmpty());
    EXPECT_TRUE(w.footerOf(2).isEmpty());

    type(w.grid(), w.document().lines(), 0, "100");
    EXPECT_EQ(w.footerOf(1), "100.00");
    EXPECT_EQ(ids(w.document().side(0)), QStringList({"XSD1:0", "XSD2:0"})) << "two lines: nothing copied";
    prompter.clear();
    type(w.grid(), w.document().lines(), 1, "abc");
    EXPECT_EQ(prompter.count(), 1) << "no amount";
    EXPECT_EQ(w.footerOf(1), "100.00");
    w.tbAuto2->trigger();
    EXPECT_EQ(ids(w.document().side(0)), QStringList({"XSD1:60", "XSD2:40"}));
    EXPECT_EQ(w.footerOf(2), "100.00");

    // Unbalanced first: the refusal stands on nothing stored.
    type(w.grid2(), w.document().side(0), 1, "41");
    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"[本次核销金额]不平！"});
    EXPECT_FALSE(w.document().approved());
    type(w.grid2(), w.document().side(0), 1, "40");
    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(state("XDD1"), "100/0");
    EXPECT_EQ(state("XSD1"), "60/0");
    EXPECT_EQ(state("XSD2"), "40/50");
    EXPECT_EQ(ids(w.document().lines()), QStringList({"XDD1:100"})) << "the line writing off nothing is gone";
    EXPECT_EQ(w.stYUSYE->text(), "50.00");
    EXPECT_EQ(w.stYINSYE->text(), "50.00");
    EXPECT_TRUE(db::scalar(conn(), "select ZY from HXD_ZB where ID='H1'").toString().contains("预收冲应收：往来甲"));
    EXPECT_FALSE(w.ComboBox1->isEnabled());
    EXPECT_FALSE(w.tbAuto1->isEnabled());
    EXPECT_TRUE(w.btDYPZ->isEnabled());
    type(w.grid2(), w.document().side(0), 0, "1");
    EXPECT_EQ(ids(w.document().side(0)), QStringList({"XSD1:60", "XSD2:40"})) << "approved: no edit";
    w.RunCommand(121);
    EXPECT_NE(w.focusWidget(), w.DBEdit_DW);

    prompter.clear();
    TGoodsDocumentForm::OpenBill(&w, "H1", 1);
    EXPECT_EQ(prompter.count(), 0) << "approving an approved write-off does nothing";
    prompter.clear();
    w.btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(state("XDD1"), "0/100");
    EXPECT_EQ(state("XSD2"), "0/90");
    EXPECT_EQ(w.stYUSYE->text(), "150.00");
    EXPECT_TRUE(w.ComboBox1->isEnabled());

    // Another type lists other families; all departments with the box cleared.
    w.ComboBox1->setCurrentIndex(2);
    Q_EMIT w.ComboBox1->activated(2);
    EXPECT_EQ(w.document().headerValue("LX").toString(), "2");
    EXPECT_EQ(ids(w.document().lines()), QStringList({"XSD1:0", "XSD2:0"}));
    EXPECT_EQ(w.document().side(0).count(), 0);
    w.CheckBox1->setChecked(false);
    w.tbRefresh1->trigger();
    EXPECT_EQ(ids(w.document().lines()), QStringList({"XSD1:0", "XSD2:0", "XSD3:0"}));
    w.tbSaveClick();
    EXPECT_EQ(db::scalar(conn(), "select count(*) from HXD_MX where ID='H1' and POS=1").toInt(), 3)
        << "the stored lines replaced";
    EXPECT_EQ(db::scalar(conn(), "select count(*) from HXD_MX where ID='H1' and POS=2").toInt(), 0);

    // Deleting a line of a side totals it at once.
    type(w.grid(), w.document().lines(), 2, "30");
    EXPECT_EQ(w.footerOf(1), "30.00");
    w.setCurrentLine(2);
    w.navDeleteClick();
    EXPECT_TRUE(w.footerOf(1).isEmpty());

    // Deleted while unapproved: the header and both sides go.
    prompter.answerYes();
    prompter.clear();
    w.tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList({"您确信要删除该单吗?", "删除成功！"}));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from HXD_MX where ID='H1'").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from HXD_ZB where ID='H1'").toInt(), 0);
    EXPECT_EQ(w.document().side(0).count(), 0);
}

// The lone line on the other side takes what is typed; a partner picked that is no partner reloads
// silently; an empty partner text lists every partner with initials.
TEST_P(WriteOffWindowTest, TheSidesFollowThePartnerEntry)
{
    db::exec(conn(), "delete from XSD_ZB where ID in ('XSD2', 'XSD3')");
    db::exec(conn(), "delete from SKD_ZB");
    TFormJS_HXD w(nullptr, *dm, false);
    open(w, "H2");
    enter(w.DBEdit_DW, "P1");
    ASSERT_EQ(w.document().lines().count(), 1);
    ASSERT_EQ(w.document().side(0).count(), 1);
    type(w.grid(), w.document().lines(), 0, "55");
    EXPECT_EQ(ids(w.document().side(0)), QStringList{"XSD1:55"});
    type(w.grid2(), w.document().side(0), 0, "50");
    EXPECT_EQ(ids(w.document().lines()), QStringList{"XDD1:50"});

    testkit::PickerScript picker("TFormChoiceWldw");
    picker.result = {{"BM", "NOBODY"}, {"MC", "无"}};
    prompter.clear();
    w.btTSClick();
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(w.document().headerValue("DWBM").toString(), "P1");
    EXPECT_EQ(ids(w.document().lines()), QStringList{"XDD1:0"}) << "listed again";

    db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX) values ('P2', '往来乙', 'WLY', 2), ('P3', '无拼音', '', 2)");
    testkit::PickerScript list("TFormShowWLDW");
    list.ok = false;
    enter(w.DBEdit_DW, "");
    EXPECT_EQ(list.runs, 1) << "every partner with initials offered";
}

// The write-off's commands: its own set, each only on an open, unapproved document.
TEST_P(WriteOffWindowTest, TheWriteOffHotKeysByState)
{
    db::exec(conn(), "insert into HXD_ZB (ID, RQ, DWBM, BMBM, JBRBM, ZDR, SH, LX) values "
                     "('HA', '2024-05-06 00:00:00', 'P1', 'D1', 'E1', '张三', 'T', '0'), "
                     "('HU', '2024-05-06 00:00:00', 'P1', 'D1', 'E1', '张三', 'F', '0')");
    TFormJS_HXD w(nullptr, *dm, false);
    w.show();
    const struct {
        int command;
        QWidget* target;  // nullptr: none of this window's
    } commands[] = {{102, w.DateRQ}, {111, w.cbBM}, {121, w.DBEdit_DW}, {161, w.cbJBR},
                    {352, w.Edit_BZ}, {322, nullptr}, {341, nullptr}, {361, nullptr}};
    for (const char* state : {"", "HU", "HA"}) {
        for (const auto& c : commands) {
            SCOPED_TRACE(QString("%1 %2").arg(state).arg(c.command).toStdString());
            if (state[0])
                w.OpenNumber(state);
            else
                w.Edit_ID->clear();
            w.Edit_ID->setFocus();
            w.RunCommand(c.command);
            QWidget* const expected = c.target && QString(state) == "HU" ? c.target : w.Edit_ID;
            EXPECT_TRUE(w.focusWidget() == expected || expected->isAncestorOf(w.focusWidget()));
        }
    }
}

// Printing an unsaved write-off saves it first and prints both sides under its title.
TEST_P(WriteOffWindowTest, APrintShowsBothSides)
{
    db::exec(conn(), "update GG_PZ set Preview='F' where ShortName='HXD'");
    QTemporaryDir dir;
    const report::PrinterChoice before = report::CurrentPrinter();
    report::CurrentPrinter().outputFile = dir.filePath("hxd.pdf");
    TFormJS_HXD w(nullptr, *dm, false);
    open(w, "HP");
    enter(w.DBEdit_DW, "P1");
    type(w.grid(), w.document().lines(), 0, "100");
    w.tbAuto2->trigger();
    prompter.clear();
    w.tbPrintClick();
    report::CurrentPrinter() = before;
    EXPECT_EQ(prompter.texts(), QStringList({"打印完成！"}));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from HXD_MX where ID='HP'").toInt(), 4) << "saved first";
    const QString page = testkit::PdfPageTexts(dir.filePath("hxd.pdf")).value(0);
    for (const char* shown : {"核销单", "单据编号：HP", "XDD1", "SKD1", "XSD1", "XSD2"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(shown))) << shown << "\n" << page.toStdString();
}

INSTANTIATE_BOTH_KINDS(WriteOffWindowTest);
