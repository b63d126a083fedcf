#include "XS_XSD_POSForm.h"
#include "XS_InputSFZHForm.h"

#include "AnsweringDialog.h"
#include "DataModuleTest.h"
#include "FakePickers.h"
#include "FakeWebPeer.h"
#include "Modal.h"
#include "db/Db.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using sales::PrescriptionBuyer;
using till::TTillSaleFrame;

using RegistrationDialog = testkit::AnsweringDialog;

// Prescriptions taken into a till sale on store S1 (one warehouse S101): P1 a batch-costed
// prescription medicine in two free batches B1 (2, March) and B2 (10, June) besides a reserved
// earlier one, P2 one without stock (tax rate 13), P3 one not costed by batch, E1 of the ephedrine
// class, O1 a non-prescription medicine, T1 one whose trace codes begin with 8123456. Doctor
// 李医生 and pharmacist 王药师 are staff with certificates.
class TillPrescriptionImportTest : public testkit::DataModuleTest {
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
        dm->OtherRights = "'POS_SEE_KCSL','CanLowPrice','POS_DeleteYP','SJTZ','YPTZ','JETJ'";
        dm->Settings.DEFAULT_KH = "K1";
        dm->Settings.PriceDecimals = 2;
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW, SFZH, GJBM) values "
            "('E0', '张三', 'T', 'S1', '销售岗', '', ''), "
            "('D1', '李医生', 'T', 'S1', '医师', '110101198001010011', 'YS001'), "
            "('D2', '王药师', 'T', 'S1', '处方审核岗', '110101198202020022', 'YX002')");
        sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('K1', '甲客户', 4, 'T', '', ''), "
            "('K2', '乙客户', 4, 'T', '', '')");
        sql("insert into BM_YP (BM, MC, JP, TM, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, YPLX, TSFL, XGSL, JLDW, gtin, "
            "DZ_FLAG, JF_FLAG, ZP_FLAG, CCTJ, LB) values "
            "('P1', '头孢克肟', 'TBKW', '6901', 'T', 30, 20, 0, 0, 'A', '处方药', '', 0, '盒', '', 'T', 'T', 'F', '常温', '01'), "
            "('P2', '阿奇霉素', 'AQMS', '6902', 'T', 20, 12, 13, 0, 'A', '处方药', '', 0, '盒', '', 'T', 'T', 'F', '常温', '01'), "
            "('P3', '甘草片', 'GCP', '6903', 'T', 5, 2, 0, 0, 'N', '处方药', '', 0, '瓶', '', 'T', 'T', 'F', '常温', '01'), "
            "('E1', '新康泰克', 'XKTK', '6904', 'T', 20, 12, 0, 0, 'A', '甲类非处方药', '含麻黄碱类复方制剂', 2, '盒', '', "
            "'T', 'T', 'F', '常温', '01'), "
            "('O1', '维C银翘片', 'WCYQ', '6905', 'T', 10, 5, 0, 0, 'A', '乙类非处方药', '', 0, '盒', '', 'T', 'T', 'F', '常温', '01'), "
            "('T1', '连花清瘟', 'LHQW', '6906', 'T', 20, 10, 0, 0, 'A', '处方药', '', 0, '盒', '8123456', 'T', 'T', 'F', "
            "'常温', '01')");
        sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, CBJJ, YXQZ) values "
            "('S1', 'S101', '一号库', 'P1', 'B0', 'R0', 4, 4, 1, 17, '2027-01-01 00:00:00'), "
            "('S1', 'S101', '一号库', 'P1', 'B1', 'R1', 2, 2, 0, 18, '2027-03-01 00:00:00'), "
            "('S1', 'S101', '一号库', 'P1', 'B2', 'R2', 10, 10, 0, 19, '2027-06-01 00:00:00'), "
            "('S1', 'S101', '一号库', 'P3', '', '', 2, 2, 0, 2.5, null), "
            "('S1', 'S101', '一号库', 'E1', 'C1', 'RE', 10, 10, 0, 12, '2027-05-01 00:00:00'), "
            "('S1', 'S101', '一号库', 'O1', 'O-1', 'RO', 10, 10, 0, 5, '2027-05-01 00:00:00'), "
            "('S1', 'S101', '一号库', 'T1', 'TB1', 'RT1', 5, 5, 0, 9, '2027-05-01 00:00:00'), "
            "('S1', 'S101', '一号库', 'T1', 'TB2', 'RKDR9', 5, 5, 0, 9.5, '2027-06-01 00:00:00')");
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {})
    {
        db::exec(conn(), statement, params);
    }
    // A prescription with the ratio and its lines (medicine, total quantity, trace codes).
    void prescription(const QString& id, double ratio, const QList<std::tuple<QString, double, QString>>& lines)
    {
        sql("insert into CFD_ZB (ID, RQ, BL, XM, SFZT, SH) values (:id, :rq, :bl, '病人甲', '4', 'T')",
            {{"id", id}, {"rq", QDateTime::currentDateTime()}, {"bl", ratio}});
        int nb = 0;
        for (const auto& [medicine, quantity, codes] : lines) {
            ++nb;
            sql("insert into CFD_MX (ID, XH, NB, YPBM, YPMC, JLDW, ZL, trace_codes, hosp_appr_flag) "
                "select :id, :nb, :nb, BM, MC, JLDW, :zl, :codes, '1' from BM_YP where BM=:bm",
                {{"id", id}, {"nb", nb}, {"zl", quantity}, {"codes", codes}, {"bm", medicine}});
        }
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
    // Loads the prescription as the button does once the picker chose it.
    static bool load(TTillSaleFrame& f, const QString& id, double ratio, const PrescriptionBuyer& buyer = {})
    {
        f.PrescriptionId = id;
        f.PrescriptionBL = ratio;
        return f.LoadCFD(buyer);
    }
    // "YPBM XS/SL SCPH CKBM CBJJ DJ JE" of every line.
    static QStringList lines(TTillSaleFrame& f)
    {
        QStringList out;
        const RowSet& l = f.document().lines();
        auto n = [&](int r, const char* c) { return QString::number(l.value(r, c).toDouble()); };
        for (int r = 0; r < l.count(); ++r)
            out << l.value(r, "YPBM").toString().trimmed() + " " + n(r, "XS") + "/" + n(r, "SL") + " " +
                       l.value(r, "SCPH").toString().trimmed() + " " + l.value(r, "CKBM").toString().trimmed() + " " +
                       n(r, "CBJJ") + " " + n(r, "DJ") + " " + n(r, "JE");
        return out;
    }
    static QString header(TTillSaleFrame& f, const char* column)
    {
        return f.document().headerValue(column).toString().trimmed();
    }
};

}  // namespace

// Each prescription line over the free batches, earliest expiry first: one dose takes a batch
// that holds no more than the rest and goes on; several doses, a medicine not costed by batch or
// a batch with more take the whole quantity on one line; what no batch covers goes on one line
// without a batch, in the department's warehouse at the purchase price.
TEST_P(TillPrescriptionImportTest, LinesOverTheFreeBatches)
{
    const struct {
        const char* name;
        const char* medicine;
        double quantity;
        double doses;
        QStringList expected;
    } cases[] = {
        {"5 over 2 and 10", "P1", 5, 1, {"P1 2/2 B1 S101 18 30 60", "P1 3/3 B2 S101 19 30 90"}},
        {"two doses take the first batch", "P1", 5, 2, {"P1 5/10 B1 S101 18 30 300"}},
        {"both batches exactly", "P1", 12, 1, {"P1 2/2 B1 S101 18 30 60", "P1 10/10 B2 S101 19 30 300"}},
        {"more than the stock", "P1", 15, 1,
         {"P1 2/2 B1 S101 18 30 60", "P1 10/10 B2 S101 19 30 300", "P1 3/3  S101 20 30 90"}},
        {"no stock at all", "P2", 5, 1, {"P2 5/5  S101 12 20 100"}},
        {"not costed by batch, so without a cost", "P3", 5, 1, {"P3 5/5  S101 0 5 25"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("CF-S%1").arg(++n);
        prescription(id, 0, {{c.medicine, c.quantity, QString()}});
        auto f = till(QStringLiteral("S%1").arg(n));
        f->Doses = c.doses;
        f->document().setHeaderValue("FS", c.doses);
        ASSERT_TRUE(load(*f, id, 0));
        EXPECT_EQ(lines(*f), c.expected);
        EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
        double total = 0;
        for (int r = 0; r < f->document().lines().count(); ++r)
            total += f->document().lines().value(r, "JE").toDouble();
        EXPECT_DOUBLE_EQ(f->document().headerValue("ZJE").toDouble(), total) << "the totals follow";
        EXPECT_EQ(f->document().lines().value(0, "hosp_appr_flag").toString(), "1");
        EXPECT_EQ(f->document().lines().value(0, "YPLX").toString(), QStringLiteral("处方药"));
    }
}

// An imported line is priced as an entered one (the customer's last price first when ticked, a
// promotion without discount and points, the department's price, the whole-sale discount only
// where the medicine takes one) and keeps its own tax rate when the ratio runs over it.
TEST_P(TillPrescriptionImportTest, PricesOfImportedLines)
{
    sql("insert into YP_PRICE (BMBM, BMMC, YPBM, LSJ) values ('S1', '一店', 'P3', 8)");
    sql("insert into CXD_ZB (ID, RQ, BMBM, SH, SSSJ1, SSSJ2) values ('CX1', :rq, '%', 'T', :from, :to)",
        {{"rq", QDateTime(QDate::currentDate(), QTime(0, 0))},
         {"from", QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0))},
         {"to", QDateTime(QDate::currentDate().addDays(1), QTime(0, 0))}});
    sql("insert into CXD_MX (ID, XH, NB, YPBM, LSJ) values ('CX1', 1, 1, 'O1', 7)");
    sql("insert into XSD_ZB (ID, RQ, BMBM, DWBM, DWMC, SH, ZDR) values ('OLD', :rq, 'S1', 'K1', '甲客户', 'T', '张三')",
        {{"rq", QDateTime(QDate::currentDate().addDays(-3), QTime(0, 0))}});
    sql("insert into XSD_MX (ID, NB, XH, YPBM, YPMC, XS, SL, YJ, YJ_HS, ZK, DJ, DJ_HS, RT, JE) values "
        "('OLD', 1, 1, 'P1', '头孢克肟', 1, 1, 30, 30, 80, 24, 24, 0, 24)");
    dm->Settings.RT = 3;
    const struct {
        const char* name;
        const char* medicine;
        double saleDiscount;
        bool lastPrice;
        const char* expected;  // "DJ ZK DZ JF RT"
    } cases[] = {
        {"the customer's last price", "P1", 100, true, "24 80 T T 3"},
        {"the medicine's price, the set's tax rate", "P1", 100, false, "30 100 T T 3"},
        {"the whole-sale discount", "P1", 90, false, "30 90 T T 3"},
        // ZK was 100 when the price went in: 7 against the list price 10.
        {"a promotion", "O1", 90, false, "7 70 F F 3"},
        {"the department's price", "P3", 100, false, "8 100 T T 3"},
        {"its own tax rate", "P2", 100, false, "20 100 T T 13"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = QStringLiteral("CF-P%1").arg(++n);
        prescription(id, 0, {{c.medicine, 1, QString()}});
        auto f = till(QStringLiteral("P%1").arg(n));
        f->CheckBox_Price->setChecked(c.lastPrice);
        f->document().setHeaderValue("ZDZK", c.saleDiscount);
        ASSERT_TRUE(load(*f, id, 0));
        const RowSet& l = f->document().lines();
        ASSERT_EQ(l.count(), 1);
        auto v = [&](const char* column) { return QString::number(l.value(0, column).toDouble()); };
        EXPECT_EQ(v("DJ") + " " + v("ZK") + " " + l.value(0, "DZ").toString() + " " + l.value(0, "JF").toString() + " " +
                      v("RT"),
                  c.expected);
    }
}

// The header takes the buyer, the prescription and its prescribers' certificates (the default
// customer when the prescription names none); only non-prescription lines stay, with their trace
// codes, and the ratio raises them with the prescription's own lines.
TEST_P(TillPrescriptionImportTest, HeaderKeptLinesAndRatio)
{
    const struct {
        const char* customer;
        const char* expected;
    } customers[] = {{"", "K1"}, {"K2", "K2"}};
    int n = 0;
    for (const auto& c : customers) {
        SCOPED_TRACE(c.expected);
        const QString id = QStringLiteral("CF-H%1").arg(++n);
        prescription(id, 10, {{"P2", 1, QString()}});
        auto f = till(QStringLiteral("H%1").arg(n));
        RowSet& codes = f->document().side(2);
        ASSERT_TRUE(f->InputYP("O1", 1));
        f->setCurrentLine(f->document().AppendLine());
        ASSERT_TRUE(f->InputYP("81234560000000000007", 5));  // a prescription line with its code
        f->setCurrentLine(f->document().AppendLine());
        ASSERT_TRUE(f->InputYP("P1", 1));
        f->document().AppendLine();  // and an empty one
        ASSERT_EQ(codes.count(), 1);
        prompter.clear();

        ASSERT_TRUE(load(*f, id, 10,
                         {c.customer, "病人甲", "110101199001011234", "北京路1号", "13800000000", "李医生", "王药师",
                          "J01", "上呼吸道感染"}));
        EXPECT_EQ(lines(*f), QStringList({"O1 1/1 O-1 S101 5 11 11", "P2 1/1  S101 12 22 22"}));
        EXPECT_EQ(codes.count(), 0) << "the removed line's trace code goes with it";
        EXPECT_DOUBLE_EQ(f->document().headerValue("ZJE").toDouble(), 33);
        const QStringList written{header(*f, "DWBM"), header(*f, "DWMC"), header(*f, "LXDZ"), header(*f, "LXDH"),
                                  header(*f, "SFZH"), header(*f, "ID_CFD"), header(*f, "doctor_certtype"),
                                  header(*f, "doctor_certno"), header(*f, "doctor_certnumber"), header(*f, "doctor_name"),
                                  header(*f, "pharmacist_certtype"), header(*f, "pharmacist_certno"),
                                  header(*f, "pharmacist_certnumber"), header(*f, "pharmacist_name"),
                                  header(*f, "disease_code"), header(*f, "disease_name")};
        EXPECT_EQ(written, QStringList({c.expected, "病人甲", "北京路1号", "13800000000", "110101199001011234", id, "01",
                                        "110101198001010011", "YS001", "李医生", "01", "110101198202020022", "YX002",
                                        "王药师", "J01", "上呼吸道感染"}));
        EXPECT_EQ(f->Edit_DWBM->text(), c.expected) << "the header's boxes show it";
    }

    // Prescribers nobody on the staff is called: no certificates, the names all the same.
    prescription("CF-H9", 0, {{"P2", 1, QString()}});
    auto f = till("H9");
    ASSERT_TRUE(load(*f, "CF-H9", 0, {"", "病人乙", "", "", "", "外院医生", "", "", ""}));
    EXPECT_EQ(header(*f, "doctor_name"), QStringLiteral("外院医生"));
    EXPECT_TRUE(header(*f, "doctor_certno").isEmpty());
    EXPECT_TRUE(header(*f, "pharmacist_certnumber").isEmpty());
    EXPECT_EQ(lines(*f), QStringList({"P2 1/1  S101 12 20 20"}));
}

// A line that carries trace codes comes in through the entry, one line per code, its quantity
// unused: a code booked into the store on its batch and receipt batch, another with the trace
// platform's batch. The ratio raises these lines once, as every other.
TEST_P(TillPrescriptionImportTest, TraceCodeLinesThroughTheEntry)
{
    testkit::FakeWebPeer peer;
    useFakeCloud(peer);
    peer.answerJson("/api/DrugTrace/GetDrugInfo",
                    R"({"code":200,"data":{"batch_no":"TB1","produce_date":"2024-01-01","expiry_date":"2027-05-01"}})");
    dm->Settings.RKPH_Auto = true;
    sql("insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB, YPBM, SCPH, RKPH, ZT, SH, BMBM) values "
        "('RKD', 'R9', 'u1', '81234560000000000001', 1, 'T1', 'TB2', '', 1, 'T', 'S1'), "
        "('RKD', 'R8', 'u2', '81234560000000000002', 1, 'T1', 'TB2', '', 1, 'T', 'S2')");
    prescription("CF-T", 10, {{"T1", 7, "81234560000000000001, 81234560000000000002"}});
    auto f = till("T1");
    ASSERT_TRUE(load(*f, "CF-T", 10));
    QStringList got = lines(*f);
    got.sort();
    EXPECT_EQ(got, QStringList({"T1 1/1 TB1 S101 9 22 22", "T1 1/1 TB2 S101 9.5 22 22"}))
        << "the store's own booking by its receipt batch; another store's does not count";
    EXPECT_EQ(peer.requests().size(), 1) << "only the code the store has not booked is asked";
    const RowSet& codes = f->document().side(2);
    ASSERT_EQ(codes.count(), 2);
    QStringList booked;
    for (int r = 0; r < codes.count(); ++r) {
        booked << codes.value(r, "CODE").toString();
        bool onALine = false;
        for (int l = 0; l < f->document().lines().count(); ++l)
            onALine = onALine || f->document().lines().value(l, "UID") == codes.value(r, "UID");
        EXPECT_TRUE(onALine);
    }
    booked.sort();
    EXPECT_EQ(booked, QStringList({"81234560000000000001", "81234560000000000002"}));
    EXPECT_DOUBLE_EQ(f->PrescriptionBL, 10) << "the ratio is the prescription's again afterwards";
    EXPECT_EQ(f->CurrentTraceCode, "81234560000000000002");
}

// The ephedrine class: at most 2 a day per identity number over today's approved sales; an unknown
// buyer registers first. A refusal or a cancelled registration loads nothing, though a
// registration's name, number and phone stay in the header.
TEST_P(TillPrescriptionImportTest, EphedrineDailyLimit)
{
    QVariantMap registration;
    int answer = QDialog::Rejected;
    QStringList passed;
    WindowRegistry::Register("TFormXS_InputSFZH", [&](QWidget* owner, const QStringList& args) {
        passed = args;
        return new RegistrationDialog(owner, answer, registration);
    });
    const QString over = QStringLiteral(
        "[新康泰克]属于含麻黄碱类复方制剂,每日限购2盒，实际购买3盒。\r其中：本日购买1盒，本次购买2盒。\r本次最多允许购买1盒。");
    const QString none = QStringLiteral(
        "[新康泰克]属于含麻黄碱类复方制剂,每日限购2盒，实际购买3盒。\r其中：本日购买2盒，本次购买1盒。\r本日已不能再购买该药品。");
    const struct {
        const char* name;
        double quantity;
        double today, yesterday, unapproved;  // bought before by the buyer
        bool known;                           // the prescription names the buyer's number
        int registrationAnswer;
        QString refusal;  // empty: loaded
    } cases[] = {
        {"within the limit", 1, 1, 0, 0, true, 0, {}},
        {"over by one", 2, 1, 0, 0, true, 0, over},
        {"nothing left today", 1, 2, 0, 0, true, 0, none},
        {"yesterday and unapproved sales do not count", 2, 0, 2, 2, true, 0, {}},
        {"registration cancelled", 1, 0, 0, 0, false, QDialog::Rejected, {}},
        {"registered, over by one", 2, 1, 0, 0, false, QDialog::Accepted, over},
        {"registered, within", 2, 0, 0, 0, false, QDialog::Accepted, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ++n;
        const QString person = QStringLiteral("11010119900101%1").arg(n, 4, 10, QLatin1Char('0'));
        const auto sold = [&](const QString& id, double quantity, int daysAgo, const char* approved) {
            if (quantity == 0)
                return;
            sql("insert into XSD_ZB (ID, RQ, BMBM, DWBM, SFZH, SH) values (:id, :rq, 'S1', 'K1', :sfzh, :sh)",
                {{"id", id}, {"rq", QDateTime::currentDateTime().addDays(-daysAgo)}, {"sfzh", person}, {"sh", approved}});
            sql("insert into XSD_MX (ID, NB, XH, YPBM, TSFL, XS, SL) values (:id, 1, 1, 'E1', '含麻黄碱类复方制剂', :sl, :sl)",
                {{"id", id}, {"sl", quantity}});
        };
        sold(QStringLiteral("OLD%1A").arg(n), c.today, 0, "T");
        sold(QStringLiteral("OLD%1B").arg(n), c.yesterday, 1, "T");
        sold(QStringLiteral("OLD%1C").arg(n), c.unapproved, 0, "F");
        const QString id = QStringLiteral("CF-E%1").arg(n);
        prescription(id, 0, {{"E1", c.quantity, QString()}, {"P2", 1, QString()}});
        auto f = till(QStringLiteral("E%1").arg(n));
        ASSERT_TRUE(f->InputYP("P1", 1));
        prompter.clear();
        passed.clear();
        answer = c.registrationAnswer;
        registration = {{"DWMC", "王五"}, {"SFZH", person}, {"LXDH", "13900000000"}};
        const bool loaded = load(*f, id, 0, {"", "病人甲", c.known ? person : QString(), "", "", "", "", "", ""});
        EXPECT_EQ(passed.isEmpty(), c.known) << "the registration is asked only for an unknown buyer";
        if (!c.known) {
            ASSERT_EQ(passed.size(), 3);
            EXPECT_EQ(passed[0], "K1");
            EXPECT_EQ(passed[1], "1");
            EXPECT_EQ(passed[2], QStringLiteral("[新康泰克]属于含麻黄碱等特殊复方制剂，限购2盒。"));
        }
        const bool refused = !c.refusal.isEmpty() || (c.registrationAnswer == QDialog::Rejected && !c.known);
        EXPECT_EQ(loaded, !refused);
        EXPECT_EQ(prompter.texts(), c.refusal.isEmpty() ? QStringList() : QStringList({c.refusal}));
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
            EXPECT_TRUE(prompter.last().flags & mb::IconWarning);
        }
        if (refused) {
            EXPECT_EQ(lines(*f), QStringList({"P1 1/1 B1 S101 18 30 30"})) << "no line touched";
            EXPECT_TRUE(header(*f, "ID_CFD").isEmpty());
        } else {
            EXPECT_EQ(lines(*f), QStringList({QStringLiteral("E1 %1/%1 C1 S101 12 20 %2").arg(c.quantity).arg(20 * c.quantity),
                                              "P2 1/1  S101 12 20 20"}));
            EXPECT_EQ(header(*f, "ID_CFD"), id);
            EXPECT_EQ(header(*f, "SFZH"), person);
        }
        if (!c.known && c.registrationAnswer == QDialog::Accepted) {
            EXPECT_EQ(header(*f, "SFZH"), person);
            EXPECT_EQ(header(*f, "LXDH"), "13900000000");
            EXPECT_EQ(header(*f, "DWMC"), QStringLiteral("王五"));
        }
    }
    WindowRegistry::Unregister("TFormXS_InputSFZH");

    // Without the registration window an unknown buyer's prescription is not loaded, and the
    // cashier hears which window is missing.
    prescription("CF-E0", 0, {{"E1", 1, QString()}});
    auto f = till("E0");
    ASSERT_TRUE(f->InputYP("P1", 1));
    prompter.clear();
    EXPECT_FALSE(load(*f, "CF-E0", 0, {"", "病人甲", "", "", "", "", "", "", ""}));
    EXPECT_EQ(prompter.texts(), QStringList({QStringLiteral("[购药人实名登记]窗口尚未提供！")}));
    EXPECT_EQ(lines(*f), QStringList({"P1 1/1 B1 S101 18 30 30"}));
}

// The 处方 button: an approved sale opens its prescription in the edition's window; an open one
// needs its department, then takes whatever the picker ends with (nothing: the link and the
// e-prescription dropped, no line touched).
TEST_P(TillPrescriptionImportTest, TheButton)
{
    prescription("CF-B", 10, {{"P2", 2, QString()}});
    testkit::PickerScript choice("TFormXS_CF_Choice");
    choice.result = {{"ChosenID", "CF-B"},          {"ChosenBL", 10},           {"ChosenMemberCode", "K2"},
                     {"ChosenName", "病人甲"},      {"ChosenIdNumber", "1101"}, {"ChosenAddress", "北京路1号"},
                     {"ChosenPhone", "138"},        {"ChosenDoctor", "李医生"}, {"ChosenPharmacist", "王药师"},
                     {"ChosenDiseaseCode", "J01"}, {"ChosenDiagnosis", "感冒"}, {"HiRxNo", "RX-1"},
                     {"RxCheckBizSn", "RV-1"}};
    auto f = till("B1");
    ASSERT_TRUE(f->InputYP("O1", 1));
    f->tbCF->trigger();
    EXPECT_EQ(choice.runs, 1);
    EXPECT_EQ(choice.args.value("CustomerCode").toString(), "K1");
    EXPECT_EQ(lines(*f), QStringList({"O1 1/1 O-1 S101 5 11 11", "P2 2/2  S101 12 22 44"}));
    EXPECT_EQ(f->state().prescriptionNumber, "CF-B");
    EXPECT_DOUBLE_EQ(f->state().prescriptionRatio, 10);
    EXPECT_EQ(f->HiRxNo, "RX-1");
    EXPECT_EQ(f->RxCheckBizSn, "RV-1");
    EXPECT_EQ(header(*f, "DWBM"), "K2");
    EXPECT_EQ(header(*f, "disease_name"), QStringLiteral("感冒"));

    choice.ok = false;
    f->tbCF->trigger();
    EXPECT_EQ(choice.runs, 2);
    EXPECT_TRUE(f->PrescriptionId.isEmpty());
    EXPECT_DOUBLE_EQ(f->PrescriptionBL, 0);
    EXPECT_TRUE(f->HiRxNo.isEmpty());
    EXPECT_TRUE(f->RxCheckBizSn.isEmpty());
    EXPECT_EQ(lines(*f), QStringList({"O1 1/1 O-1 S101 5 11 11", "P2 2/2  S101 12 22 44"}));

    f->cbBM->setCurrentIndex(-1);
    f->document().setHeaderValue("BMBM", QString());
    prompter.clear();
    f->tbCF->trigger();
    EXPECT_EQ(choice.runs, 2) << "no picker without a department";
    EXPECT_EQ(prompter.texts(), QStringList({"请先填写[部门]！"}));

    // A new sale forgets the e-prescription of the one before.
    f->HiRxNo = "RX-2";
    auto g = till("B2");
    g->HiRxNo = "RX-2";
    g->Edit_ID->setText("B3");
    g->Edit_IDExit();
    EXPECT_TRUE(g->HiRxNo.isEmpty());

    sql("insert into XSD_ZB (ID, ZDR, RQ, BMBM, BMMC, DWBM, DWMC, SH, ID_CFD, LX) values "
        "('DONE', '张三', :rq, 'S1', '一店', 'K1', '甲客户', 'T', 'CF-B', '零售')",
        {{"rq", QDateTime::currentDateTime()}});
    const struct {
        const char* title;
        const char* window;
    } editions[] = {{"药店管理系统", "TFormXS_CF_Add"}, {"兽药店管理系统", "TFormXS_CF_Add_SY"}};
    for (const auto& e : editions) {
        SCOPED_TRACE(e.window);
        dm->ProductTitle = QString::fromUtf8(e.title);
        testkit::PickerScript shown(e.window);
        auto approved = std::make_unique<TTillSaleFrame>(nullptr, *dm);
        approved->Edit_ID->setText("DONE");
        approved->Edit_IDExit();
        ASSERT_TRUE(approved->document().approved()) << prompter.texts().join("|").toStdString();
        approved->tbCF->trigger();
        EXPECT_EQ(shown.runs, 1);
        EXPECT_EQ(shown.args.value("ID").toString(), "CF-B");
        EXPECT_EQ(shown.args.value("MemberCode").toString(), "");
        EXPECT_EQ(shown.args.value("Mode").toInt(), 0);
        EXPECT_EQ(choice.runs, 2) << "an approved sale picks nothing";
        EXPECT_EQ(approved->document().lines().count(), 0);
    }
}

// A sale opened from a clinic prescription takes its buyer and lines at once.
TEST_P(TillPrescriptionImportTest, SaleStartedFromAPrescription)
{
    prescription("CF-C", 0, {{"P1", 3, QString()}});
    sql("update CFD_ZB set BM='K2', SFZH='110101199001011234', DH='138', DZ='北京路1号', CFYS='李医生', SFYS='王药师', "
        "JBBM='J01', ZDJG='感冒' where ID='CF-C'");
    std::unique_ptr<TFormXS_XSD_POS> w(TFormXS_XSD_POS::CreateForPrescription(nullptr, *dm, "CF-C"));
    TTillSaleFrame& f = w->sale();
    ASSERT_TRUE(f.document().isOpen());
    EXPECT_EQ(lines(f), QStringList({"P1 2/2 B1 S101 18 30 60", "P1 1/1 B2 S101 19 30 30"}));
    EXPECT_EQ(header(f, "DWBM"), "K2");
    EXPECT_EQ(header(f, "DWMC"), QStringLiteral("病人甲"));
    EXPECT_EQ(header(f, "ID_CFD"), "CF-C");
    EXPECT_EQ(header(f, "doctor_certnumber"), "YS001");
    EXPECT_EQ(header(f, "disease_name"), QStringLiteral("感冒"));
    EXPECT_DOUBLE_EQ(f.document().headerValue("ZJE").toDouble(), 90);
}

// An unknown buyer of a prescription's ephedrine medicine registers in the sales subsystem's own
// window (mode 1, the prescription's notice): typed and confirmed, the prescription loads with the
// buyer's name, number and phone in the header.
TEST_P(TillPrescriptionImportTest, TheRegistrationWindowRegistersThePrescriptionsBuyer)
{
    WindowRegistry::Register("TFormXS_InputSFZH", [this](QWidget* owner, const QStringList& a) -> QWidget* {
        return sales::TFormXS_InputSFZH::CreateFor(owner, *dm, a.value(0), a.value(2), a.value(1).toInt());
    });
    prescription("CF-R", 0, {{"E1", 1, QString()}});
    auto f = till("R1");
    ASSERT_TRUE(f->InputYP("P1", 1));
    QString notice;
    int mode = 0;
    testkit::onNextModal([&](QWidget* d) {
        auto* w = static_cast<sales::TFormXS_InputSFZH*>(d);
        notice = w->lbNotice->text();
        mode = w->mode();
        w->Edit_XM->setText(QStringLiteral("王五"));
        w->Edit_SFZH->setText("110108198507090032");
        w->Edit_LXDH->setText("139");
        w->Edit_LXDZ->setText(QStringLiteral("海淀"));
        w->btSave->click();
    });
    prompter.clear();
    EXPECT_TRUE(load(*f, "CF-R", 0, {"", "病人甲", "", "", "", "", "", "", ""})) << prompter.texts().join('|').toStdString();
    WindowRegistry::Unregister("TFormXS_InputSFZH");
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(notice, QStringLiteral("提示信息：[新康泰克]属于含麻黄碱等特殊复方制剂，限购2盒。"));
    EXPECT_EQ((QStringList{header(*f, "DWMC"), header(*f, "SFZH"), header(*f, "LXDH")}),
              (QStringList{QStringLiteral("王五"), "110108198507090032", "139"}));
    EXPECT_EQ(header(*f, "ID_CFD"), "CF-R");
}

INSTANTIATE_BOTH_KINDS(TillPrescriptionImportTest);
