#include "XS_XSD_POSForm.h"

#include "DataModuleTest.h"
#include "FakeWebPeer.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using till::TTillSaleFrame;

// The till's scan box over store S1: Y1 kept by batch in B1 (2, earlier) and B2 (5), barcode 6901,
// approval number HABCDE; Y7 under trace codes (gtin 8123456) in B70 (earlier) and B7, with an
// extra barcode; Y9 under trace codes sold by the piece, in B9 under two receipt batches.
class TillScanTest : public testkit::DataModuleTest {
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
        dm->OtherRights = "'POS_SEE_KCSL','HY_SG','CanUsePFJ','CanLowPrice','POS_DeleteYP','POS_ChangeYYY','SJTZ','YPTZ','JETJ'";
        dm->Settings.DEFAULT_KH = "K1";
        dm->Settings.RKPH_Auto = true;
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', ''), "
            "('S2', '二店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('K1', '甲客户', 4, 'T', '', '')");
        sql("insert into BM_YP (BM, MC, JP, TM, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, YPLX, JYFL, gtin, TSFL, DZ_FLAG, "
            "JF_FLAG, ZP_FLAG, LB, PZWH, JG_FLAG, CL_FLAG) values "
            "('Y1', '阿莫西林', 'AMXL', '6901', 'T', 15, 10, 0, 10, 'A', '', '', '', '', 'T', 'T', 'F', '01', 'HABCDE', 'T', 'F'), "
            "('Y7', '连花清瘟', 'LHQW', '6907', 'T', 12, 8, 0, 0, 'A', '', '', '8123456', '', 'T', 'T', 'F', '01', 'ZZ', 'T', 'F'), "
            "('Y9', '板蓝根', 'BLG', '6909', 'T', 6, 4, 0, 0, 'A', '', '', '8765432', '', 'T', 'T', 'F', '01', 'ZY', 'T', 'T')");
        sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, YXQZ) values "
            "('S1', 'S101', '一号库', 'Y1', 'B1', 'R1', 2, 2, 0, '2027-01-01'), "
            "('S1', 'S101', '一号库', 'Y1', 'B2', 'R2', 5, 5, 0, '2027-06-01'), "
            "('S1', 'S101', '一号库', 'Y7', 'B70', 'R70', 5, 5, 0, '2026-01-01'), "
            "('S1', 'S101', '一号库', 'Y7', 'B7', 'R7', 5, 5, 0, '2027-01-01'), "
            "('S1', 'S101', '一号库', 'Y9', 'B9', 'R90', 5, 5, 0, '2026-01-01'), "
            "('S1', 'S101', '一号库', 'Y9', 'B9', 'RKDR9', 5, 5, 0, '2027-01-01')");
        sql("insert into YP_YPDM (YPBM, YPTM) values ('Y7', '6901234567892')");
        // …01's latest approved record in S1 went out; …02's is an intake (a later unapproved
        // issue and one of another store count for nothing); …03 of the piece-sold medicine went
        // out; …04 came in without a receipt batch (the intake's own then); …05 is recorded only
        // in S2.
        sql("insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, BMBM, YPBM, SCPH, RKPH, ZT, SH, SJ) values "
            "('RKD', 'R1', 'u1', '81234567890000000001', 1, 'S1', 'Y7', 'B7', 'R7', 1, 'T', '2024-01-01 08:00:00'), "
            "('XSD', 'X1', 'u2', '81234567890000000001', 1, 'S1', 'Y7', 'B7', 'R7', 2, 'T', '2024-02-01 08:00:00'), "
            "('RKD', 'R2', 'u4', '81234567890000000002', 1, 'S1', 'Y7', 'B7', 'R7', 1, 'T', '2024-03-01 08:00:00'), "
            "('XSD', 'X3', 'u5', '81234567890000000002', 1, 'S1', 'Y7', 'B7', 'R7', 2, 'F', '2024-04-01 08:00:00'), "
            "('XSD', 'X4', 'u6', '81234567890000000002', 1, 'S2', 'Y7', 'B7', 'R7', 2, 'T', '2024-05-01 08:00:00'), "
            "('XSD', 'X5', 'u7', '87654320000000000003', 1, 'S1', 'Y9', 'B9', 'R90', 2, 'T', '2024-01-01 08:00:00'), "
            "('RKD', 'R8', 'u8', '87654320000000000003', 1, 'S1', 'Y9', 'B9', 'R90', 1, 'T', '2023-12-01 08:00:00'), "
            "('RKD', 'R9', 'u9', '87654320000000000004', 1, 'S1', 'Y9', 'B9', '', 1, 'T', '2023-12-01 08:00:00'), "
            "('RKD', 'R5', 'u10', '81234567890000000005', 1, 'S2', 'Y7', 'B7', 'R7', 1, 'T', '2024-01-01 08:00:00')");
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }

    // A new sale on S1 with a line of Y1 (batch B1).
    std::unique_ptr<TTillSaleFrame> till(const QString& id)
    {
        auto f = std::make_unique<TTillSaleFrame>(nullptr, *dm);
        f->Edit_ID->setText(id);
        f->Edit_IDExit();
        f->cbBM->setCurrentIndex(f->cbBM->findData("S1"));
        f->DepartmentChosen();
        EXPECT_TRUE(f->InputYP("Y1", 1));
        prompter.clear();
        return f;
    }
    // Text into the box and Enter, as a scanner ends it; the box is empty afterwards.
    static void scan(TTillSaleFrame& f, const QString& text)
    {
        f.Edit_Codebar->setText(text);
        QTest::keyClick(f.Edit_Codebar, Qt::Key_Return);
        EXPECT_TRUE(f.Edit_Codebar->text().isEmpty());
    }
    // The lines as "YPBM SCPH/RKPH XS DJ".
    static QStringList lines(TTillSaleFrame& f)
    {
        const RowSet& l = f.document().lines();
        QStringList out;
        for (int r = 0; r < l.count(); ++r)
            out << l.value(r, "YPBM").toString() + " " + l.value(r, "SCPH").toString() + "/" +
                       l.value(r, "RKPH").toString() + " " + QString::number(l.value(r, "XS").toDouble()) + " " +
                       QString::number(l.value(r, "DJ").toDouble());
        return out;
    }
};

}  // namespace

// What each scanned text does at the till, in the box's order: "+n" the current line's quantity
// as typed into XS, a decimal its price while the price column may be written (else read on as a
// barcode), a trace code by the department's latest approved record, a package text by its
// approval number, a barcode by the extra barcodes, else a search.
TEST_P(TillScanTest, EachTextAsTheBoxReadsIt)
{
    struct Case {
        const char* name;
        QStringList texts;  // scanned one after the other
        QStringList lines;
        QStringList messages;
        int codes = 0;  // trace-code rows afterwards
        bool priceLocked = false;
    };
    const QString y1 = "Y1 B1/R1 1 15";
    const QString first15 = QStringLiteral("ABCD，EFGH，IJKL，");
    const Case cases[] = {
        {"a quantity", {"+2"}, {"Y1 B1/R1 2 15"}, {}},
        {"a quantity on a locked price column", {"+2"}, {"Y1 B1/R1 2 15"}, {}, 0, true},
        {"a plus sign alone", {"+"}, {y1}, {"无符合条件的药品(+)！"}},
        {"a plus sign and letters", {"+ab"}, {y1}, {"无符合条件的药品(+ab)！"}},
        {"a price", {"12.50"}, {"Y1 B1/R1 1 12.5"}, {}},
        {"a price on a locked column reads on", {"12.50"}, {y1}, {"无符合条件的药品(12.50)！"}, 0, true},
        {"a number without a point is a barcode", {"12"}, {y1}, {"无符合条件的药品(12)！"}},
        {"a code this store took in", {"81234567890000000002"}, {"Y7 B7/R7 1 12", y1}, {}, 1},
        {"a code recorded only in another store", {"81234567890000000005"}, {"Y7 B70/R70 1 12", y1}, {}, 1},
        {"a code gone out", {"81234567890000000001"}, {y1}, {"该追溯码已出库！"}},
        {"a piece-sold code gone out", {"87654320000000000003"}, {"Y9 B9/R90 1 6", y1}, {}, 1},
        {"a piece-sold code again",
         {"87654320000000000003", "87654320000000000003"},
         {"Y9 B9/R90 1 6", "Y9 B9/R90 1 6", y1},
         {},
         2},
        {"the intake's own receipt batch", {"87654320000000000004"}, {"Y9 B9/RKDR9 1 6", y1}, {}, 1},
        {"an unrecorded code again",
         {"81234567899999999999", "81234567899999999999"},
         {"Y7 B70/R70 1 12", y1},
         {"该追溯码重复(已扫过)！"},
         1},
        {"an unrecorded code again in another case",
         {"8123456789999999999A", "8123456789999999999a"},
         {"Y7 B70/R70 1 12", y1},
         {"该追溯码重复(已扫过)！"},
         1},
        {"a recorded code again",
         {"81234567890000000002", "81234567890000000002"},
         {"Y7 B7/R7 1 12", y1},
         {"该追溯码重复(已扫过)！"},
         1},
        {"a trace code with a dash", {"8123456-999999999999"}, {"Y7 B70/R70 1 12", y1}, {}, 1},
        {"a package text of a known approval number", {"AB-CD-HABCDE-EFGH"}, {"Y1 B1/R1 1 15", y1}, {}},
        {"a package text of an unknown one", {first15 + "M"}, {y1}, {"无符合条件的药品(" + first15 + ")！"}},
        {"a package text of three parts", {"ABCDEFG-HABCDE-X"}, {y1}, {"无符合条件的药品(ABCDEFG-HABCDE-)！"}},
        {"an extra barcode", {"6901234567892"}, {"Y7 B70/R70 1 12", y1}, {}},
        {"the medicine's own barcode", {"6901"}, {"Y1 B1/R1 1 15", y1}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = till("S" + QString::number(&c - cases));
        if (c.priceLocked) {
            // As without the price right.
            DataGrid& g = f->grid();
            g.columns()[g.columnOf("DJ")].readOnly = true;
            g.applyColumns();
        }
        for (const QString& t : c.texts)
            scan(*f, t);
        EXPECT_EQ(lines(*f), c.lines);
        EXPECT_EQ(prompter.texts(), c.messages);
        EXPECT_EQ(f->document().side(2).count(), c.codes);
    }
}

// A scanned code is booked going out on its line; a stock record's code carries its batch.
TEST_P(TillScanTest, ScannedCodesAreBookedOnTheirLines)
{
    auto f = till("B1");
    scan(*f, "81234567890000000002");
    scan(*f, "81234567899999999999");
    RowSet& codes = f->document().side(2);
    ASSERT_EQ(codes.count(), 2);
    const RowSet& l = f->document().lines();
    QStringList booked;
    for (int r = 0; r < codes.count(); ++r) {
        int line = -1;
        for (int i = 0; i < l.count(); ++i)
            if (l.value(i, "UID").toString() == codes.value(r, "UID").toString())
                line = i;
        ASSERT_GE(line, 0);
        booked << codes.value(r, "CODE").toString() + " " + l.value(line, "SCPH").toString() + " " +
                      codes.value(r, "ZT").toString() + " " + codes.value(r, "BMBM").toString();
    }
    EXPECT_EQ(booked, (QStringList{"81234567890000000002 B7 2 S1", "81234567899999999999 B70 2 S1"}));
}

// The platform is asked for the batch of a code without a record here only under Msfx_Auto (a
// code recorded in another store too); a recorded code asks nothing; no answer enters the
// medicine without a batch restriction.
TEST_P(TillScanTest, ThePlatformsBatchOfAnUnrecordedCode)
{
    testkit::FakeWebPeer peer;
    useFakeCloud(peer);
    peer.answerJson("/api/DrugTrace/GetDrugInfo",
                    R"({"code":200,"data":{"batch_no":"B7","produce_date":"2024-01-01","expiry_date":"2027-01-01"}})");
    dm->Settings.Msfx_Auto = false;
    auto off = till("M1");
    scan(*off, "81234567899999999991");
    EXPECT_EQ(lines(*off).value(0), "Y7 B70/R70 1 12") << "the earliest batch";
    EXPECT_TRUE(peer.requests().isEmpty());

    dm->Settings.Msfx_Auto = true;
    auto on = till("M2");
    scan(*on, "81234567899999999993");
    ASSERT_EQ(peer.requests().size(), 1);
    EXPECT_TRUE(peer.last().query.contains("code=81234567899999999993"));
    EXPECT_EQ(lines(*on).value(0), "Y7 B7/R7 1 12");
    scan(*on, "81234567890000000005");
    EXPECT_EQ(peer.requests().size(), 2) << "recorded elsewhere only: asked too";
    scan(*on, "81234567890000000002");
    EXPECT_EQ(peer.requests().size(), 2) << "a record here asks nothing";

    peer.answerJson("/api/DrugTrace/GetDrugInfo", R"({"code":404,"message":"无此码"})");
    auto none = till("M3");
    scan(*none, "81234567899999999994");
    EXPECT_EQ(lines(*none).value(0), "Y7 B70/R70 1 12");
}

// Enter on an empty box moves on: to the salesperson with [POS] BX, else to the post button; a
// box without a sale does nothing.
TEST_P(TillScanTest, AnEmptyBoxMovesTheFocusOn)
{
    for (const bool required : {false, true}) {
        SCOPED_TRACE(required ? "salesperson required" : "not required");
        TFormXS_XSD_POS w(nullptr, *dm);
        TTillSaleFrame& f = w.sale();
        f.state().options.salespersonRequired = required;
        w.show();
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        ASSERT_TRUE(f.document().isOpen());
        f.Edit_Codebar->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), f.Edit_Codebar);
        QTest::keyClick(f.Edit_Codebar, Qt::Key_Return);
        QWidget* expected = required ? static_cast<QWidget*>(f.cbYG) : f.btLD;
        QTest::qWait(20);
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
        EXPECT_EQ(f.document().lines().count(), 1);
    }
}

INSTANTIATE_BOTH_KINDS(TillScanTest);
