#include "XS_XSD_POSForm.h"
#include "XS_InputSFZHForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "KeysIntoFocus.h"
#include "Modal.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

using till::TTillSaleFrame;

// The buyer's registration as a dialog that answers at once, as the test tells it.
class RegistrationDialog : public QDialog {
public:
    RegistrationDialog(QWidget* owner, int answer, const QVariantMap& answers) : QDialog(owner), answer_(answer)
    {
        for (auto it = answers.cbegin(); it != answers.cend(); ++it)
            setProperty(it.key().toLatin1().constData(), it.value());
    }
    int exec() override { return answer_; }

private:
    int answer_;
};

// The till's medicine entry on store S1: Y1 in stock (barcode 6901, approval number 国药准字H1001,
// batches B1 in May and B2 in June), Y2 only reserved, Y3 not kept in stock and allowing no
// discount, Y5 a prescription medicine, Y6 of the ephedrine class (limit 2 boxes), Y7 and Y8 with
// the same trace-code prefix (Y7 priced 20 by the department), Y9 on promotion at 8, YA of a
// business class. Y1 and Y3 are incompatible.
class TillEntryTest : public testkit::DataModuleTest {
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
        dm->OtherRights = "'POS_SEE_KCSL','HY_SG','CanUsePFJ','CanLowPrice','POS_DeleteYP','SJTZ','YPTZ','JETJ'";
        dm->Settings.DEFAULT_KH = "K1";
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('K1', '甲客户', 4, 'T', '', '')");
        sql("insert into BM_YP (BM, MC, JP, TM, PZWH, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, YPLX, JYFL, gtin, TSFL, XGSL, "
            "JLDW, YBBM, DZ_FLAG, JF_FLAG, ZP_FLAG, LB) values "
            "('Y1', '阿莫西林', 'AMXL', '6901', '国药准字H1001', 'T', 15, 4, 0, 10, 'A', '', '', '', '', 0, '盒', 'YB1', 'T', 'T', 'F', '01'), "
            "('Y2', '阿司匹林', 'ASPL', '6902', '', 'T', 9, 6, 0, 0, 'A', '', '', '', '', 0, '盒', '', 'T', 'T', 'F', '01'), "
            "('Y3', '棉签', 'MQ', '6903', '', 'T', 2, 1, 0, 0, 'N', '', '', '', '', 0, '包', '', 'F', 'T', 'F', '02'), "
            "('Y5', '头孢克肟', 'TBKW', '6905', '', 'T', 30, 20, 0, 0, 'A', '处方药', '', '', '', 0, '盒', '', 'T', 'T', 'F', '01'), "
            "('Y6', '新康泰克', 'XKTK', '6906', '', 'T', 20, 12, 0, 0, 'A', '', '', '', '含麻黄碱类复方制剂', 2, '盒', '', "
            "'T', 'T', 'F', '01'), "
            "('Y7', '连花清瘟', 'LHQW', '6907', '', 'T', 12, 8, 0, 0, 'A', '', '', '8123456001', '', 0, '盒', '', 'T', 'T', 'F', '01'), "
            "('Y8', '连花清瘟胶囊', 'LHQWJN', '6908', '', 'T', 14, 9, 0, 0, 'A', '', '', '8123456002', '', 0, '盒', '', "
            "'T', 'T', 'F', '01'), "
            "('Y9', '维生素C', 'WSSC', '6909', '', 'T', 10, 5, 0, 0, 'A', '', '', '', '', 0, '瓶', '', 'T', 'T', 'F', '01'), "
            "('YA', '人参', 'RS', '6910', '', 'T', 50, 30, 0, 0, 'A', '', '中药饮片', '', '', 0, '克', '', 'T', 'T', 'F', '01')");
        sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, CBJJ, YXQZ) values "
            "('S1', 'S101', '一号库', 'Y1', 'B1', 'R1', 5, 5, 0, 3, '2027-05-01 00:00:00'), "
            "('S1', 'S101', '一号库', 'Y1', 'B2', 'R2', 5, 5, 0, 3.5, '2027-06-01 00:00:00'), "
            "('S1', 'S101', '一号库', 'Y2', 'C2', 'R3', 5, 5, 3, 6, '2027-05-01 00:00:00'), "
            "('S1', 'S101', '一号库', 'Y5', 'C5', 'R5', 5, 5, 0, 20, '2027-05-01 00:00:00'), "
            "('S1', 'S101', '一号库', 'Y6', 'C6', 'R6', 5, 5, 0, 12, '2027-05-01 00:00:00'), "
            "('S1', 'S101', '一号库', 'Y7', 'C7', 'R7', 5, 5, 0, 8, '2027-05-01 00:00:00'), "
            "('S1', 'S101', '一号库', 'Y8', 'C8', 'R8', 5, 5, 0, 9, '2027-05-01 00:00:00'), "
            "('S1', 'S101', '一号库', 'Y9', 'C9', 'R9', 5, 5, 0, 5, '2027-05-01 00:00:00'), "
            "('S1', 'S101', '一号库', 'YA', 'CA', 'RA', 5, 5, 0, 30, '2027-05-01 00:00:00')");
        sql("insert into YP_PRICE (BMBM, BMMC, YPBM, LSJ) values ('S1', '一店', 'Y7', 20)");
        sql("insert into CXD_ZB (ID, RQ, BMBM, SH, SSSJ1, SSSJ2) values ('CX1', :rq, '%', 'T', :from, :to)",
            {{"rq", QDateTime(QDate::currentDate(), QTime(0, 0))},
             {"from", QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0))},
             {"to", QDateTime(QDate::currentDate().addDays(1), QTime(0, 0))}});
        sql("insert into CXD_MX (ID, XH, NB, YPBM, LSJ) values ('CX1', 1, 1, 'Y9', 8)");
        sql("insert into GG_PWJJ (YPBM, YPMC, JPBM, JPMC, JJJB) values ('Y1', '阿莫西林', 'Y3', '棉签', '慎用')");
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {})
    {
        db::exec(conn(), statement, params);
    }
    std::unique_ptr<TTillSaleFrame> till(const QString& id)
    {
        auto f = std::make_unique<TTillSaleFrame>(nullptr, *dm);
        f->Edit_ID->setText(id);
        f->Edit_IDExit();
        f->cbBM->setCurrentIndex(f->cbBM->findData("S1"));
        f->DepartmentChosen();
        prompter.clear();
        return f;
    }
    static void type(TTillSaleFrame& f, int row, const char* field, const QString& text)
    {
        QAbstractItemModel* m = f.grid().view()->model();
        m->setData(m->index(row, f.document().lines().columnIndex(field)), text);
    }
    static QStringList codes(TTillSaleFrame& f)
    {
        QStringList c;
        for (int r = 0; r < f.document().lines().count(); ++r)
            c << f.document().lines().value(r, "YPBM").toString() + ":" +
                     QString::number(f.document().lines().value(r, "XS").toDouble());
        return c;
    }
};

}  // namespace

// What a text typed into the code cell finds, and what refuses it before any line is touched; a
// refusal puts the cashier back into the code cell.
TEST_P(TillEntryTest, TypedTextFindsWhatTheTillMaySell)
{
    dm->Settings.CF_NEED = true;
    const struct {
        const char* typed;
        bool fast;
        const char* entered;  // empty: none
        QString message;
    } cases[] = {
        {"6901", false, "Y1", {}},
        {"Y1", false, "Y1", {}},
        {"MXL", false, "Y1", {}},
        {"H1001", false, "Y1", {}},
        {"Y2", false, "", "无符合条件的药品(Y2)！"},  // reserved stock only
        {"Y3", false, "Y3", {}},                        // not kept in stock
        {"Y5", false, "", "该药为处方药,必须凭处方才可调配、购买和使用！"},
        {"YA", false, "", "该药品不属于当前客户的经营范围！"},
        {"6901", true, "Y1", {}},
        {"Y1", true, "", "无符合条件的药品(Y1)！"},  // the fast search reads barcodes only
        {"AMXL", true, "", "无符合条件的药品(AMXL)！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.fast ? " fast" : ""));
        auto f = till("T1");
        f->CheckBox_SearchFast->setChecked(c.fast);
        f->CustomerScope = QStringLiteral("中成药,化学药制剂");
        f->setCurrentLine(0, "DJ");
        prompter.clear();
        type(*f, 0, "YPBM", QString::fromLatin1(c.typed));
        EXPECT_EQ(f->document().lines().value(0, "YPBM").toString(), QString::fromLatin1(c.entered));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
            EXPECT_FALSE(f->document().lines().value(0, "YPMC").toString().isEmpty());
        } else {
            EXPECT_EQ(prompter.texts(), QStringList({c.message}));
            EXPECT_EQ(f->grid().columns()[f->grid().view()->currentIndex().column()].field.toUpper(), "YPBM");
            EXPECT_EQ(f->document().lines().count(), 1);
        }
    }
    // A prescription sale sells the prescription medicine; selling without stock offers the
    // reserved one, with the department's stock shown.
    auto f = till("T2");
    f->PrescriptionId = "CF1";
    EXPECT_TRUE(f->InputYP("Y5", 2));
    dm->Settings.ALLOW_FKC = true;
    auto fkc = till("T3");
    EXPECT_TRUE(fkc->InputYP("Y2", 2));
    EXPECT_DOUBLE_EQ(fkc->document().lines().value(0, "KCSL").toDouble(), 5);
}

// A trace code typed into the code cell: without a stock record its medicine by the code's first
// seven characters (several: the list), booked on the line; the same code again in any case is
// refused; a code this store took in enters its medicine on its batch; a line with codes keeps
// its medicine.
TEST_P(TillEntryTest, TraceCodesInTheCodeCell)
{
    testkit::PickerScript matches("TFormShowYP");
    matches.result = {{"Row", 1}};
    auto f = till("C1");
    RowSet& lines = f->document().lines();
    RowSet& traced = f->document().side(2);
    type(*f, 0, "YPBM", "8123456ABCDEFGHIJKLM");
    EXPECT_EQ(matches.runs, 1);
    ASSERT_EQ(codes(*f), QStringList({"Y8:1"}));
    ASSERT_EQ(traced.count(), 1);
    EXPECT_EQ(traced.value(0, "CODE").toString(), "8123456ABCDEFGHIJKLM");
    EXPECT_EQ(traced.value(0, "UID").toString(), lines.value(0, "UID").toString());
    EXPECT_FALSE(lines.value(0, "UID").toString().isEmpty());

    prompter.clear();
    type(*f, 0, "YPBM", "Y1");
    EXPECT_EQ(prompter.texts(), QStringList({"该行已输入有[追溯码]，不能再修改[药品编码]！"}));
    EXPECT_EQ(codes(*f), QStringList({"Y8:1"}));

    const int second = f->document().AppendLine();
    f->setCurrentLine(second);
    prompter.clear();
    type(*f, second, "YPBM", "8123456abcdefghijklm");
    EXPECT_EQ(prompter.texts(), QStringList({"该追溯码重复(已扫过)！"}));
    EXPECT_EQ(traced.count(), 1);

    sql("insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, YPBM, SCPH, ZT, SH) values "
        "('RKD', 'R1', 'u', '89999999999999999999', 1, 'Y1', 'B2', 1, 'T')");
    type(*f, second, "YPBM", "89999999999999999999");
    EXPECT_EQ(codes(*f), QStringList({"Y8:1", "Y1:1"}));
    EXPECT_EQ(lines.value(second, "SCPH").toString(), "B2") << "the code's batch, not the earliest";
    ASSERT_EQ(traced.count(), 2);
    EXPECT_EQ(traced.value(1, "CODE").toString(), "89999999999999999999");
    EXPECT_EQ(traced.value(1, "BMBM").toString(), "S1");

    // A clinic section sells from its store: the codes are the store's.
    sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1K', '一店诊室', 'S1', 1, '科室', 'T', '')");
    dm->DeptRights = "'S1','S1K'";
    auto k = till("C2");
    k->cbBM->setCurrentIndex(k->cbBM->findData("S1K"));
    k->DepartmentChosen();
    ASSERT_EQ(k->document().headerValue("BMBM").toString(), "S1K");
    ASSERT_EQ(k->StockDept, "S1");
    type(*k, 0, "YPBM", "8123456ZZZZZZZZZZZZZ");
    ASSERT_EQ(k->document().side(2).count(), 1);
    EXPECT_EQ(k->document().side(2).value(0, "BMBM").toString(), "S1");
}

// Where a scanned medicine goes: with add-up on, onto its line (by batch for a trace code's
// batch); without it, into an empty current line or a new line before a filled one. The gift
// scheme is the department's before the one of all.
TEST_P(TillEntryTest, ScannedMedicinesFindTheirLine)
{
    auto f = till("A1");
    f->state().options.addToLine = true;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(f->InputYP("Y1", 4));
    // Nothing to add up to: appended at the end, below the new sale's empty line too.
    EXPECT_EQ(codes(*f), QStringList({":0", "Y1:3"}));
    EXPECT_DOUBLE_EQ(f->document().headerValue("ZHJ").toDouble(), 45);
    ASSERT_TRUE(f->InputYP("Y1", 6, "B2"));
    EXPECT_EQ(codes(*f), QStringList({":0", "Y1:3", "Y1:1"})) << "another batch is not added to";
    EXPECT_EQ(f->document().lines().value(2, "SCPH").toString(), "B2");
    ASSERT_TRUE(f->InputYP("Y1", 6, "B2"));
    EXPECT_EQ(codes(*f), QStringList({":0", "Y1:3", "Y1:2"}));
    EXPECT_TRUE(f->InputYP("Y1", 2));
    EXPECT_EQ(codes(*f), QStringList({":0", "Y1:3", "Y1:1"})) << "a typed code goes on the current line, never added up";

    sql("insert into YP_ZPCX (BMBM, YPBM, ZPCX) values ('ALL', 'Y3', 'Z-ALL'), ('S1', 'Y3', 'Z-S1'), ('ALL', 'Y9', 'Z9')");
    auto g = till("A2");
    ASSERT_TRUE(g->InputYP("Y1", 4));
    g->setCurrentLine(0);
    ASSERT_TRUE(g->InputYP("Y3", 4));
    EXPECT_EQ(codes(*g), QStringList({"Y3:1", "Y1:1"})) << "inserted before the filled line";
    EXPECT_EQ(g->document().lines().value(0, "ZPCX").toString(), "Z-S1");
    const int empty = g->document().AppendLine();
    g->setCurrentLine(empty);
    ASSERT_TRUE(g->InputYP("Y9", 3));
    EXPECT_EQ(codes(*g), QStringList({"Y3:1", "Y1:1", "Y9:1"})) << "the empty current line filled";
    EXPECT_EQ(g->document().lines().value(2, "ZPCX").toString(), "Z9");
}

// With PH_Auto the batch chooser opens only when more than one free batch is there; the row it
// leaves current is the line's batch. Without it the earliest expiry is taken.
TEST_P(TillEntryTest, AutomaticBatchChooser)
{
    testkit::PickerScript chooser("TFormChoiceSCPH");
    chooser.act = [](Pickers::Request& r) { *r.row = 1; };
    dm->Settings.PH_Auto = true;
    auto f = till("H1");
    ASSERT_TRUE(f->InputYP("Y1", 4));
    ASSERT_EQ(chooser.runs, 1);
    EXPECT_EQ(chooser.args.value("DocKind").toString(), "XSD_POS");
    EXPECT_EQ(f->document().lines().value(0, "SCPH").toString(), "B2");
    EXPECT_DOUBLE_EQ(f->document().lines().value(0, "CBJJ").toDouble(), 3.5);

    f->setCurrentLine(f->document().AppendLine());
    ASSERT_TRUE(f->InputYP("Y5", 4));
    EXPECT_EQ(chooser.runs, 1) << "a single batch is taken without asking";
    EXPECT_EQ(f->document().lines().value(1, "SCPH").toString(), "C5");

    dm->Settings.PH_Auto = false;
    auto g = till("H2");
    ASSERT_TRUE(g->InputYP("Y1", 4));
    EXPECT_EQ(chooser.runs, 1);
    EXPECT_EQ(g->document().lines().value(0, "SCPH").toString(), "B1");
}

// A medicine without a free batch takes the department's default warehouse, else the one of its
// storage condition in the stock department, else the last one used.
TEST_P(TillEntryTest, WarehouseWithoutABatch)
{
    sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S102', '阴凉库', '阴凉', 'S1', 'T')");
    const struct {
        const char* name;
        const char* deptDefault;  // empty: the department has none
        const char* storage;
        const char* expected;
    } cases[] = {
        {"the department's default", "S109", "阴凉", "S109 默认库"},
        {"the storage condition's", "", "阴凉", "S102 阴凉库"},
        {"the last used", "", "冷藏", "S9 九号库"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sql("update BM_YP set CCTJ=:cctj where BM='Y3'", {{"cctj", QString::fromUtf8(c.storage)}});
        auto f = till("W1");
        ASSERT_TRUE(f->DefaultWarehouse.isEmpty()) << "two warehouses: no single default";
        f->DefaultWarehouse = c.deptDefault;
        f->DefaultWarehouseName = *c.deptDefault ? "默认库" : "";
        f->LastWarehouse = "S9";
        f->LastWarehouseName = "九号库";
        ASSERT_TRUE(f->InputYP("Y3", 4));
        const RowSet& l = f->document().lines();
        EXPECT_EQ(l.value(0, "CKBM").toString() + " " + l.value(0, "CKMC").toString(), c.expected);
        EXPECT_TRUE(l.value(0, "SCPH").toString().isEmpty());
    }
}

// The entry's price: the department's price with the prescription's increase, a promotion that
// takes away discount and points, the whole-sale discount only where the medicine allows one.
TEST_P(TillEntryTest, PricesOfTheEntry)
{
    const struct {
        const char* name;
        const char* medicine;
        double ratio;
        double saleDiscount;
        const char* expected;  // "DJ ZK DZ JF YJ"
    } cases[] = {
        // The price goes in after the list price, so the discount column tells it against the list.
        {"ratio 10 on 20", "Y7", 10, 100, "22 110 T T 20"},
        // ZK was 100 when the price went in (so the list price 10 was recorded); the price's own
        // recalculation then shows 8 against 10, i.e. 80.
        {"promotion", "Y9", 0, 90, "8 80 F F 10"},
        {"whole-sale discount", "Y1", 0, 90, "15 90 T T 17"},  // YJ back from DJ and ZK
        {"no discount allowed", "Y3", 0, 90, "2 100 F T 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = till("R1");
        f->PrescriptionBL = c.ratio;
        f->document().setHeaderValue("ZDZK", c.saleDiscount);
        ASSERT_TRUE(f->InputYP(c.medicine, 1));
        const RowSet& l = f->document().lines();
        EXPECT_EQ(QString::number(l.value(0, "DJ").toDouble()) + " " + QString::number(l.value(0, "ZK").toDouble()) +
                      " " + l.value(0, "DZ").toString() + " " + l.value(0, "JF").toString() + " " +
                      QString::number(l.value(0, "YJ").toDouble()),
                  c.expected);
        EXPECT_DOUBLE_EQ(f->document().headerValue("ZJE").toDouble(), l.value(0, "JE").toDouble());
    }
}

// The customer's last price comes first with its box ticked; the price and location routines read
// the current line's medicine in the stock department.
TEST_P(TillEntryTest, PriceRoutinesOnTheCurrentLine)
{
    sql("insert into XSD_ZB (ID, RQ, BMBM, DWBM, DWMC, SH, ZDR) values ('OLD', :rq, 'S1', 'K1', '甲客户', 'T', '张三')",
        {{"rq", QDateTime(QDate::currentDate().addDays(-3), QTime(0, 0))}});
    sql("insert into XSD_MX (ID, NB, XH, YPBM, YPMC, XS, SL, YJ, YJ_HS, ZK, DJ, DJ_HS, RT, JE) values "
        "('OLD', 1, 1, 'Y1', '阿莫西林', 1, 1, 15, 15, 80, 12, 12, 0, 12)");
    sql("insert into YP_HWBH (BMBM, CKBM, CKMC, YPBM, HWBH) values ('S1', 'S101', '一号库', 'Y1', 'H-7')");
    auto f = till("L1");
    f->CheckBox_Price->setChecked(true);
    ASSERT_TRUE(f->InputYP("Y1", 1));
    const RowSet& l = f->document().lines();
    EXPECT_EQ(QString::number(l.value(0, "DJ").toDouble()) + " " + QString::number(l.value(0, "ZK").toDouble()), "12 80");
    EXPECT_DOUBLE_EQ(f->document().headerValue("ZJE").toDouble(), 12);
    f->setCurrentLine(0);
    EXPECT_DOUBLE_EQ(f->LastSalePrice(), 12);
    EXPECT_DOUBLE_EQ(f->PromotionPrice(), 0);
    EXPECT_DOUBLE_EQ(f->DeptPrice("LSJ", 7), 7) << "no department price: the default";
    EXPECT_EQ(f->LineLocation(QString(), 3), "H-7");

    f->CheckBox_Price->setChecked(false);
    f->setCurrentLine(f->document().AppendLine());
    ASSERT_TRUE(f->InputYP("Y7", 1));
    EXPECT_DOUBLE_EQ(f->DeptPrice("LSJ", 7), 20);
    EXPECT_DOUBLE_EQ(f->LastSalePrice(), 0) << "never bought";
    f->setCurrentLine(f->document().AppendLine());
    ASSERT_TRUE(f->InputYP("Y9", 1));
    EXPECT_DOUBLE_EQ(f->PromotionPrice(), 8);
}

// A medicine of a registered class needs the buyer's registration: without its dialog, cancelled
// or without a name nothing is entered; a registration fills the header once for the sale.
TEST_P(TillEntryTest, RealNameRegistration)
{
    auto f = till("N1");
    // Without the window, none of the registered classes is sold, and the cashier is told which
    // window is missing.
    for (const char* special : {"感冒药", "四类药品", "含麻黄碱类复方制剂"}) {
        SCOPED_TRACE(special);
        sql("update BM_YP set TSFL=:t where BM='Y6'", {{"t", QString::fromUtf8(special)}});
        prompter.clear();
        EXPECT_FALSE(f->InputYP("Y6", 2));
        EXPECT_EQ(prompter.texts(), QStringList({QStringLiteral("[购药人实名登记]窗口尚未提供！")}));
        EXPECT_TRUE(f->document().lines().value(0, "YPBM").toString().isEmpty());
    }
    prompter.clear();

    int answer = QDialog::Rejected;
    QVariantMap answers;
    QStringList passed;
    int shown = 0;
    WindowRegistry::Register("TFormXS_InputSFZH", [&](QWidget* owner, const QStringList& args) {
        ++shown;
        passed = args;
        return new RegistrationDialog(owner, answer, answers);
    });
    EXPECT_FALSE(f->InputYP("Y6", 2));
    ASSERT_EQ(passed.size(), 3);
    EXPECT_EQ(passed[0], "K1");
    EXPECT_EQ(passed[1], "1");
    EXPECT_EQ(passed[2], "该笔销售单中\"新康泰克\"属于含麻黄碱类复方制剂，限购2盒，需实名登记并按当地主管部门要求在相应的系统中登记。");
    answer = QDialog::Accepted;
    EXPECT_FALSE(f->InputYP("Y6", 2)) << "no name";
    answers = {{"DWMC", "王五"}, {"SFZH", "110101199001011234"}, {"LXDH", "13800000000"}};
    EXPECT_TRUE(f->InputYP("Y6", 2));
    EXPECT_EQ(f->document().headerValue("SFZH").toString(), "110101199001011234");
    EXPECT_EQ(f->document().headerValue("DWMC").toString(), "王五");
    EXPECT_EQ(shown, 3);
    const int next = f->document().AppendLine();
    f->setCurrentLine(next);
    EXPECT_TRUE(f->InputYP("Y6", 2));
    EXPECT_EQ(shown, 3) << "registered once for the sale";
    WindowRegistry::Unregister("TFormXS_InputSFZH");
}

// The till with the sales subsystem's own registration window: an ephedrine-class medicine opens
// it in mode 1, a cold medicine in mode 2 with the declaration's defaults; the answers confirmed by
// Alt+O become the sale's header, Esc sells nothing.
TEST_P(TillEntryTest, TheRegistrationWindowRegistersTheBuyer)
{
    WindowRegistry::Register("TFormXS_InputSFZH", [this](QWidget* owner, const QStringList& a) -> QWidget* {
        return sales::TFormXS_InputSFZH::CreateFor(owner, *dm, a.value(0), a.value(2), a.value(1).toInt());
    });
    const struct {
        const char* special;
        int mode;
        bool confirmed;
        QStringList header;  // DWMC, SFZH, LXDH, LXDZ, purpose, temperature, test_name
    } cases[] = {
        {"含麻黄碱类复方制剂", 1, false, {}},
        {"含麻黄碱类复方制剂", 1, true, {"王五", "110108198507090032", "139", "海淀", "自用", "", ""}},
        {"感冒药", 2, true, {"王五", "110108198507090032", "139", "海淀", "自用", "36", "甲客户"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.special) + (c.confirmed ? " confirmed" : " cancelled"));
        sql("update BM_YP set TSFL=:t where BM='Y6'", {{"t", QString::fromUtf8(c.special)}});
        auto f = till(QStringLiteral("RG%1").arg(++n));
        int mode = 0;
        testkit::onNextModal([&mode, &c](QWidget* d) {
            if (!testkit::ActivateModal(d))
                return;
            auto* w = static_cast<sales::TFormXS_InputSFZH*>(d);
            mode = w->mode();
            if (!c.confirmed) {
                QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
                return;
            }
            w->Edit_XM->setText(QStringLiteral("王五"));
            w->Edit_SFZH->setText("110108198507090032");
            w->Edit_LXDH->setText("139");
            w->Edit_LXDZ->setText(QStringLiteral("海淀"));
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_O, Qt::AltModifier);
        });
        EXPECT_EQ(f->InputYP("Y6", 2), c.confirmed) << prompter.texts().join('|').toStdString();
        EXPECT_EQ(mode, c.mode);
        GoodsDocument& d = f->document();
        if (!c.confirmed) {
            EXPECT_TRUE(d.lines().value(0, "YPBM").toString().isEmpty());
            EXPECT_TRUE(d.headerValue("SFZH").toString().isEmpty());
            continue;
        }
        QStringList header;
        for (const char* column : {"DWMC", "SFZH", "LXDH", "LXDZ", "purpose", "temperature", "test_name"})
            header << d.headerValue(column).toString();
        EXPECT_EQ(header, c.header);
        EXPECT_EQ(d.lines().value(0, "YPBM").toString(), "Y6");
    }
    WindowRegistry::Unregister("TFormXS_InputSFZH");
}

// Two incompatible medicines warn once, whichever comes second; the insurance restriction is told
// only where the set has the insurance catalogue; neither refuses the entry.
TEST_P(TillEntryTest, WarningsThatDoNotRefuse)
{
    const struct {
        const char* first;
        const char* second;
        QString warning;
    } orders[] = {
        {"Y1", "Y3", "该药品与以下药品有配伍禁忌，请注意！\rY1 | 阿莫西林 | 慎用"},
        {"Y3", "Y1", "该药品与以下药品有配伍禁忌，请注意！\rY3 | 棉签 | 慎用"},
    };
    for (const auto& o : orders) {
        SCOPED_TRACE(o.first);
        auto f = till("W1");
        ASSERT_TRUE(f->InputYP(o.first, 1));
        EXPECT_TRUE(prompter.texts().isEmpty());
        f->setCurrentLine(f->document().AppendLine());
        ASSERT_TRUE(f->InputYP(o.second, 1));
        EXPECT_EQ(prompter.texts(), QStringList({o.warning}));
    }

    dm->Settings.InsuranceVendor = "中国医疗保障信息平台";
    dm->Settings.YB_UserType = "0";
    dm->Settings.YB_TradeType = "AB";
    auto f = till("W2");
    ASSERT_TRUE(f->InputYP("Y1", 1));
    EXPECT_TRUE(prompter.texts().isEmpty()) << "not in the insurance catalogue: nothing";
    sql("insert into YB_YPXX (ID, YbCode, BZ) values ('1', 'YB1', '限门诊')");
    auto g = till("W3");
    ASSERT_TRUE(g->InputYP("Y1", 1));
    EXPECT_EQ(prompter.texts(), QStringList({"当前药品的限制类型是:限门诊"}));
    dm->Settings.YB_TradeType = "A";
    auto h = till("W4");
    ASSERT_TRUE(h->InputYP("Y1", 1));
    EXPECT_TRUE(prompter.texts().isEmpty()) << "another trade type: nothing";
}

INSTANTIATE_BOTH_KINDS(TillEntryTest);
