#include "XS_THDForm.h"
#include "XS_XSDForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "SellerLogin.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QColor>
#include <QTableView>

namespace {

using namespace sales;

// The batch cells of the note and the return in their windows. Store S1 has an ordinary warehouse
// S101 (where Y1 lies at H-1) and a cool one S102. Y1 is kept by batch with a shelf life, of sales
// category "H": free batches B1 (4, S101), B2 (5, S102, at A-2) and B3 (8, S101) by expiry; B1 also
// in S102 with nothing free; a stopped BS, an expired BX and a costless B4, none free. Y2 is kept
// by batch without a shelf life, Y3 not by batch.
class SalesBatchWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsSeller(*dm);
        dm->Settings.QtyDecimals = 2;
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T'), "
            "('S102', '二号库', '阴凉', 'S1', 'T')");
        sql("insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, YXQX, YXFL, HWBH, CCTJ, YPLX, JYFL, gtin, "
            "TSFL, DZ_FLAG, JF_FLAG, ZP_FLAG, LB) values "
            "('Y1', '阿莫西林', 'AMXL', 'T', 15, 4.5, 0, 10, 'A', 365, 'H', 'G-01', '常温', '', '', '', '', 'T', 'T', 'F', '01'), "
            "('Y2', '阿司匹林', 'ASPL', 'T', 9, 6, 0, 0, 'A', 0, '', '', '常温', '', '', '', '', 'T', 'T', 'F', '01'), "
            "('Y3', '棉签', 'MQ', 'T', 2, 1, 0, 0, 'N', 0, '', '', '', '', '', '', '', 'T', 'T', 'F', '02')");
        sql("insert into YP_HWBH (BMBM, CKBM, CKMC, YPBM, HWBH) values ('S1', 'S101', '一号库', 'Y1', 'H-1')");
        sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, CBJJ, YXQX, YXQZ, HWBH, ZT) values "
            "('S1', 'S101', '一号库', 'Y1', 'B1', 'R1', 4, 4, 0, 3, 365, '2027-01-01 00:00:00', '', 0), "
            "('S1', 'S102', '二号库', 'Y1', 'B2', 'R2', 5, 5, 0, 3.5, 365, '2027-06-01 00:00:00', 'A-2', 0), "
            "('S1', 'S101', '一号库', 'Y1', 'B3', 'R3', 8, 8, 0, 4, 365, '2028-01-01 00:00:00', '', 0), "
            "('S1', 'S102', '二号库', 'Y1', 'B1', 'R9', 0, 0, 0, 3.2, 365, '2027-01-01 00:00:00', '', 0), "
            "('S1', 'S101', '一号库', 'Y1', 'BS', 'R5', 5, 0, 0, 3, 365, '2029-01-01 00:00:00', '', 1), "
            "('S1', 'S101', '一号库', 'Y1', 'BX', 'R6', 5, 0, 0, 3, 365, '2020-01-01 00:00:00', '', 0), "
            "('S1', 'S101', '一号库', 'Y1', 'B4', 'R7', 5, 0, 0, 0, 365, '2029-01-01 00:00:00', '', 0), "
            "('S1', 'S101', '一号库', 'Y2', 'C1', 'R8', 9, 9, 0, 6, 0, null, '', 0)");
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }

    // A new document of the window with a line of the medicine, entered as picked.
    template <typename W>
    std::unique_ptr<W> window(const QString& id, const char* medicine = "Y1")
    {
        auto w = std::make_unique<W>(nullptr, *dm, false);
        w->Edit_ID->setText(id);
        w->Edit_IDExit();
        w->cbBM->setCurrentIndex(w->cbBM->findData("S1"));
        w->DepartmentChosen();
        EXPECT_TRUE(w->InputYP(medicine, 1));
        prompter.clear();
        return w;
    }
    // The operator types into a cell of a line.
    static void type(TSalesDocumentForm& w, int row, const char* field, const QString& text)
    {
        QAbstractItemModel* m = w.grid().view()->model();
        m->setData(m->index(row, w.document().lines().columnIndex(field)), text);
    }
    // The batch cells of a line: "SCPH RKPH YXQZ CKBM CKMC HWBH CBJJ", "-" for an empty one.
    static QString batchCells(TSalesDocumentForm& w, int row = 0)
    {
        const RowSet& lines = w.document().lines();
        QStringList out;
        for (const char* c : {"SCPH", "RKPH", "YXQZ", "CKBM", "CKMC", "HWBH", "CBJJ"}) {
            const QVariant v = lines.value(row, c);
            QString shown = v.typeId() == QMetaType::QDateTime ? v.toDate().toString("yyyy-MM-dd")
                            : QLatin1String(c) == QLatin1String("CBJJ") ? QString::number(v.toDouble())
                                                                        : v.toString();
            out << (shown.isEmpty() ? QString("-") : shown);
        }
        return out.join(' ');
    }
};

}  // namespace

// A quantity typed into a note's line of a medicine kept by batch, for one dose, spreads over the
// free batches; for two doses, or a medicine not kept by batch, or on a return, it is taken as
// typed. The grid shows the new lines, the totals count them all.
TEST_P(SalesBatchWindowTest, ATypedQuantitySpreadsOnlyOnTheNote)
{
    struct Case {
        const char* name;
        bool note;
        const char* medicine;
        double doses;
        const char* typed;
        QStringList lines;  // "batch XS/SL"
    };
    const Case cases[] = {
        {"10 over 4, 5 and 8", true, "Y1", 1, "10", {"B1 4/4", "B2 5/5", "B3 1/1"}},
        {"3 within the line's batch", true, "Y1", 1, "3", {"B1 3/3"}},
        {"two doses", true, "Y1", 2, "10", {"B1 10/20"}},
        {"not kept by batch", true, "Y3", 1, "10", {" 10/10"}},
        {"a return", false, "Y1", 1, "10", {" 10/10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TSalesDocumentForm> w;
        if (c.note)
            w = window<TFormXS_XSD>("Q1", c.medicine);
        else
            w = window<TFormXS_THD>("Q2", c.medicine);
        w->Doses = c.doses;
        w->document().setHeaderValue("FS", c.doses);
        type(*w, 0, "XS", c.typed);
        const RowSet& lines = w->document().lines();
        QStringList shown;
        for (int r = 0; r < lines.count(); ++r)
            shown << lines.value(r, "SCPH").toString() + " " + QString::number(lines.value(r, "XS").toDouble()) + "/" +
                         QString::number(lines.value(r, "SL").toDouble());
        EXPECT_EQ(shown, c.lines);
        EXPECT_EQ(w->grid().view()->model()->rowCount(), c.lines.size());
        EXPECT_DOUBLE_EQ(w->document().headerValue("ZSL").toDouble(), QString(c.typed).toDouble() * c.doses);
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    }
}

// A typed batch: the note refuses a stopped or expired one and keeps its batch, takes a known one
// with its receipt, dates, warehouse, location and cost (a scanned link by its last part), and an
// unknown one without dates; the return takes a stopped one and leaves its cells for an unknown one.
TEST_P(SalesBatchWindowTest, ATypedBatchFillsItsCells)
{
    const QString entered = "B1 R1 2027-01-01 S101 一号库 H-1 3";
    struct Case {
        const char* name;
        bool note;
        bool negativeStock;
        const char* medicine;
        const char* typed;
        QString cells;
        QString message;
    };
    const Case cases[] = {
        {"a batch with its own location", true, false, "Y1", "B2", "B2 R2 2027-06-01 S102 二号库 A-2 3.5", {}},
        {"a scanned link: the warehouse's location and the batch's cost there", true, false, "Y1",
         "https://trace.example/b?ph=B3", "B3 R3 2028-01-01 S101 一号库 H-1 4", {}},
        {"stopped", true, false, "Y1", "BS", entered, "该批次的药品已禁售！"},
        {"expired", true, false, "Y1", "BX", entered, "该批次的药品已过期！"},
        {"unknown", true, false, "Y1", "ZZ", "ZZ - - S101 一号库 H-1 0", {}},
        {"unknown with negative stock: the purchase price", true, true, "Y1", "ZZ", "ZZ - - S101 一号库 H-1 4.5", {}},
        {"costless with negative stock", true, true, "Y1", "B4", "B4 R7 2029-01-01 S101 一号库 H-1 4.5", {}},
        {"costless without", true, false, "Y1", "B4", "B4 R7 2029-01-01 S101 一号库 H-1 0", {}},
        {"not kept by batch", true, false, "Y3", "B1", "- - - - - - 0", {}},
        {"return: stopped is taken, not its receipt", false, false, "Y1", "BS", "BS - 2029-01-01 S101 一号库 H-1 3", {}},
        {"return: costless at the purchase price", false, false, "Y1", "B4", "B4 - 2029-01-01 S101 一号库 H-1 4.5", {}},
        {"return: unknown changes nothing else", false, false, "Y1", "ZZ", "ZZ - - S101 一号库 H-1 4.5", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->Settings.ALLOW_FKC = c.negativeStock;
        std::unique_ptr<TSalesDocumentForm> w;
        if (c.note)
            w = window<TFormXS_XSD>("P1", c.medicine);
        else
            w = window<TFormXS_THD>("P2", c.medicine);
        // The return's line as its entry leaves it: no batch, the medicine's warehouse, cost JJ.
        if (QLatin1String(c.medicine) == QLatin1String("Y1") && !c.note) {
            ASSERT_EQ(batchCells(*w), "- - - S101 一号库 H-1 4.5");
        }
        type(*w, 0, "SCPH", c.typed);
        EXPECT_EQ(batchCells(*w), c.cells);
        EXPECT_EQ(prompter.texts(), c.message.isEmpty() ? QStringList() : QStringList({c.message}));
    }
    // A line without a medicine asks for one.
    auto w = window<TFormXS_XSD>("P3");
    const int empty = w->document().AppendLine();
    type(*w, empty, "SCPH", "B1");
    EXPECT_EQ(prompter.texts(), QStringList({"请先填写[药品编码]！"}));
    EXPECT_TRUE(w->document().lines().value(empty, "SCPH").toString().isEmpty());
}

// The batch button opens the picker of the stock department's batches (with totals, by kind and
// date); a chosen batch with a location keeps it and its cost, one without takes the warehouse's
// location and the batch's cost there. A closed picker changes nothing; on the return the totals
// run all the same. A medicine not kept by batch opens no picker.
TEST_P(SalesBatchWindowTest, TheBatchButtonTakesThePickersBatch)
{
    testkit::PickerScript picker("TFormChoiceSCPH");
    const QVariantMap chosen{{"SCPH", "B2"}, {"RKPH", "R2"},   {"SCRQ", "2024-06-01"}, {"YXQZ", "2027-06-01"},
                             {"CKBM", "S102"}, {"CKMC", "二号库"}, {"KYSL", 5},           {"CBJJ", 9}};
    auto w = window<TFormXS_XSD>("B1");
    picker.result = chosen;
    picker.result["HWBH"] = "X-9";
    Q_EMIT w->grid().ellipsisClicked(0, "SCPH");
    EXPECT_EQ(picker.runs, 1);
    EXPECT_EQ(picker.args.value("DeptCode").toString(), "S1");
    EXPECT_EQ(picker.args.value("DrugCode").toString(), "Y1");
    EXPECT_EQ(picker.args.value("DocKind").toString(), "XSD");
    EXPECT_TRUE(picker.args.value("ShowTotals").toBool());
    EXPECT_EQ(picker.args.value("DocDate").toDate(), w->DateRQ->date());
    EXPECT_EQ(batchCells(*w), "B2 R2 2027-06-01 S102 二号库 X-9 9");
    EXPECT_EQ(w->document().lines().value(0, "SCRQ").toDate(), QDate(2024, 6, 1));
    EXPECT_EQ(w->LastWarehouse, "S102");

    picker.result = chosen;
    picker.result["HWBH"] = "";
    w->RunCommand(403);
    EXPECT_EQ(batchCells(*w), "B2 R2 2027-06-01 S102 二号库 A-2 3.5");
    EXPECT_DOUBLE_EQ(w->document().lines().value(0, "XSCB").toDouble(), 3.5) << "the cost reaches the totals";

    picker.ok = false;
    picker.result = {{"SCPH", "B3"}};
    w->RunCommand(403);
    EXPECT_EQ(batchCells(*w), "B2 R2 2027-06-01 S102 二号库 A-2 3.5");

    auto ret = window<TFormXS_THD>("B2");
    ret->document().lines().setValue(0, "HJ", 99);
    ret->RunCommand(403);
    EXPECT_EQ(picker.args.value("DocKind").toString(), "XTD");
    EXPECT_DOUBLE_EQ(ret->document().headerValue("ZHJ").toDouble(), 99);
    EXPECT_EQ(batchCells(*ret), "- - - S101 一号库 H-1 4.5");

    const int runs = picker.runs;
    auto loose = window<TFormXS_XSD>("B3", "Y3");
    loose->RunCommand(403);
    EXPECT_EQ(picker.runs, runs);
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
}

// A typed warehouse code of the stock department is taken, another opens the warehouse picker
// (closed: nothing); the warehouse button opens it too. The note's line then costs what its batch
// costs in that warehouse; the return's keeps its cost. Either takes the warehouse's location and
// remembers it as the last one.
TEST_P(SalesBatchWindowTest, AWarehouseBringsItsLocationAndOnTheNoteItsCost)
{
    dm->Settings.ALLOW_FKC = true;
    testkit::PickerScript picker("TFormChoiceCK");
    picker.result = {{"BM", "S101"}, {"MC", "一号库"}};
    auto w = window<TFormXS_XSD>("W1");
    ASSERT_EQ(batchCells(*w), "B1 R1 2027-01-01 S101 一号库 H-1 3");
    const int warehouseColumn = w->grid().columnOf("CKBM");
    ASSERT_GE(warehouseColumn, 0);
    EXPECT_TRUE(w->grid().columns()[warehouseColumn].ellipsis);
    type(*w, 0, "CKBM", "S102");
    EXPECT_EQ(picker.runs, 0);
    EXPECT_EQ(batchCells(*w), "B1 R1 2027-01-01 S102 二号库 G-01 3.2");
    EXPECT_EQ(w->LastWarehouse, "S102");
    EXPECT_EQ(w->LastWarehouseName, "二号库");

    type(*w, 0, "CKBM", "S9");
    EXPECT_EQ(picker.runs, 1);
    EXPECT_EQ(picker.args.value("DeptCode").toString(), "S1");
    EXPECT_EQ(batchCells(*w), "B1 R1 2027-01-01 S101 一号库 H-1 3");

    picker.ok = false;
    type(*w, 0, "CKBM", "S9");
    EXPECT_EQ(batchCells(*w), "B1 R1 2027-01-01 S101 一号库 H-1 3");

    picker.ok = true;
    picker.result = {{"BM", "S102"}, {"MC", "二号库"}};
    Q_EMIT w->grid().ellipsisClicked(0, "CKBM");
    EXPECT_EQ(picker.runs, 3);
    EXPECT_EQ(batchCells(*w), "B1 R1 2027-01-01 S102 二号库 G-01 3.2");

    auto ret = window<TFormXS_THD>("W2");
    type(*ret, 0, "SCPH", "B1");
    type(*ret, 0, "CKBM", "S102");
    EXPECT_EQ(batchCells(*ret), "B1 - 2027-01-01 S102 二号库 G-01 3");
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
}

// A typed expiry is kept only for a medicine with a shelf life, and then brings the production
// date; the note shows the lines of sales category "H" in red, the return colours nothing.
TEST_P(SalesBatchWindowTest, ExpiryByShelfLifeAndRedLines)
{
    dm->Settings.ALLOW_FKC = true;
    auto w = window<TFormXS_XSD>("D1");
    ASSERT_TRUE(w->document().lines().value(0, "SCRQ").isNull());
    type(*w, 0, "YXQZ", "2027-12-31");
    EXPECT_EQ(w->document().lines().value(0, "YXQZ").toDate(), QDate(2027, 12, 31));
    EXPECT_EQ(w->document().lines().value(0, "SCRQ").toDate(), QDate(2027, 12, 31).addDays(-365));

    const int second = w->document().AppendLine();
    w->setCurrentLine(second);
    ASSERT_TRUE(w->InputYP("Y2", 1));
    type(*w, second, "YXQZ", "2027-12-31");
    EXPECT_TRUE(w->document().lines().value(second, "YXQZ").isNull());

    const int column = w->document().lines().columnIndex("YPMC");
    QAbstractItemModel* m = w->grid().view()->model();
    EXPECT_EQ(m->data(m->index(0, column), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_FALSE(m->data(m->index(second, column), Qt::ForegroundRole).isValid());

    auto ret = window<TFormXS_THD>("D2");
    QAbstractItemModel* rm = ret->grid().view()->model();
    EXPECT_FALSE(rm->data(rm->index(0, column), Qt::ForegroundRole).isValid());
}

INSTANTIATE_BOTH_KINDS(SalesBatchWindowTest);
