#include "XS_BHDForm.h"
#include "XS_THDForm.h"
#include "XS_XSDForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "FakeWebPeer.h"
#include "SellerLogin.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

using namespace sales;

// The scanner box of the note, the return and the request over a store S1: Y1 kept by batch in
// B1 (2, earlier) and B2 (5) with an approval number, Y7 under trace codes (gtin 8123456) in B70
// (earlier) and B7, with an extra barcode; Y9 under trace codes sold by split packages, in B9
// under two receipt batches. Two settlement methods, 01 and 02.
class SalesScanBoxTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsSeller(*dm);
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', ''), "
            "('S2', '二店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        sql("insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, YPLX, JYFL, gtin, TSFL, DZ_FLAG, JF_FLAG, "
            "ZP_FLAG, LB, PZWH, JG_FLAG, CL_FLAG) values "
            "('Y1', '阿莫西林', 'AMXL', 'T', 15, 10, 0, 10, 'A', '', '', '', '', 'T', 'T', 'F', '01', 'HABCDE', 'T', 'F'), "
            "('Y7', '连花清瘟', 'LHQW', 'T', 12, 8, 0, 0, 'A', '', '', '8123456', '', 'T', 'T', 'F', '01', 'ZZ', 'T', 'F'), "
            "('Y9', '板蓝根', 'BLG', 'T', 6, 4, 0, 0, 'A', '', '', '8765432', '', 'T', 'T', 'F', '01', 'ZY', 'T', 'T')");
        sql("insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, YXQZ) values "
            "('S1', 'S101', 'Y1', 'B1', 'R1', 2, 2, 0, '2027-01-01'), ('S1', 'S101', 'Y1', 'B2', 'R2', 5, 5, 0, '2027-06-01'), "
            "('S1', 'S101', 'Y7', 'B70', 'R70', 5, 5, 0, '2026-01-01'), ('S1', 'S101', 'Y7', 'B7', 'R7', 5, 5, 0, '2027-01-01'), "
            "('S1', 'S101', 'Y9', 'B9', 'R90', 5, 5, 0, '2026-01-01'), ('S1', 'S101', 'Y9', 'B9', 'RKDR9', 5, 5, 0, '2027-01-01')");
        sql("insert into YP_YPDM (YPBM, YPTM) values ('Y7', '6901234567892'), ('Y7', '69012345678901234567')");
        sql("insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T'), ('02', '银行卡', 0, 'T')");
        // The bookings of the codes: …01's latest approved one in S1 is an issue out; …02's is an
        // intake (a later unapproved issue and one of another store count for nothing); …03 of
        // the split medicine went out; …04 came in without a receipt batch (the intake's own then).
        sql("insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, BMBM, YPBM, SCPH, RKPH, ZT, SH, SJ) values "
            "('RKD', 'R1', 'u1', '81234567890000000001', 1, 'S1', 'Y7', 'B7', 'R7', 1, 'T', '2024-01-01 08:00:00'), "
            "('XSD', 'X1', 'u2', '81234567890000000001', 1, 'S1', 'Y7', 'B7', 'R7', 2, 'T', '2024-02-01 08:00:00'), "
            "('XSD', 'X2', 'u3', '81234567890000000002', 1, 'S1', 'Y7', 'B70', 'R70', 2, 'T', '2024-01-01 08:00:00'), "
            "('RKD', 'R2', 'u4', '81234567890000000002', 1, 'S1', 'Y7', 'B7', 'R7', 1, 'T', '2024-03-01 08:00:00'), "
            "('XSD', 'X3', 'u5', '81234567890000000002', 1, 'S1', 'Y7', 'B7', 'R7', 2, 'F', '2024-04-01 08:00:00'), "
            "('XSD', 'X4', 'u6', '81234567890000000002', 1, 'S2', 'Y7', 'B7', 'R7', 2, 'T', '2024-05-01 08:00:00'), "
            "('XSD', 'X5', 'u7', '87654320000000000003', 1, 'S1', 'Y9', 'B9', 'R90', 2, 'T', '2024-01-01 08:00:00'), "
            "('RKD', 'R8', 'u8', '87654320000000000003', 1, 'S1', 'Y9', 'B9', 'R90', 1, 'T', '2023-12-01 08:00:00'), "
            "('RKD', 'R9', 'u9', '87654320000000000004', 1, 'S1', 'Y9', 'B9', '', 1, 'T', '2023-12-01 08:00:00')");
        dm->Settings.RKPH_Auto = true;
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }

    // A new document of the kind on S1 with a line of Y1 (the request's without a line).
    std::unique_ptr<TSalesDocumentForm> window(const QString& kind, const QString& id)
    {
        std::unique_ptr<TSalesDocumentForm> w;
        if (kind == "BHD")
            w = std::make_unique<TReplenishmentForm>(nullptr, *dm, QString());
        else if (kind == "XTD")
            w = std::make_unique<TFormXS_THD>(nullptr, *dm, false);
        else
            w = std::make_unique<TFormXS_XSD>(nullptr, *dm, false);
        w->Edit_ID->setText(id);
        w->Edit_IDExit();
        w->cbBM->setCurrentIndex(w->cbBM->findData("S1"));
        w->DepartmentChosen();
        EXPECT_TRUE(w->InputYP("Y1", 1));
        prompter.clear();
        return w;
    }
    // Text into the box and the Enter key, as a scanner ends it; the box is empty afterwards.
    static void scan(TSalesDocumentForm& w, const QString& text)
    {
        ASSERT_TRUE(w.Edit_Codebar);
        w.Edit_Codebar->setText(text);
        w.Edit_Codebar->setFocus();
        QTest::keyClick(w.Edit_Codebar, Qt::Key_Return);
        EXPECT_TRUE(w.Edit_Codebar->text().isEmpty());
    }
    // The lines as "YPBM SCPH/RKPH XS/SL DJ" (the request: "YPBM SL DJ").
    static QStringList lines(TSalesDocumentForm& w)
    {
        const RowSet& l = w.document().lines();
        const bool batches = l.columnIndex("SCPH") >= 0;
        QStringList out;
        for (int r = 0; r < l.count(); ++r) {
            QString s = l.value(r, "YPBM").toString() + " ";
            if (batches)
                s += l.value(r, "SCPH").toString() + "/" + l.value(r, "RKPH").toString() + " " +
                     QString::number(l.value(r, "XS").toDouble()) + "/";
            s += QString::number(l.value(r, "SL").toDouble()) + " " + QString::number(l.value(r, "DJ").toDouble());
            out << s;
        }
        return out;
    }
};

}  // namespace

// What a scanned text does in each box: a quantity as if typed into the current line (the note
// spreads it over the batches for one dose), a price only where it may be written (the request
// asks no column), a settlement code on note and return, a trace code tested against the
// document and the store's bookings, a package text by its approval number, else a barcode.
TEST_P(SalesScanBoxTest, EachBoxReadsItsTextInItsOrder)
{
    struct Case {
        const char* name;
        const char* kind;
        QStringList texts;  // scanned one after the other
        QStringList lines;
        QStringList messages;
        int codes = 0;            // trace-code rows afterwards
        const char* method = "";  // the header's settlement method afterwards
        double doses = 1;
        bool priceLocked = false;
    };
    const QString first15 = QStringLiteral("ABCD，EFGH，IJKL，");
    const Case cases[] = {
        {"+3 over the batches", "XSD", {"+3"}, {"Y1 B1/R1 2/2 15", "Y1 B2/R2 1/1 15"}, {}},
        {"+3 for two doses", "XSD", {"+3"}, {"Y1 B1/R1 3/6 15"}, {}, 0, "", 2},
        {"a price", "XSD", {"12.50"}, {"Y1 B1/R1 1/1 12.5"}, {}},
        {"a price on a locked column reads on", "XSD", {"12.50"}, {"Y1 B1/R1 1/1 15"}, {"无符合条件的药品(12.50)！"}, 0, "", 1, true},
        {"a settlement code", "XSD", {"02"}, {"Y1 B1/R1 1/1 15"}, {}, 0, "02"},
        {"no settlement code", "XSD", {"1"}, {"Y1 B1/R1 1/1 15"}, {"无符合条件的药品(1)！"}},
        {"a trace code nobody booked, twice",
         "XSD",
         {"81234567899999999999", "81234567899999999999"},
         {"Y1 B1/R1 1/1 15", "Y7 B70/R70 1/1 12"},
         {"该追溯码重复(已扫过)！"},
         1},
        {"a trace code again in another case",
         "XSD",
         {"8123456789999999999A", "8123456789999999999a"},
         {"Y1 B1/R1 1/1 15", "Y7 B70/R70 1/1 12"},
         {"该追溯码重复(已扫过)！"},
         1},
        {"issued out", "XSD", {"81234567890000000001"}, {"Y1 B1/R1 1/1 15"}, {"该追溯码已出库！"}},
        {"taken in last", "XSD", {"81234567890000000002"}, {"Y1 B1/R1 1/1 15", "Y7 B7/R7 1/1 12"}, {}, 1},
        {"issued out from split packages", "XSD", {"87654320000000000003"}, {"Y1 B1/R1 1/1 15", "Y9 B9/R90 1/1 6"}, {}, 1},
        {"the intake's receipt batch", "XSD", {"87654320000000000004"}, {"Y1 B1/R1 1/1 15", "Y9 B9/RKDR9 1/1 6"}, {}, 1},
        {"a package text of a known approval number", "XSD", {"AB-CD-HABCDE-EFGH"}, {"Y1 B1/R1 1/1 15", "Y1 B1/R1 1/1 15"}, {}},
        {"a package text of none", "XSD", {first15 + "M"}, {"Y1 B1/R1 1/1 15"}, {"无符合条件的药品(" + first15 + ")！"}},
        {"an extra barcode", "XSD", {"6901234567892"}, {"Y1 B1/R1 1/1 15", "Y7 B70/R70 1/1 12"}, {}},
        {"the return's quantity", "XTD", {"+3"}, {"Y1 / 3/3 15"}, {}},
        {"the return's locked price", "XTD", {"12.50"}, {"Y1 / 1/1 15"}, {"无符合条件的药品(12.50)！"}, 0, "", 1, true},
        {"the return's settlement code", "XTD", {"01"}, {"Y1 / 1/1 15"}, {}, 0, "01"},
        {"the return's trace code, twice",
         "XTD",
         {"81234567890000000001", "81234567890000000001"},
         {"Y1 / 1/1 15", "Y7 / 1/1 12"},
         {"该追溯码重复(已扫过)！"},
         1},
        {"the return reads no package text", "XTD", {"AB-CD-HABCDE-EFGH"}, {"Y1 / 1/1 15"}, {"无符合条件的药品(AB-CD-HABCDE-EFGH)！"}},
        {"the request's quantity", "BHD", {"+3"}, {"Y1 3 15"}, {}},
        {"the request's price, column or not", "BHD", {"12.50"}, {"Y1 1 12.5"}, {}, 0, "", 1, true},
        {"the request reads no settlement code", "BHD", {"01"}, {"Y1 1 15"}, {"无符合条件的药品！"}},
        {"the request's trace code is a barcode", "BHD", {"69012345678901234567"}, {"Y1 1 15", "Y7 1 12"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = window(c.kind, "S" + QString::number(&c - cases));
        if (c.doses != 1) {
            w->Doses = c.doses;
            w->document().setHeaderValue("FS", c.doses);
        }
        if (c.priceLocked) {
            // As without the price right.
            DataGrid& g = w->grid();
            g.columns()[g.columnOf("DJ")].readOnly = true;
            g.applyColumns();
        }
        for (const QString& t : c.texts)
            scan(*w, t);
        EXPECT_EQ(lines(*w), c.lines);
        EXPECT_EQ(prompter.texts(), c.messages);
        if (c.kind != QLatin1String("BHD")) {
            EXPECT_EQ(w->document().side(w->document().sideCount() - 1).count(), c.codes);
        }
        if (*c.method) {
            EXPECT_EQ(w->document().headerValue("JSFSBM").toString().trimmed(), c.method);
        }
    }
}

// The note's scanned code leaves with the booking's batch and its state; the return's code comes
// back in.
TEST_P(SalesScanBoxTest, ScannedCodesAreBookedOnTheirLines)
{
    auto w = window("XSD", "B1");
    scan(*w, "87654320000000000003");
    scan(*w, "81234567890000000002");
    RowSet& codes = w->document().side(w->document().sideCount() - 1);
    ASSERT_EQ(codes.count(), 2);
    const RowSet& l = w->document().lines();
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(codes.value(r, "ZT").toInt(), 2);
        EXPECT_EQ(codes.value(r, "UID").toString(), l.value(r + 1, "UID").toString());
        EXPECT_FALSE(l.value(r + 1, "UID").toString().isEmpty());
    }
    EXPECT_EQ(codes.value(0, "CODE").toString(), "87654320000000000003");
    EXPECT_EQ(codes.value(1, "CODE").toString(), "81234567890000000002");

    auto ret = window("XTD", "B2");
    scan(*ret, "81234567890000000002");
    ASSERT_EQ(ret->document().side(2).count(), 1);
    EXPECT_EQ(ret->document().side(2).value(0, "CODE").toString(), "81234567890000000002");
    EXPECT_EQ(ret->document().side(2).value(0, "ZT").toInt(), 1);
}

// The platform is asked for a note's unbooked code only under Msfx_Auto, and its batch narrows
// the line's; the return asks it whatever the setting and dates its line and code.
TEST_P(SalesScanBoxTest, ThePlatformsBatchOfAnUnbookedCode)
{
    testkit::FakeWebPeer peer;
    useFakeCloud(peer);
    peer.answerJson("/api/DrugTrace/GetDrugInfo",
                    R"({"code":200,"data":{"batch_no":"B7","produce_date":"2024-01-01","expiry_date":"2027-01-01"}})");
    dm->Settings.Msfx_Auto = false;
    auto off = window("XSD", "M1");
    scan(*off, "81234567899999999991");
    EXPECT_EQ(lines(*off).value(1), "Y7 B70/R70 1/1 12") << "the earliest batch";
    EXPECT_TRUE(peer.requests().isEmpty());
    auto offReturn = window("XTD", "M2");
    scan(*offReturn, "81234567899999999992");
    EXPECT_EQ(peer.requests().size(), 1);
    const RowSet& rl = offReturn->document().lines();
    EXPECT_EQ(rl.value(1, "SCPH").toString(), "B7");
    EXPECT_EQ(rl.value(1, "SCRQ").toDate(), QDate(2024, 1, 1));
    EXPECT_EQ(rl.value(1, "YXQZ").toDate(), QDate(2027, 1, 1));
    EXPECT_EQ(offReturn->document().side(2).value(0, "SCPH").toString(), "B7");

    dm->Settings.Msfx_Auto = true;
    auto on = window("XSD", "M3");
    scan(*on, "81234567899999999993");
    EXPECT_EQ(peer.requests().size(), 2);
    EXPECT_EQ(lines(*on).value(1), "Y7 B7/R7 1/1 12");
    // A booked code asks nothing.
    scan(*on, "81234567890000000002");
    EXPECT_EQ(peer.requests().size(), 2);

    // Without an answer the entry goes on without a batch.
    peer.answerJson("/api/DrugTrace/GetDrugInfo", R"({"code":404,"message":"无此码"})");
    auto none = window("XSD", "M4");
    scan(*none, "81234567899999999994");
    EXPECT_EQ(lines(*none).value(1), "Y7 B70/R70 1/1 12");
}

// The line's trace-code window (405, the quantity cell's button): the note's outgoing one over a
// batch, the return's incoming one; a line not under trace codes opens none, a line without
// medicine or (on the note, kept by batch) without batch is sent to that cell.
TEST_P(SalesScanBoxTest, TheLinesTraceCodeWindow)
{
    testkit::PickerScript outgoing("TFormInputJGBM2");
    testkit::PickerScript incoming("TFormInputJGBM1");
    QString passed;
    outgoing.act = [&passed](Pickers::Request& r) { passed = r.record->value("YPBM").toString(); };
    auto w = window("XSD", "D1");
    w->setCurrentLine(0);
    ASSERT_TRUE(w->RunCommand(405));
    ASSERT_EQ(outgoing.runs, 1);
    EXPECT_EQ(outgoing.args.value("DocKind").toString(), "XSD");
    EXPECT_EQ(outgoing.args.value("Split").toString(), "F");
    EXPECT_EQ(incoming.runs, 0);
    EXPECT_EQ(passed, "Y1");

    // The quantity cell's button does the same.
    Q_EMIT w->grid().ellipsisClicked(0, "XS");
    EXPECT_EQ(outgoing.runs, 2);

    RowSet& l = w->document().lines();
    l.setValue(0, "SCPH", QString());
    prompter.clear();
    w->RunCommand(405);
    EXPECT_EQ(prompter.texts(), QStringList({"请先输入[生产批号]！"}));
    EXPECT_EQ(l.columns()[w->grid().view()->currentIndex().column()].name.toUpper(), "SCPH");
    l.setValue(0, "YPBM", QString());
    prompter.clear();
    w->RunCommand(405);
    EXPECT_EQ(prompter.texts(), QStringList({"请先填写[药品编码]！"}));
    l.setValue(0, "JG", "F");
    prompter.clear();
    w->RunCommand(405);
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(outgoing.runs, 2);

    auto ret = window("XTD", "D2");
    ret->document().lines().setValue(0, "SCPH", QString());
    ret->setCurrentLine(0);
    ret->RunCommand(405);
    ASSERT_EQ(incoming.runs, 1) << "the return asks no batch first";
    EXPECT_EQ(incoming.args.value("DocKind").toString(), "XTD");
    EXPECT_EQ(incoming.args.value("Business").toString(), "ReturnWareHouseIn");
    EXPECT_EQ(outgoing.runs, 2);
}

INSTANTIATE_BOTH_KINDS(SalesScanBoxTest);
