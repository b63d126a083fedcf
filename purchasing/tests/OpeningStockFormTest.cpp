#include "PurchasingWindows.h"
#include "QC_KCDForm.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "FakePickers.h"
#include "Modal.h"
#include "OpenedUrls.h"
#include "ui/WindowRegistry.h"
#include "db/RowSet.h"
#include "db/Db.h"
#include "docs/DocumentHelpers.h"
#include "ui/DataGrid.h"
#include "ui/XlsxReader.h"

#include <QTest>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QTableView>
#include <QComboBox>
#include <QCompleter>
#include <QStringListModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

using purchasing::TFormQC_KCD;

// An opening stock window on a set with two departments and a moving-average medicine.
class OpeningStockFormTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "D1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 1, 1);
        dm->Settings.PriceDecimals = 2;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T'), "
                         "('D2', '二店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, TM, JP, gtin, QY_FLAG, YXQX, CB_FLAG, JG_FLAG, JJ, MJSL, CCTJ) values "
                         "('Y1', '阿莫西林', '690001', 'AMXL', '8123456', 'T', 360, 'A', 'T', 2.5, 10, '阴凉'), "
                         "('Y2', '阿司匹林', '690002', 'ASPL', '', 'T', 0, 'M', 'F', 4, 0, '')");
        // D1 has two warehouses, D2 one.
        db::exec(conn(), "insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('K1', '常温库', '常温', 'D1', 'T'), "
                         "('K2', '阴凉库', '阴凉', 'D1', 'T'), ('K3', '二店库', '', 'D2', 'T')");
    }
    // Types into a line cell as the grid does.
    void type(TFormQC_KCD& w, int row, const char* field, const QString& text)
    {
        auto* model = w.grid().view()->model();
        const int c = w.document().lines().columnIndex(field);
        model->setData(model->index(row, c), text, Qt::EditRole);
    }
    QString line(TFormQC_KCD& w, int row, const QStringList& fields)
    {
        QStringList out;
        for (const QString& f : fields) {
            const QVariant v = w.document().lines().value(row, f);
            out << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString());
        }
        return out.join('/');
    }
    void open(TFormQC_KCD& w, const QString& id)
    {
        w.Edit_ID->setText(id);
        w.Edit_IDExit();
    }
    void fillLine(TFormQC_KCD& w, int row)
    {
        RowSet& l = w.document().lines();
        l.setValue(row, "YPBM", "Y2");
        l.setValue(row, "YPMC", "阿司匹林");
        l.setValue(row, "CB", "M");
        l.setValue(row, "CKBM", "K1");
        l.setValue(row, "CKMC", "常温库");
        l.setValue(row, "SL", 10);
        l.setValue(row, "JE", 80);
    }
    // A stored, unapproved document of department D1 with one moving-average line in K1.
    void store(const QString& id, double sl, double je)
    {
        db::exec(conn(), "insert into QCKCD_ZB (ID, RQ, BMBM, BMMC, ZDR, SH, ZY) values (:id, '2024-01-01 00:00:00', 'D1', "
                         "'门店', '张三', 'F', '期初库存[阿司匹林]')",
                 {{"id", id}});
        db::exec(conn(), "insert into QCKCD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, DJ, JE) values "
                         "(:id, 1, 1, 'Y2', '阿司匹林', 'M', 'K1', '常温库', '', '', :sl, :dj, :je)",
                 {{"id", id}, {"sl", sl}, {"dj", je / sl}, {"je", je}});
    }
    QString footer(TFormQC_KCD& w, const char* field) { return w.grid().footerText(w.grid().columnOf(field)); }
    QString stock()
    {
        db::Query q(conn(), "select BMBM, KCSL, KCJE from KC_KCDTB");
        q.exec();
        return q.next() ? QString("%1:%2/%3").arg(q.value(0).toString()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble())
                        : QString("none");
    }
};

}  // namespace

// A new document takes the operator's department and one empty line; saved, approved and
// unapproved through the window's buttons, whose states follow; the department box and the
// editable columns lock while approved.
TEST_P(OpeningStockFormTest, NewDocumentThroughItsLifeCycle)
{
    TFormQC_KCD w(nullptr, *dm, false);
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_FALSE(w.tbPrint->isVisible());
    open(w, "Q1");
    ASSERT_TRUE(w.document().isNew());
    EXPECT_EQ(w.document().headerValue("BMBM").toString(), "D1");
    EXPECT_EQ(w.document().headerValue("BMMC").toString(), "门店");
    EXPECT_EQ(w.cbBM->currentData().toString(), "D1");
    EXPECT_EQ(w.stZDR->text(), "张三");
    EXPECT_EQ(w.document().lines().count(), 1);
    EXPECT_TRUE(w.btOK->isEnabled());
    EXPECT_FALSE(w.btNotOK->isEnabled());

    // Another department, a note, a line.
    w.cbBM->setCurrentIndex(w.cbBM->findData("D2"));
    w.cbBMChange();
    w.Memo_BZ->setPlainText("第一行\n第二行");
    fillLine(w, 0);
    w.tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(db::scalar(conn(), "select BMMC from QCKCD_ZB where ID='Q1'").toString(), "二店");
    EXPECT_EQ(db::scalar(conn(), "select BZ from QCKCD_ZB where ID='Q1'").toString(), "第一行\n第二行");

    prompter.clear();
    w.btOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(stock(), "D2:10/80");
    EXPECT_FALSE(w.btOK->isEnabled());
    EXPECT_TRUE(w.btNotOK->isEnabled());
    EXPECT_FALSE(w.cbBM->isEnabled());
    EXPECT_EQ(w.stSHR->text(), "张三");
    EXPECT_FALSE(w.RunCommand(801) && w.document().lines().count() == 0) << "no line goes once approved";
    EXPECT_EQ(w.document().lines().count(), 1);
    EXPECT_TRUE(w.RunCommand(502)) << "the command is taken";
    EXPECT_TRUE(w.document().approved()) << "and does not unapprove";

    prompter.clear();
    w.tbDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList{"该单已审核通过，不能删除！"});

    prompter.clear();
    w.btNotOKClick();
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(stock(), "D2:0/0");
    EXPECT_TRUE(w.cbBM->isEnabled());

    prompter.clear();
    prompter.answerYes();
    w.tbDeleteClick();
    EXPECT_EQ(prompter.texts(), (QStringList{"您确信要删除该单吗?", "删除成功！"}));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from QCKCD_ZB").toInt(), 0);
    EXPECT_EQ(w.Edit_ID->text(), "");
}

// A stored document shows its footers; closing with unsaved edits asks, and No keeps the window.
TEST_P(OpeningStockFormTest, LoadingClosingAndTheOpener)
{
    db::exec(conn(), "insert into QCKCD_ZB (ID, RQ, BMBM, BMMC, ZDR, SH) values ('S1', '2024-01-01 00:00:00', 'D1', "
                     "'门店', '张三', 'F')");
    db::exec(conn(), "insert into QCKCD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, JE, JCSL, JRSL) "
                     "values ('S1', 1, 1, 'Y2', '阿司匹林', 'M', 'K1', '常温库', '', '', 4, 20, 1, 2)");
    TFormQC_KCD w(nullptr, *dm, false);
    open(w, "S1");
    ASSERT_TRUE(w.document().isOpen());
    EXPECT_FALSE(w.document().isNew());
    EXPECT_EQ(w.grid().footerText(w.grid().columnOf("SL")), "4");
    // Lent-out and borrowed-in quantities are quantities: the set's quantity decimals.
    EXPECT_EQ(w.grid().footerText(w.grid().columnOf("JCSL")), "1");
    EXPECT_EQ(w.grid().footerText(w.grid().columnOf("JRSL")), "2");

    w.Memo_BZ->setPlainText("改");
    prompter.answerNo();
    QCloseEvent refused;
    QCoreApplication::sendEvent(&w, &refused);
    EXPECT_FALSE(refused.isAccepted());
    EXPECT_EQ(prompter.texts(), QStringList{"数据还没有保存，您确信要退出吗？"});

    // The grid's own Insert key adds no line.
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    QCoreApplication::sendEvent(w.grid().view(), &insert);
    EXPECT_EQ(w.document().lines().count(), 1);
    w.Memo_BZ->setPlainText("");
}

// The number box lists every stored number, a saved new one added; a number chosen from the list
// loads as if typed, asking first about a draft with unsaved edits.
TEST_P(OpeningStockFormTest, TheNumberListOffersEveryStoredNumber)
{
    store("S2", 4, 20);
    store("S1", 2, 10);
    TFormQC_KCD w(nullptr, *dm, false);
    EXPECT_EQ(w.numbers->stringList(), (QStringList{"S1", "S2"}));
    open(w, "Q1");
    fillLine(w, 0);
    w.tbSave->trigger();
    EXPECT_EQ(w.numbers->stringList(), (QStringList{"Q1", "S1", "S2"}));

    type(w, 0, "SL", "5");
    prompter.clear();
    prompter.answerNo();
    QCompleter* list = w.numberList;
    w.tbNumbers->trigger();
    EXPECT_EQ(list->completionCount(), 3) << "the arrow lists every number";
    Q_EMIT list->activated(QStringLiteral("S2"));
    EXPECT_EQ(prompter.texts(), QStringList{"数据还没有保存，您确信要放弃修改吗？"});
    EXPECT_EQ(w.document().currentId(), "Q1") << "No keeps the draft";
    prompter.clear();
    prompter.answerYes();
    Q_EMIT list->activated(QStringLiteral("S2"));
    EXPECT_EQ(w.document().currentId(), "S2");
    EXPECT_EQ(w.document().lines().value(0, "SL").toDouble(), 4);
}

// The entry modes against the current line: typed and picked codes fill it (a medicine there is
// replaced), the scanning modes fill it only while it has no medicine and append otherwise. A
// filled line takes the medicine, one unit at the purchase price, the warehouse by the rule.
TEST_P(OpeningStockFormTest, EntryModesAndTheLineTheyFill)
{
    TFormQC_KCD w(nullptr, *dm, false);
    open(w, "E1");
    const QStringList fields{"YPBM", "YPMC", "CB", "JG", "YXQX", "SL", "SS", "DJ", "JE", "CKBM", "CKMC"};
    type(w, 0, "YPBM", "amxl");
    EXPECT_EQ(line(w, 0, fields), "Y1/阿莫西林/A/T/360/1/1/2.5/2.5/K2/阴凉库") << "the warehouse of its storage condition";
    EXPECT_EQ(w.document().headerValue("ZSL").toDouble(), 1);
    type(w, 0, "YPBM", "Y2");
    EXPECT_EQ(w.document().lines().count(), 1) << "a typed code replaces the line's medicine";
    EXPECT_EQ(line(w, 0, fields), "Y2/阿司匹林/M/F/0/1/1/4/4/K2/阴凉库") << "no condition: the last warehouse used";

    EXPECT_TRUE(w.AddMedicineLine("690001", TFormQC_KCD::ScannedText));
    ASSERT_EQ(w.document().lines().count(), 2) << "a scan beside a filled line appends";
    EXPECT_EQ(line(w, 1, {"YPBM", "NB"}), "Y1/2");
    EXPECT_EQ(w.currentLine(), 1);
    w.navInsertClick();
    ASSERT_EQ(w.document().lines().count(), 3);
    EXPECT_TRUE(w.AddMedicineLine("Y2", TFormQC_KCD::ScannedCode));
    EXPECT_EQ(w.document().lines().count(), 3) << "an empty current line takes the scan";
    EXPECT_EQ(line(w, 2, {"YPBM"}), "Y2");

    // A code of no medicine: the question, No, nothing stored.
    prompter.clear();
    prompter.answerNo();
    type(w, 2, "YPBM", "nothing");
    EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的药品,您打算现在添加吗?"});
    EXPECT_EQ(line(w, 2, {"YPBM"}), "Y2");

    // Without a department nothing is entered.
    w.document().setHeaderValue("BMBM", "");
    prompter.clear();
    EXPECT_FALSE(w.AddMedicineLine("Y1", TFormQC_KCD::PickedCode));
    EXPECT_EQ(prompter.count(), 1);
}

// Batch text stays only on a batch-costed line (a scanned link gives its code part), an expiry
// only with a shelf life; the quantity splits into packages and the amount follows; a trace code
// typed into the code cell fills a line and is booked once.
TEST_P(OpeningStockFormTest, BatchDatesQuantitiesAndTraceCodes)
{
    TFormQC_KCD w(nullptr, *dm, false);
    open(w, "B1");
    type(w, 0, "YPBM", "Y2");
    type(w, 0, "SCPH", "B1");
    EXPECT_EQ(line(w, 0, {"SCPH"}), "") << "no batch on a moving-average line";
    type(w, 0, "YXQZ", "2026-01-01");
    EXPECT_EQ(line(w, 0, {"YXQZ"}), "") << "no expiry without shelf life";

    w.navInsertClick();
    type(w, 1, "YPBM", "Y1");
    type(w, 1, "SCPH", "https://m.example.cn/q?c=1&ph=B123");
    EXPECT_EQ(line(w, 1, {"SCPH"}), "B123");
    type(w, 1, "SL", "25");
    EXPECT_EQ(line(w, 1, {"SL", "JS", "SS", "JE"}), "25/2/5/62.5");
    type(w, 1, "JS", "3");
    EXPECT_EQ(line(w, 1, {"SL", "JS", "SS", "JE"}), "30/3/0/75");
    EXPECT_EQ(w.document().headerValue("ZJE").toDouble(), 79);
    type(w, 1, "SCRQ", "2024-01-01");
    EXPECT_EQ(db::toDateTime(w.document().lines().value(1, "YXQZ")).date(), QDate(2024, 12, 26)) << "360 days on";

    const QString code = "81234561234567890123";
    w.navInsertClick();
    type(w, 2, "YPBM", code);
    EXPECT_EQ(line(w, 2, {"YPBM"}), "Y1");
    ASSERT_EQ(w.document().side(0).count(), 1);
    EXPECT_EQ(w.document().side(0).value(0, "CODE").toString(), code);
    EXPECT_FALSE(line(w, 2, {"UID"}).isEmpty());
    prompter.clear();
    w.navInsertClick();
    type(w, 3, "YPBM", code);
    EXPECT_EQ(prompter.texts(), QStringList{"该电子监管码重复(已扫过)！"});
    EXPECT_EQ(w.document().side(0).count(), 1);
    prompter.clear();
    type(w, 2, "YPBM", "Y2");
    EXPECT_EQ(prompter.texts(), QStringList{"该行已输入有[电子监管码]，不能再修改[药品编码]！"});
}

// A department of one warehouse hides the warehouse columns and gives every line that warehouse;
// the change of department refills the lines.
TEST_P(OpeningStockFormTest, DepartmentWarehouseRule)
{
    TFormQC_KCD w(nullptr, *dm, false);
    open(w, "W1");
    const int warehouse = w.grid().columnOf("CKBM");
    ASSERT_GE(warehouse, 0);
    type(w, 0, "YPBM", "Y1");
    EXPECT_EQ(line(w, 0, {"CKBM"}), "K2");
    w.cbBM->setCurrentIndex(w.cbBM->findData("D2"));
    w.cbBMChange();
    EXPECT_EQ(line(w, 0, {"CKBM", "CKMC"}), "K3/二店库");
    EXPECT_FALSE(w.grid().columns()[warehouse].visible);
    w.navInsertClick();
    type(w, 1, "YPBM", "Y2");
    EXPECT_EQ(line(w, 1, {"CKBM"}), "K3");
    w.cbBM->setCurrentIndex(w.cbBM->findData("D1"));
    w.cbBMChange();
    EXPECT_TRUE(w.grid().columns()[warehouse].visible);
    EXPECT_EQ(line(w, 0, {"CKBM"}), "K2") << "by storage condition";
    EXPECT_EQ(line(w, 1, {"CKBM"}), "") << "none fits and the last one was forgotten";
}


// The warehouse columns a one-warehouse department hides come back once the document is approved
// in the window, as on an approved document opened, and go again when it is unapproved.
TEST_P(OpeningStockFormTest, ApprovalShowsTheWarehouseColumns)
{
    TFormQC_KCD w(nullptr, *dm, false);
    open(w, "W2");
    const int warehouse = w.grid().columnOf("CKBM");
    const int warehouseName = w.grid().columnOf("CKMC");
    ASSERT_GE(warehouse, 0);
    ASSERT_GE(warehouseName, 0);
    w.cbBM->setCurrentIndex(w.cbBM->findData("D2"));
    w.cbBMChange();
    type(w, 0, "YPBM", "Y2");
    type(w, 0, "SL", "3");
    EXPECT_FALSE(w.grid().columns()[warehouse].visible);
    const auto shown = [&] {
        return QString("%1/%2").arg(w.grid().columns()[warehouse].visible).arg(w.grid().columns()[warehouseName].visible);
    };

    w.btOKClick();
    ASSERT_TRUE(w.document().approved()) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(shown(), "1/1") << "approved in the window";
    prompter.clear();
    w.btNotOKClick();
    ASSERT_FALSE(w.document().approved()) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(shown(), "0/0") << "unapproved again";
}
// Command 405 opens the trace-code window on a trace-managed line with a medicine; what it booked
// and wrote into the line comes back, the quantity with packages and amount.
TEST_P(OpeningStockFormTest, TraceCodesOfALineThroughTheTraceWindow)
{
    testkit::PickerScript traces("TFormInputJGBM1");
    traces.act = [&](Pickers::Request& r) {
        ASSERT_TRUE(r.record && r.rows);
        QVariantMap& line = *r.record;
        for (const char* code : {"81234560000000000001", "81234560000000000002"})
            AddTraceCodeRow(*dm, line, *r.rows, "QCKCD", r.args.value("Header").toMap().value("ID").toString(), "D1", code,
                            "1");
        line["SL"] = 2;
        line["SCPH"] = "B7";
    };
    TFormQC_KCD w(nullptr, *dm, false);
    open(w, "T1");
    type(w, 0, "YPBM", "Y2");
    EXPECT_TRUE(w.RunCommand(405));
    EXPECT_EQ(traces.runs, 0) << "Y2 is not trace-managed";
    type(w, 0, "YPBM", "Y1");
    EXPECT_TRUE(w.RunCommand(405));
    ASSERT_EQ(traces.runs, 1);
    EXPECT_EQ(traces.args.value("DocKind").toString(), "QCKCD");
    EXPECT_EQ(traces.args.value("Business").toString(), "PurchaseWareHouseIn");
    EXPECT_EQ(w.document().side(0).count(), 2);
    EXPECT_EQ(line(w, 0, {"SL", "SS", "JE", "SCPH"}), "2/2/5/B7");
    EXPECT_FALSE(line(w, 0, {"UID"}).isEmpty());
}

// The code box: "+3" is the current line's quantity, "12.5" its unit cost (each recomputing the
// line), an extra barcode names its medicine, a trace code is taken once.
TEST_P(OpeningStockFormTest, CodeBoxEntries)
{
    db::exec(conn(), "insert into YP_YPDM (YPBM, YPTM) values ('Y2', 'EXTRA2')");
    TFormQC_KCD w(nullptr, *dm, false);
    open(w, "C1");
    auto enter = [&w](const QString& t) {
        w.Edit_Codebar->setText(t);
        w.Edit_CodebarKeyPress();
    };
    // Keys as a scanner sends them, through the window's Enter rule.
    QTest::keyClicks(w.Edit_Codebar, "690001");
    QTest::keyClick(w.Edit_Codebar, Qt::Key_Return);
    EXPECT_EQ(line(w, 0, {"YPBM", "SL", "JE"}), "Y1/1/2.5");
    enter("+3");
    EXPECT_EQ(line(w, 0, {"SL", "SS", "JE"}), "3/3/7.5");
    enter("12.5");
    EXPECT_EQ(line(w, 0, {"DJ", "JE"}), "12.5/37.5");
    enter("EXTRA2");
    ASSERT_EQ(w.document().lines().count(), 2);
    EXPECT_EQ(line(w, 1, {"YPBM"}), "Y2");
    EXPECT_EQ(w.Edit_Codebar->text(), "");
    const QString code = "81234569999999999999";
    enter(code);
    ASSERT_EQ(w.document().lines().count(), 3);
    EXPECT_EQ(line(w, 2, {"YPBM"}), "Y1");
    prompter.clear();
    enter(code);
    EXPECT_EQ(prompter.texts(), QStringList{"该追溯码重复(已扫过)！"});
    EXPECT_EQ(w.document().lines().count(), 3);
}

// The import: a sheet of no rows leaves the window as it was, the recalculation on; imported rows
// get their keys and are completed from the medicine (by code, else by barcode), the warehouse
// rule and the packages, while their amount stays as imported.
TEST_P(OpeningStockFormTest, ImportCompletesTheAppendedLines)
{
    testkit::PickerScript dialog("TFormImportData");
    QList<QVariantMap> sheet;
    dialog.act = [&sheet](Pickers::Request& r) {
        auto* grid = qobject_cast<DataGrid*>(r.args.value("Grid").value<QObject*>());
        ASSERT_NE(grid, nullptr);
        RowSet& rows = grid->model()->rowSet();
        for (const QVariantMap& values : sheet) {
            const int row = rows.Append();
            for (auto it = values.cbegin(); it != values.cend(); ++it)
                rows.setValue(row, it.key(), it.value());
        }
        grid->model()->refresh();
    };
    TFormQC_KCD w(nullptr, *dm, false);
    open(w, "I1");
    type(w, 0, "YPBM", "Y2");
    const QString before = line(w, 0, {"YPBM", "SL", "DJ", "JE"});
    w.tbImportClick();
    EXPECT_EQ(dialog.runs, 1);
    EXPECT_EQ(dialog.args.value("Key").toString(), "QCKCD");
    EXPECT_EQ(w.document().lines().count(), 1);
    EXPECT_EQ(line(w, 0, {"YPBM", "SL", "DJ", "JE"}), before);
    type(w, 0, "SL", "3");
    EXPECT_EQ(line(w, 0, {"JE"}), "12") << "the recalculation is on again";

    sheet = {{{"YPTM", "690001"}, {"SL", 25}, {"JE", 60}},
             {{"YPBM", "Y2"}, {"YPMC", "表里的名称"}, {"JS", 0}, {"SS", 4}, {"CKBM", "K1"}, {"CKMC", "常温库"}}};
    w.tbImportClick();
    ASSERT_EQ(w.document().lines().count(), 3);
    EXPECT_EQ(line(w, 1, {"YPBM", "YPMC", "CB", "JG", "MJSL", "CKBM", "SL", "JS", "SS", "JE"}),
              "Y1/阿莫西林/A/T/10/K2/25/2/5/60");
    EXPECT_EQ(line(w, 2, {"YPBM", "YPMC", "CKBM", "SL", "SS"}), "Y2/表里的名称/K1/4/4");
    EXPECT_EQ(line(w, 2, {"ID", "NB"}), "I1/3");
    EXPECT_NE(line(w, 1, {"XH"}), line(w, 2, {"XH"}));
    EXPECT_EQ(w.document().headerValue("ZJE").toDouble(), 72);
    EXPECT_TRUE(w.document().calcEnabled);

    // Without a department nothing is imported.
    w.document().setHeaderValue("BMBM", "");
    prompter.clear();
    w.tbImportClick();
    EXPECT_EQ(dialog.runs, 2);
    EXPECT_EQ(prompter.count(), 1);
}

// A sheet of many lines is completed under a progress dialog; its cancel takes every imported line
// back, while the line already there stays as it was. Without the cancel the sheet goes in whole,
// every line with its own key.
TEST_P(OpeningStockFormTest, TheImportsProgressDialogCancelsTheWholeSheet)
{
    testkit::PickerScript dialog("TFormImportData");
    constexpr int kLines = 1200;
    dialog.act = [](Pickers::Request& r) {
        auto* grid = qobject_cast<DataGrid*>(r.args.value("Grid").value<QObject*>());
        ASSERT_NE(grid, nullptr);
        RowSet& rows = grid->model()->rowSet();
        for (int i = 0; i < kLines; ++i) {
            const int row = rows.Append();
            rows.setValue(row, "YPBM", i % 2 ? "Y1" : "Y2");
            rows.setValue(row, "SL", 2);
        }
        grid->model()->refresh();
    };
    TFormQC_KCD w(nullptr, *dm, false);
    open(w, "I1");
    RowSet& lines = w.document().lines();
    lines.setValue(0, "YPBM", "Y2");  // a line already there, not yet completed
    lines.setValue(0, "SL", 3);

    // Cancel is pressed as soon as the dialog is up.
    bool pressed = false;
    std::function<void()> press = [&] {
        if (auto* progress = w.findChild<QProgressDialog*>(); progress && progress->isVisible()) {
            pressed = true;
            progress->cancel();
            return;
        }
        QTimer::singleShot(0, &w, press);
    };
    QTimer::singleShot(0, &w, press);
    w.tbImportClick();
    EXPECT_TRUE(pressed);
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(line(w, 0, {"YPBM", "YPMC", "SL", "SS"}), "Y2//3/");
    EXPECT_EQ(w.grid().view()->model()->rowCount(), 1);
    EXPECT_TRUE(w.document().calcEnabled);
    EXPECT_EQ(w.findChild<QProgressDialog*>(), nullptr);

    w.tbImportClick();
    ASSERT_EQ(lines.count(), kLines + 1);
    EXPECT_EQ(line(w, 0, {"YPBM", "YPMC", "SL", "SS"}), "Y2/阿司匹林/3/3");
    EXPECT_EQ(line(w, kLines, {"YPBM", "YPMC", "CKBM", "SL", "JS", "SS", "NB"}), "Y1/阿莫西林/K2/2/0/2/1201");
    QSet<int> keys;
    for (int r = 0; r < lines.count(); ++r)
        keys.insert(lines.value(r, "XH").toInt());
    EXPECT_EQ(keys.size(), kLines + 1);
    EXPECT_DOUBLE_EQ(w.document().headerValue("ZSL").toDouble(), 3 + 2 * kLines);
}

// The document opener (approval centre, lists) reaches the window through its entry "QCKCD_ZB,期初库存单":
// one window, loaded afresh from the stored document each time, then approved or unapproved. Edits the
// window held unsaved are dropped, not saved into the approval.
TEST_P(OpeningStockFormTest, TheOpenerLoadsTheStoredDocumentAndActsInOneWindow)
{
    testkit::ChildTabs tabs(*dm);
    ASSERT_EQ(FormDM, dm.get());
    RegisterPurchasingWindows();
    ASSERT_TRUE(WindowRegistry::Has("TFormQC_KCD"));
    store("S1", 10, 80);

    WindowRegistry::OpenBillForm("QCKCD_ZB,期初库存单", "S1", 0);
    ASSERT_EQ(dm->ChildWindows().size(), 1);
    auto* w = qobject_cast<TFormQC_KCD*>(dm->ChildWindows().first());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "期初药品库存单");
    EXPECT_EQ(w->Edit_ID->text(), "S1");
    EXPECT_FALSE(w->document().isNew());
    EXPECT_EQ(footer(*w, "SL"), "10");
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();

    // Unsaved in the window: a note and a line's quantity; stored meanwhile: another quantity.
    w->Memo_BZ->setPlainText("未保存的备注");
    type(*w, 0, "SL", "3");
    db::exec(conn(), "update QCKCD_MX set SL=6, JE=48 where ID='S1'");
    WindowRegistry::OpenBillForm("期初库存单", "S1", 1);
    EXPECT_EQ(dm->ChildWindows().size(), 1);
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(stock(), "D1:6/48") << "the stored lines are approved";
    EXPECT_EQ(db::scalar(conn(), "select BZ from QCKCD_ZB where ID='S1'").toString(), "");
    EXPECT_TRUE(w->document().approved());
    EXPECT_EQ(line(*w, 0, {"SL"}), "6");
    EXPECT_EQ(w->Memo_BZ->toPlainText(), "");

    prompter.clear();
    WindowRegistry::OpenBillForm("QCKCD", "S1", 2);
    EXPECT_EQ(dm->ChildWindows().size(), 1);
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(stock(), "D1:0/0");
    EXPECT_EQ(db::scalar(conn(), "select SH from QCKCD_ZB where ID='S1'").toString(), "F");

    delete w;
    for (const char* name : {"TFormCG_DHD", "TFormCG_SHD", "TFormCG_RKD", "TFormCG_YSD", "TFormQC_KCD"}) {
        WindowRegistry::Unregister(name);
        WindowRegistry::UnregisterBillOpener(name);
    }
}

// A code that names no medicine: Yes to the question opens the medicine picker in its add-new mode;
// the medicine it stored fills the line the entry aimed at (the current one when typed, an appended
// one when scanned beside a filled line), which stands current with its footers shown.
TEST_P(OpeningStockFormTest, YesToTheQuestionAddsTheMedicineThroughThePickersAddNewMode)
{
    testkit::PickerScript drugs("TFormChoiceYP");
    int made = 0;
    drugs.act = [&](Pickers::Request& r) {
        // What the add-new window does: stores the medicine and hands back its code.
        const QString code = QString("N%1").arg(++made);
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, YXQX, CB_FLAG, JG_FLAG, JJ, MJSL, CCTJ) values "
                         "(:bm, '维生素C', 'T', 0, 'M', 'F', 3, 0, '常温')",
                 {{"bm", code}});
        *r.codes = QStringList{code};
    };
    TFormQC_KCD w(nullptr, *dm, false);
    open(w, "A1");

    struct Case {
        const char* how;  // "cell": typed into the code cell of line 0; "box": the code box
        const char* text;
        int lines;        // afterwards
        int row;          // the line filled
        const char* quantityFooter;
    };
    const Case cases[] = {
        {"cell", "没有的药", 1, 0, "1"},
        {"box", "6999999", 2, 1, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + " " + c.text);
        prompter.clear();
        prompter.answerYes();
        if (QString(c.how) == "cell") {
            type(w, 0, "YPBM", c.text);
        } else {
            w.Edit_Codebar->setText(c.text);
            w.Edit_CodebarKeyPress();
        }
        EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的药品,您打算现在添加吗?"});
        EXPECT_EQ(drugs.args.value("Option1").toString(), "@@AddNewCode@@");
        EXPECT_TRUE(drugs.args.value("Single").toBool());
        ASSERT_EQ(w.document().lines().count(), c.lines);
        EXPECT_EQ(line(w, c.row, {"YPBM", "YPMC", "CB", "SL", "SS", "DJ", "JE", "CKBM"}),
                  QString("N%1/维生素C/M/1/1/3/3/K1").arg(made));
        EXPECT_EQ(w.currentLine(), c.row);
        EXPECT_EQ(footer(w, "SL"), c.quantityFooter);
    }
    EXPECT_EQ(made, 2);

    // The picker closed without a code: nothing is filled.
    drugs.act = nullptr;
    prompter.answerYes();
    type(w, 1, "YPBM", "还是没有");
    EXPECT_EQ(line(w, 1, {"YPBM"}), "N2");
    EXPECT_EQ(drugs.runs, 3);
}

// Text that several medicines match goes to the match list (by category and code); the chosen one
// fills the line the mode aims at, a cancel fills nothing.
TEST_P(OpeningStockFormTest, SeveralMatchesAreChosenFromTheMatchList)
{
    testkit::PickerScript matches("TFormShowYP");
    QStringList listed;
    matches.act = [&](Pickers::Request& r) {
        ASSERT_TRUE(r.rows);
        listed.clear();
        for (int i = 0; i < r.rows->count(); ++i)
            listed << r.rows->value(i, "BM").toString();
    };
    TFormQC_KCD w(nullptr, *dm, false);
    open(w, "M1");

    struct Case {
        const char* how;  // "cell" (line 0) or "box"
        bool chosen;
        int row;          // the list's row chosen
        int lines;        // afterwards
        const char* drugs;  // every line's medicine
    };
    const Case cases[] = {
        {"cell", true, 1, 1, "Y2"},
        {"cell", false, 0, 1, "Y2"},     // cancelled: the line keeps its medicine
        {"box", true, 0, 2, "Y2,Y1"},    // a scan beside a filled line appends
        {"box", false, 1, 2, "Y2,Y1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.how) + (c.chosen ? " chosen" : " cancelled"));
        listed.clear();
        matches.ok = c.chosen;
        matches.result = {{"Row", c.row}};
        prompter.clear();
        if (QString(c.how) == "cell") {
            type(w, 0, "YPBM", "a");
        } else {
            w.Edit_Codebar->setText("A");
            w.Edit_CodebarKeyPress();
        }
        EXPECT_EQ(listed, (QStringList{"Y1", "Y2"}));
        EXPECT_EQ(matches.args.value("Caption").toString(), "<<药品资料>>选择");
        ASSERT_EQ(w.document().lines().count(), c.lines);
        QStringList drugs;
        for (int r = 0; r < c.lines; ++r)
            drugs << w.document().lines().value(r, "YPBM").toString();
        EXPECT_EQ(drugs.join(','), c.drugs);
        EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
    }
    EXPECT_EQ(line(w, 1, {"YPBM", "SL", "DJ", "JE", "CKBM"}), "Y1/1/2.5/2.5/K2");
    EXPECT_EQ(matches.runs, 4);
}

// The picker: the first code fills the current line, each further one a new line after it.
TEST_P(OpeningStockFormTest, PickedCodesFillTheLineAndAppendTheRest)
{
    testkit::PickerScript drugs("TFormChoiceYP");
    drugs.act = [](Pickers::Request& r) { *r.codes = QStringList{"Y2", "Y1", "Y2"}; };
    TFormQC_KCD w(nullptr, *dm, false);
    open(w, "P1");
    EXPECT_TRUE(w.RunCommand(402));
    ASSERT_EQ(w.document().lines().count(), 3);
    EXPECT_EQ(line(w, 0, {"YPBM", "NB"}) + "," + line(w, 1, {"YPBM", "NB"}) + "," + line(w, 2, {"YPBM", "NB"}),
              "Y2/1,Y1/2,Y2/3");
    EXPECT_EQ(footer(w, "SL"), "3");
    EXPECT_EQ(w.document().headerValue("ZJE").toDouble(), 10.5);
}

namespace {
// The fonts of a written workbook's styles, as "name size".
QStringList WorkbookFonts(const QString& file)
{
    QTemporaryDir out;
    if (!UnzipFile(file, out.path()))
        return {};
    QFile styles(QDir(out.path()).filePath("xl/styles.xml"));
    if (!styles.open(QIODevice::ReadOnly))
        return {};
    QStringList fonts;
    QString name, size;
    for (QXmlStreamReader x(&styles); !x.atEnd();) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"font")
            name.clear(), size.clear();
        else if (x.isStartElement() && x.name() == u"sz")
            size = x.attributes().value("val").toString();
        else if (x.isStartElement() && x.name() == u"name")
            name = x.attributes().value("val").toString();
        else if (x.isEndElement() && x.name() == u"font")
            fonts << name + " " + size;
    }
    return fonts;
}
}  // namespace

// 导出: the right, a silent save, then the lines' visible columns under the company's name and the
// caption in 黑体 18; the costs an operator may not see stay out. Without the right nothing is saved
// or written.
TEST_P(OpeningStockFormTest, ExportSavesSilentlyAndWritesTheVisibleColumns)
{
    testkit::OpenedUrls opened({"file"});
    QTemporaryDir dir;
    dm->Settings.DWMC = "康宁大药房";
    store("X1", 10, 80);

    struct Case {
        const char* login;
        const char* bills;
        bool hideCost;
        bool exported;
    };
    const Case cases[] = {
        {"admin", "", false, true},
        {"zs", "'QCKCD1','QCKCD4'", true, true},
        {"zs", "'QCKCD1','QCKCD4'", false, true},
        {"zs", "'QCKCD1','QCKCD2','QCKCD5'", false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.login) + " " + c.bills + (c.hideCost ? " costs hidden" : ""));
        dm->LoginName = c.login;
        dm->BillRights = c.bills;
        dm->Settings.HideCost = c.hideCost;
        TFormQC_KCD w(nullptr, *dm, false);
        open(w, "X1");
        ASSERT_TRUE(w.document().isOpen());
        const QString note = QString("第%1次").arg(++n);
        w.Memo_BZ->setPlainText(note);
        const QString target = dir.filePath(QString("export%1.xlsx").arg(n));
        QString proposed;
        if (c.exported)
            testkit::onNextModal([&](QWidget* d) {
                auto* dialog = qobject_cast<QFileDialog*>(d);
                ASSERT_NE(dialog, nullptr);
                proposed = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
                dialog->findChild<QLineEdit*>("fileNameEdit")->setText(target);
                static_cast<QDialog*>(dialog)->accept();
            });
        prompter.clear();
        opened.urls.clear();
        w.tbDCClick();
        const QString stored = db::scalar(conn(), "select BZ from QCKCD_ZB where ID='X1'").toString();
        if (!c.exported) {
            ASSERT_EQ(prompter.count(), 1);
            EXPECT_TRUE(prompter.last().text.startsWith("对不起，您没有该单据的[导出权]！")) << prompter.last().text.toStdString();
            EXPECT_NE(stored, note) << "nothing saved";
            EXPECT_FALSE(QFile::exists(target));
            EXPECT_TRUE(opened.urls.isEmpty());
            continue;
        }
        EXPECT_EQ(prompter.count(), 0) << "a silent save: " << prompter.texts().join("|").toStdString();
        EXPECT_EQ(stored, note);
        EXPECT_EQ(proposed, "康宁大药房期初药品库存单.xlsx");
        EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(target)});

        XlsxWorkbook book;
        XlsxTable table;
        QString error;
        ASSERT_TRUE(book.Open(target, error)) << error.toStdString();
        ASSERT_TRUE(book.ReadSheet(book.SheetNames().value(0), table, error)) << error.toStdString();
        EXPECT_EQ(table.Titles.value(0), "康宁大药房期初药品库存单");
        ASSERT_EQ(table.Rows.size(), 2) << "the column titles and the line";
        QStringList titles;
        for (const QVariant& v : table.Rows[0])
            titles << v.toString();
        EXPECT_EQ(titles.contains("单价"), !c.hideCost) << titles.join(',').toStdString();
        EXPECT_EQ(titles.contains("金额"), !c.hideCost);
        EXPECT_FALSE(titles.contains("借出数量")) << "hidden by the default layout";
        ASSERT_TRUE(titles.contains("药品编码") && titles.contains("数量"));
        EXPECT_EQ(table.Rows[1].value(titles.indexOf("药品编码")).toString(), "Y2");
        EXPECT_EQ(table.Rows[1].value(titles.indexOf("数量")).toDouble(), 10);
        if (!c.hideCost) {
            EXPECT_EQ(table.Rows[1].value(titles.indexOf("金额")).toDouble(), 80);
        }
        EXPECT_TRUE(WorkbookFonts(target).contains("黑体 18")) << WorkbookFonts(target).join('|').toStdString();
    }
}

INSTANTIATE_BOTH_KINDS(OpeningStockFormTest);
