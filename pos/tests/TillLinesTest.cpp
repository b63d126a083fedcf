#include "XS_XSD_POSForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

using till::TTillSaleFrame;

const QString kAllRights = "'POS_SEE_KCSL','HY_SG','CanUsePFJ','CanLowPrice','POS_DeleteYP','POS_AllowArrears',"
                           "'POS_ChangeYYY','SJTZ','YPTZ','JETJ','SEE_ALL_DJ','SEE_ALL_HY','HY_SEE'";

// A till frame whose promotion and purchase-limit hooks count their calls; the limit refuses on
// demand.
class HookedTill : public TTillSaleFrame {
public:
    using TTillSaleFrame::TTillSaleFrame;
    using TTillSaleFrame::linesReset;
    bool refuseLimit = false;
    QList<int> gifts, bundles, limits;
    int spendTiers = 0;
    void ApplyGiftPromotion(int row) override { gifts << row; }
    void ApplySpendReduction() override { ++spendTiers; }
    void AddBundle(int row) override { bundles << row; }
    bool CheckPurchaseLimit(int row) override
    {
        limits << row;
        return !refuseLimit;
    }
};

// The till's lines on store S1 (warehouse S101). Y1 is kept by batch with a shelf life: B0
// (April, reserved), B1 (May, 4 free; also in S102 at another cost, none free), B2 (June, 8), B3
// (July, 12), a stopped BS, an expired BX and a costless B4; Y2 has only C1 (4 free); Y3 is not
// kept in stock and allows no discount.
class TillLinesTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->LoginName = "zs";
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "S1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate::currentDate();
        dm->DeptRights = "'S1'";
        dm->BillRights = "'XSD1','XSD2','XSD5'";
        dm->OtherRights = kAllRights;
        dm->Settings.DEFAULT_KH = "K1";
        dm->Settings.QtyDecimals = 2;
        dm->Settings.PriceDecimals = 2;
        dm->Settings.PointsDecimals = 1;
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T'), "
            "('S102', '二号库', '阴凉', 'S1', 'T')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('K1', '甲客户', 4, 'T', '', '')");
        sql("insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, YXQX, CCTJ, DZ_FLAG, JF_FLAG, ZP_FLAG, "
            "CL_FLAG, JG_FLAG, LB) values "
            "('Y1', '阿莫西林', 'AMXL', 'T', 15, 4.5, 0, 10, 'A', 365, '常温', 'T', 'T', 'F', 'T', 'T', '01'), "
            "('Y2', '阿司匹林', 'ASPL', 'T', 9, 6, 0, 0, 'A', 365, '常温', 'T', 'T', 'F', 'F', 'T', '01'), "
            "('Y3', '棉签', 'MQ', 'T', 2, 1, 0, 0, 'N', 0, '常温', 'F', 'T', 'F', 'F', 'F', '02')");
        sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, CBJJ, YXQX, YXQZ, HWBH, ZT) values "
            "('S1', 'S101', '一号库', 'Y1', 'B0', 'R0', 9, 9, 2, 3, 365, '2027-04-01 00:00:00', '', 0), "
            "('S1', 'S101', '一号库', 'Y1', 'B1', 'R1', 4, 4, 0, 3, 365, '2027-05-01 00:00:00', '', 0), "
            "('S1', 'S101', '一号库', 'Y1', 'B2', 'R2', 8, 8, 0, 3.5, 365, '2027-06-01 00:00:00', '', 0), "
            "('S1', 'S101', '一号库', 'Y1', 'B3', 'R3', 12, 12, 0, 4, 365, '2027-07-01 00:00:00', '', 0), "
            "('S1', 'S101', '一号库', 'Y1', 'BS', 'R5', 5, 0, 0, 3, 365, '2029-01-01 00:00:00', '', 1), "
            "('S1', 'S101', '一号库', 'Y1', 'BX', 'R6', 5, 0, 0, 3, 365, '2020-01-01 00:00:00', '', 0), "
            "('S1', 'S101', '一号库', 'Y1', 'B4', 'R7', 5, 0, 0, 0, 365, '2029-01-01 00:00:00', '', 0), "
            "('S1', 'S101', '一号库', 'Y2', 'C1', 'R8', 4, 4, 0, 5, 365, '2027-05-01 00:00:00', '', 0), "
            "('S1', 'S102', '二号库', 'Y1', 'B1', 'R9', 0, 0, 0, 3.2, 365, '2027-05-01 00:00:00', '', 0)");
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }

    // A new sale of the frame on S1, with a line of the medicine entered as picked (none: empty).
    template <typename F = HookedTill>
    std::unique_ptr<F> till(const QString& id, const char* medicine = "Y1")
    {
        auto f = std::make_unique<F>(nullptr, *dm);
        f->Edit_ID->setText(id);
        f->Edit_IDExit();
        f->cbBM->setCurrentIndex(f->cbBM->findData("S1"));
        f->DepartmentChosen();
        if (medicine) {
            EXPECT_TRUE(f->InputYP(medicine, 1));
        }
        prompter.clear();
        return f;
    }
    // The operator types into a cell of a line.
    static void type(TTillSaleFrame& f, int row, const char* field, const QString& text)
    {
        QAbstractItemModel* m = f.grid().view()->model();
        m->setData(m->index(row, f.document().lines().columnIndex(field)), text);
    }
    static QString cells(TTillSaleFrame& f, int row, std::initializer_list<const char*> columns)
    {
        const RowSet& lines = f.document().lines();
        QStringList out;
        for (const char* c : columns) {
            const QVariant v = lines.value(row, c);
            const QString shown = v.typeId() == QMetaType::QDateTime ? v.toDate().toString("MM-dd")
                                  : v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
                                          v.typeId() == QMetaType::LongLong
                                      ? QString::number(v.toDouble())
                                      : v.toString();
            out << (shown.isEmpty() ? QString("-") : shown);
        }
        return out.join(' ');
    }
};

}  // namespace

// A typed quantity of a medicine kept by batch, for one dose, goes over the free batches by expiry
// (reserved rows never), the line's own batch alone when it holds the quantity; what no batch
// holds goes on a last line, without a batch and at no cost unless selling without stock is
// allowed. Every further line is a copy with its own keys and no trace codes.
TEST_P(TillLinesTest, ATypedQuantitySplitsOverTheBatches)
{
    struct Case {
        const char* name;
        const char* medicine;
        const char* ownBatch;  // typed before the quantity; null: the entry's
        bool negativeStock;
        double doses;
        QStringList lines;  // "SCPH XS SL CBJJ"
    };
    const Case cases[] = {
        {"May then June", "Y1", nullptr, false, 1, {"B1 4 4 3", "B2 6 6 3.5"}},
        {"the line's batch holds it", "Y1", "B3", false, 1, {"B3 10 10 4"}},
        {"only 4 in stock", "Y2", nullptr, false, 1, {"C1 4 4 5", "- 6 6 0"}},
        {"only 4, negative stock allowed", "Y2", nullptr, true, 1, {"C1 4 4 5", "C1 6 6 6"}},
        {"three doses", "Y1", nullptr, false, 3, {"B1 10 30 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->Settings.ALLOW_FKC = c.negativeStock;
        auto f = till("Q1", c.medicine);
        f->Doses = c.doses;
        f->document().setHeaderValue("FS", c.doses);
        if (c.ownBatch)
            type(*f, 0, "SCPH", c.ownBatch);
        RowSet& lines = f->document().lines();
        lines.setValue(0, "UID", "u-1");
        type(*f, 0, "XS", "10");
        QStringList shown;
        for (int r = 0; r < lines.count(); ++r)
            shown << cells(*f, r, {"SCPH", "XS", "SL", "CBJJ"});
        EXPECT_EQ(shown, c.lines);
        EXPECT_EQ(f->grid().view()->model()->rowCount(), c.lines.size());
        QSet<int> keys;
        for (int r = 0; r < lines.count(); ++r) {
            keys << lines.value(r, "XH").toInt();
            if (r > 0) {
                EXPECT_TRUE(lines.value(r, "UID").toString().isEmpty());
            }
            EXPECT_EQ(lines.value(r, "YPBM").toString(), c.medicine);
        }
        EXPECT_EQ(keys.size(), lines.count());
        EXPECT_EQ(lines.value(0, "UID").toString(), "u-1");
        EXPECT_DOUBLE_EQ(f->document().headerValue("ZSL").toDouble(), 10 * c.doses);
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    }
}

// What a typed value in a line's cell does: a discount only where the medicine allows one,
// packs only with a pack size, an expiry only with a shelf life, a batch by its stock row, a
// warehouse with the batch's cost there.
TEST_P(TillLinesTest, TypedCellsFollowTheMedicine)
{
    struct Case {
        const char* name;
        const char* medicine;
        const char* field;
        const char* typed;
        const char* shown;  // the cells after it: "ZK DJ" or the batch cells
        std::initializer_list<const char*> columns;
        QString message;
    };
    const Case cases[] = {
        {"discount allowed", "Y1", "ZK", "90", "90 13.5", {"ZK", "DJ"}, {}},
        {"no discount", "Y3", "ZK", "90", "100 2", {"ZK", "DJ"}, "该药品不允许打折！"},
        {"discount not a number", "Y1", "ZK", "9x", "100 15", {"ZK", "DJ"}, "[折扣(%)]的值[9x]不是合法的数字！"},
        {"packs of ten", "Y1", "JS", "2", "2 20", {"JS", "XS"}, {}},
        {"no pack size", "Y2", "JS", "2", "- 1", {"JS", "XS"}, {}},
        {"expiry without shelf life", "Y3", "YXQZ", "2030-01-01", "-", {"YXQZ"}, {}},
        {"a stocked batch", "Y1", "SCPH", "B2", "B2 R2 06-01 S101 3.5", {"SCPH", "RKPH", "YXQZ", "CKBM", "CBJJ"}, {}},
        {"a stopped batch", "Y1", "SCPH", "BS", "B1 R1 05-01 S101 3", {"SCPH", "RKPH", "YXQZ", "CKBM", "CBJJ"},
         "该批次的药品已禁售！"},
        {"an expired batch", "Y1", "SCPH", "BX", "B1 R1 05-01 S101 3", {"SCPH", "RKPH", "YXQZ", "CKBM", "CBJJ"},
         "该批次的药品已过期！"},
        {"a batch without cost", "Y1", "SCPH", "B4", "B4 R7 01-01 S101 4.5", {"SCPH", "RKPH", "YXQZ", "CKBM", "CBJJ"}, {}},
        {"a batch not in stock", "Y1", "SCPH", "NEW", "NEW - - S101 4.5", {"SCPH", "RKPH", "YXQZ", "CKBM", "CBJJ"}, {}},
        {"a warehouse typed", "Y1", "CKBM", "S102", "S102 二号库 3.2", {"CKBM", "CKMC", "CBJJ"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = till("C1", c.medicine);
        type(*f, 0, c.field, c.typed);
        EXPECT_EQ(cells(*f, 0, c.columns), c.shown);
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
        } else {
            EXPECT_EQ(prompter.texts(), QStringList({c.message}));
        }
    }
    // A line without a medicine takes no batch and says what is missing.
    auto f = till("C2", nullptr);
    type(*f, 0, "SCPH", "B1");
    EXPECT_EQ(prompter.texts(), QStringList({"请先填写[药品编码]！"}));
    EXPECT_TRUE(f->document().lines().value(0, "SCPH").toString().isEmpty());
}

// The discount cell's up-down button steps a line's discount by one and recomputes the line; on
// a medicine that allows no discount it does nothing, silently. The layout's pharmacist columns
// show the sale's own pharmacist on every line, read-only and hidden until the operator shows them.
TEST_P(TillLinesTest, TheDiscountButtonAndThePharmacistColumns)
{
    auto f = till("C4", "Y1");
    auto none = till("C5", "Y3");
    for (TTillSaleFrame* w : {static_cast<TTillSaleFrame*>(f.get()), static_cast<TTillSaleFrame*>(none.get())}) {
        w->resize(1400, 800);
        w->show();
    }
    QCoreApplication::processEvents();
    const auto press = [](TTillSaleFrame& w, bool up) {
        DataGrid& g = w.grid();
        const QModelIndex cell = g.model()->index(0, g.columnOf("ZK"));
        g.view()->scrollTo(cell);
        const QRect half = g.upDownRect(cell, up);
        ASSERT_FALSE(half.isEmpty());
        QTest::mouseClick(g.view()->viewport(), Qt::LeftButton, {}, half.center());
        QCoreApplication::processEvents();
    };
    press(*f, true);
    EXPECT_EQ(cells(*f, 0, {"ZK", "DJ"}), "101 15.15");
    press(*f, false);
    press(*f, false);
    EXPECT_EQ(cells(*f, 0, {"ZK", "DJ"}), "99 14.85");
    press(*none, true);
    EXPECT_EQ(cells(*none, 0, {"ZK", "DJ"}), "100 2");
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();

    DataGrid& g = f->grid();
    f->document().setHeaderValue("pharmacist_name", QStringLiteral("王药师"));
    f->document().setHeaderValue("pharmacist_certnumber", "Y4401");
    for (const auto& [field, title, shown] : {std::tuple{"pharmacist_name", "药师", "王药师"},
                                             std::tuple{"pharmacist_certnumber", "药师证号", "Y4401"}}) {
        SCOPED_TRACE(field);
        const int c = g.columnOf(field);
        ASSERT_GE(c, 0);
        EXPECT_EQ(g.columns()[c].title, QString::fromUtf8(title));
        EXPECT_FALSE(g.columns()[c].visible);
        EXPECT_TRUE(g.columns()[c].readOnly);
        EXPECT_EQ(g.cellText(g.model()->index(0, c)), QString::fromUtf8(shown));
    }
    f->close();
    none->close();
}

// The batch picker of the till's kind shows the stock only with its right; the line's trace-code
// window is the outgoing one, split as the line's medicine is sold, after a batch.
TEST_P(TillLinesTest, BatchPickerAndTraceCodeWindow)
{
    testkit::PickerScript batches("TFormChoiceSCPH");
    batches.result = {{"SCPH", "B3"}, {"RKPH", "R3"}, {"YXQZ", "2027-07-01"}, {"CBJJ", 4}, {"CKBM", "S101"},
                      {"CKMC", "一号库"}, {"HWBH", "A-9"}};
    auto f = till("P1");
    f->RunCommand(403);
    ASSERT_EQ(batches.runs, 1);
    EXPECT_EQ(batches.args.value("DocKind").toString(), "XSD_POS");
    EXPECT_TRUE(batches.args.value("ShowTotals").toBool());
    EXPECT_EQ(cells(*f, 0, {"SCPH", "RKPH", "YXQZ", "CBJJ", "HWBH"}), "B3 R3 07-01 4 A-9");
    EXPECT_DOUBLE_EQ(f->document().headerValue("ZCB").toDouble(), 4);
    // A picked batch without a cost of its own is costed at the purchase price, as a typed one.
    batches.result = {{"SCPH", "B4"}, {"RKPH", "R7"}, {"YXQZ", "2029-01-01"}, {"CBJJ", 0}, {"CKBM", "S101"},
                      {"CKMC", "一号库"}};
    auto costless = till("P4");
    costless->RunCommand(403);
    EXPECT_EQ(cells(*costless, 0, {"SCPH", "CBJJ"}), "B4 4.5");
    // The last used warehouse is a code with its name: a code alone leaves the pair as it was.
    EXPECT_EQ(costless->LastWarehouse + " " + costless->LastWarehouseName, "S101 一号库");
    batches.result = {{"SCPH", "B1"}, {"RKPH", "R9"}, {"YXQZ", "2027-05-01"}, {"CBJJ", 3.2}, {"CKBM", "S102"}};
    costless->RunCommand(403);
    EXPECT_EQ(cells(*costless, 0, {"CKBM", "CKMC"}), "S102 -");
    EXPECT_EQ(costless->LastWarehouse + " " + costless->LastWarehouseName, "S101 一号库");
    dm->OtherRights = QString(kAllRights).remove("'POS_SEE_KCSL',");
    auto hidden = till("P2");
    hidden->RunCommand(403);
    EXPECT_FALSE(batches.args.value("ShowTotals").toBool());

    testkit::PickerScript codes("TFormInputJGBM2");
    f->RunCommand(405);
    ASSERT_EQ(codes.runs, 1);
    EXPECT_EQ(codes.args.value("Split").toString(), "T");
    EXPECT_EQ(codes.args.value("DocKind").toString(), "XSD");
    f->document().lines().setValue(0, "SCPH", QString());
    f->RunCommand(405);
    EXPECT_EQ(prompter.texts(), QStringList({"请先输入[生产批号]！"}));
    EXPECT_EQ(codes.runs, 1);
    // Not kept by batch: no batch asked for, the line's split mark "F".
    auto plain = till("P3", "Y3");
    plain->RunCommand(405);
    EXPECT_EQ(codes.runs, 2);
    EXPECT_EQ(codes.args.value("Split").toString(), "F");
    // A line without the mark at all (a medicine without CL_FLAG, a stored line) is not split
    // either, and still opens the sale's window.
    plain->document().lines().setValue(0, "CL", QVariant());
    plain->RunCommand(405);
    EXPECT_EQ(codes.runs, 3);
    EXPECT_EQ(codes.args.value("Split").toString(), "F");
    EXPECT_EQ(codes.args.value("DocKind").toString(), "XSD");
}

// The warehouse button works where the warehouse may not be typed (without ALLOW_FKC): a real
// click opens the department's warehouse picker and the choice fills code and name; an approved
// sale picks nothing.
TEST_P(TillLinesTest, WarehouseButtonWithoutTypedWarehouses)
{
    testkit::PickerScript warehouses("TFormChoiceCK");
    warehouses.result = {{"BM", "S102"}, {"MC", "二号库"}};
    auto f = till("K1");
    DataGrid& grid = f->grid();
    const int column = grid.columnOf("CKBM");
    ASSERT_GE(column, 0);
    ASSERT_TRUE(grid.columns()[column].readOnly);
    grid.columns()[column].visible = true;
    grid.applyColumns();
    f->resize(1200, 700);
    f->show();
    QCoreApplication::processEvents();
    const QModelIndex cell = grid.model()->index(0, column);
    grid.view()->scrollTo(cell);
    QCoreApplication::processEvents();
    const QRect button = grid.ellipsisRect(cell);
    ASSERT_FALSE(button.isEmpty());
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, button.center());
    ASSERT_EQ(warehouses.runs, 1);
    EXPECT_EQ(warehouses.args.value("DeptCode").toString(), "S1");
    EXPECT_EQ(cells(*f, 0, {"CKBM", "CKMC"}), "S102 二号库");
    EXPECT_EQ(f->LastWarehouse + " " + f->LastWarehouseName, "S102 二号库");

    f->document().setHeaderValue("SH", "T");
    QTest::mouseClick(grid.view()->viewport(), Qt::LeftButton, {}, grid.ellipsisRect(cell).center());
    EXPECT_EQ(warehouses.runs, 1);
}

// A new line passes the outbound review; a line with a medicine goes only with POS_DeleteYP and
// takes its trace codes along; an approved sale keeps its lines.
TEST_P(TillLinesTest, NewAndDeletedLines)
{
    auto f = till("D1");
    RowSet& lines = f->document().lines();
    const int added = f->document().AppendLine();
    EXPECT_EQ(cells(*f, added, {"NB", "BZQK", "ZLZK", "FHJL"}), "2 合格 合格 合格");
    EXPECT_EQ(lines.value(added, "FHRQ").toDate(), QDate::currentDate());
    EXPECT_NE(lines.value(added, "XH").toInt(), lines.value(0, "XH").toInt());
    f->linesReset();

    dm->OtherRights = QString(kAllRights).remove("'POS_DeleteYP',");
    auto denied = till("D2");
    denied->document().AppendLine();
    denied->linesReset();
    denied->setCurrentLine(0);
    denied->navDeleteClick();
    EXPECT_EQ(denied->document().lines().count(), 2) << "a line with a medicine stays";
    denied->setCurrentLine(1);
    denied->navDeleteClick();
    EXPECT_EQ(denied->document().lines().count(), 1) << "an empty line goes";

    RowSet& codes = f->document().side(2);
    f->setCurrentLine(1);
    f->CurrentTraceCode = "81111111111111111111";
    ASSERT_TRUE(f->InputYP("Y1", 6, "B1"));
    ASSERT_EQ(codes.count(), 1);
    EXPECT_FALSE(lines.value(1, "UID").toString().isEmpty());
    f->setCurrentLine(1);
    f->navDeleteClick();
    EXPECT_EQ(lines.count(), 1);
    EXPECT_EQ(codes.count(), 0);
    EXPECT_DOUBLE_EQ(f->document().headerValue("ZHJ").toDouble(), 15);
}

// The totals of the lines: cost and margin (none for a medicine not kept in stock), list, retail,
// discount and concession amounts with their empty cases, points by the medicine's rule or the
// sale-wide base, the header and the footers (0 shows nothing).
TEST_P(TillLinesTest, TotalsAndPoints)
{
    auto f = till("T1", nullptr);
    RowSet& lines = f->document().lines();
    struct Line {
        const char* medicine;
        const char* CB;
        double SL, YJ, ZK, DJ, DJ_LSJ, CBJJ;
        const char* ZP;
        const char* JF;
        const char* DZ;
        const char* JFGZ;
        const char* expected;  // "XSCB XSML YJJE LSJE ZKJE YHJE"
    };
    const Line given[] = {
        {"Y1", "A", 4, 20, 90, 18, 20, 3, "F", "T", "T", "2-1.5", "12 60 80 80 8 8"},  // 6 points
        {"Y2", "A", 1, 95, 100, 95, 90, 50, "F", "T", "F", "1-10", "50 45 95 90 - -"},  // 9.5 points
        {"Y3", "N", 2, 2, 100, 2, 2, 1, "F", "T", "F", "", "- 4 4 4 - -"},             // base 4
        {"Y1", "A", 1, 20, 50, 0, 20, 3, "T", "F", "T", "", "3 -3 20 20 - -"},         // a gift
        {"Y1", "A", 1, 20, 100, 20, 15, 3, "F", "T", "T", "2-x", "3 17 20 15 - -"},    // no number: 0
    };
    f->document().calcEnabled = false;
    for (int i = 0; i < int(std::size(given)); ++i) {
        const Line& l = given[i];
        const int r = i == 0 ? 0 : f->document().AppendLine();
        const double je = std::string(l.ZP) == "T" ? 0 : l.SL * l.DJ;
        const QList<std::pair<const char*, QVariant>> values{
            {"YPBM", l.medicine}, {"CB", l.CB}, {"SL", l.SL}, {"XS", l.SL}, {"YJ", l.YJ}, {"ZK", l.ZK}, {"DJ", l.DJ},
            {"DJ_LSJ", l.DJ_LSJ}, {"CBJJ", l.CBJJ}, {"ZP", l.ZP}, {"JF", l.JF}, {"DZ", l.DZ}, {"JFGZ", l.JFGZ},
            {"JE", je}, {"SE", 0}, {"HJ", je}};
        for (const auto& [c, v] : values)
            lines.setValue(r, c, v);
    }
    // A line without a medicine counts for nothing.
    const int empty = f->document().AppendLine();
    lines.setValue(empty, "JE", 100);
    f->document().calcEnabled = true;
    f->linesReset();
    f->RecalcTotals(1);
    for (int i = 0; i < int(std::size(given)); ++i)
        EXPECT_EQ(cells(*f, i, {"XSCB", "XSML", "YJJE", "LSJE", "ZKJE", "YHJE"}), given[i].expected) << "line " << i;
    EXPECT_TRUE(lines.value(2, "CBJJ").isNull());
    const till::TillTotals& t = f->Totals;
    EXPECT_DOUBLE_EQ(t.rulePoints, 15.5);
    EXPECT_DOUBLE_EQ(t.pointsBaseAmount, 4);
    EXPECT_DOUBLE_EQ(t.nonDiscountAmount, 99);
    EXPECT_DOUBLE_EQ(f->rules().sums.rulePoints, 15.5);
    EXPECT_DOUBLE_EQ(f->rules().sums.pointsBaseAmount, 4);
    const struct {
        const char* column;
        double value;
    } header[] = {{"ZSL", 9}, {"ZJE", 191}, {"ZHJ", 191}, {"ZZK", 8}, {"ZCB", 68}, {"ZML", 123}, {"YHE", 8}};
    for (const auto& h : header)
        EXPECT_DOUBLE_EQ(f->document().headerValue(h.column).toDouble(), h.value) << h.column;
    EXPECT_DOUBLE_EQ(f->document().headerValue("YJS").toDouble(), 191) << "the receivable follows the total";
    auto footer = [&f](const char* column) { return f->grid().columns()[f->grid().columnOf(column)].footer.trimmed(); };
    EXPECT_EQ(footer("XS"), "9.00");
    EXPECT_EQ(footer("YJJE"), "219.00");
    EXPECT_EQ(footer("LSJE"), "209.00");
    EXPECT_EQ(footer("ZKJE"), "8.00");
    EXPECT_EQ(footer("YHJE"), "8.00");
    EXPECT_EQ(footer("SE"), "") << "a sum of 0 shows nothing";
}

// Mode 0 runs the current line's promotions, the spend tiers and the purchase limit first; a
// refusing limit leaves every total; mode 1 and a deletion only sum. A line's edit is mode 0.
TEST_P(TillLinesTest, PromotionsAndPurchaseLimitBeforeTheSums)
{
    auto f = till<HookedTill>("H1");
    f->gifts.clear();
    f->limits.clear();
    f->spendTiers = 0;
    type(*f, 0, "XS", "2");
    EXPECT_EQ(f->gifts, QList<int>({0}));
    EXPECT_EQ(f->bundles.last(), 0);
    EXPECT_EQ(f->limits, QList<int>({0}));
    EXPECT_EQ(f->spendTiers, 1);
    EXPECT_DOUBLE_EQ(f->document().headerValue("ZHJ").toDouble(), 30);

    f->refuseLimit = true;
    type(*f, 0, "XS", "3");
    EXPECT_DOUBLE_EQ(f->document().headerValue("ZHJ").toDouble(), 30) << "a refusing limit sums nothing";
    f->RecalcTotals(1);
    EXPECT_DOUBLE_EQ(f->document().headerValue("ZHJ").toDouble(), 45);
    EXPECT_EQ(f->limits.size(), 2);
    f->RecalcTotals(0);
    EXPECT_EQ(f->limits.size(), 3);
    EXPECT_DOUBLE_EQ(f->document().headerValue("ZHJ").toDouble(), 45);
}

INSTANTIATE_BOTH_KINDS(TillLinesTest);
