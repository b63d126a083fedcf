#include "SalesFill.h"
#include "SalesKinds.h"
#include "XS_XSDForm.h"

#include "AnsweringDialog.h"
#include "DataModuleTest.h"
#include "FakePickers.h"
#include "SellerLogin.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>
#include <tuple>

namespace {

using namespace sales;

using RegistrationDialog = testkit::AnsweringDialog;

// Store S1 with its one warehouse S101. P1 is a prescription medicine kept by batch (purchase
// price 4.5, retail 15) in two free batches B1 (4, January) and B2 (3, June) besides a reserved
// earlier one; O1 a non-prescription medicine (retail 10); E1 of the ephedrine class, sold without
// prescription (retail 20). K1 is the customer.
class SalesPrescriptionFillTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsSeller(*dm);
        dm->Settings.QtyDecimals = 2;
        dm->Settings.PriceDecimals = 2;
        dm->Settings.AmountDecimals = 2;
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T')");
        sql("insert into BM_YP (BM, MC, JP, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, YXQX, HWBH, CCTJ, YPLX, TSFL, JLDW, "
            "JYFL, gtin, DZ_FLAG, JF_FLAG, ZP_FLAG, LB) values "
            "('P1', '头孢克肟', 'TBKW', 'T', 15, 4.5, 0, 0, 'A', 365, 'G-01', '常温', '处方药', '', '盒', '', '', 'T', 'T', "
            "'F', '01'), "
            "('O1', '维C银翘片', 'WCYQ', 'T', 10, 5, 0, 0, 'A', 365, '', '常温', '乙类非处方药', '', '盒', '', '', 'T', 'T', "
            "'F', '01'), "
            "('E1', '新康泰克', 'XKTK', 'T', 20, 12, 0, 0, 'A', 365, '', '常温', '甲类非处方药', '含麻黄碱类复方制剂', '盒', "
            "'', '', 'T', 'T', 'F', '01')");
        sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, CBJJ, YXQX, YXQZ, HWBH, ZT) values "
            "('S1', 'S101', '一号库', 'P1', 'B0', 'R0', 5, 5, 1, 2, 365, '2026-12-01 00:00:00', 'H-1', 0), "
            "('S1', 'S101', '一号库', 'P1', 'B1', 'R1', 4, 4, 0, 3, 365, '2027-01-01 00:00:00', 'H-1', 0), "
            "('S1', 'S101', '一号库', 'P1', 'B2', 'R2', 3, 3, 0, 3.2, 365, '2027-06-01 00:00:00', 'H-1', 0), "
            "('S1', 'S101', '一号库', 'O1', 'O-1', 'RO', 10, 10, 0, 5, 365, '2027-05-01 00:00:00', 'H-2', 0), "
            "('S1', 'S101', '一号库', 'E1', 'C1', 'RE', 10, 10, 0, 12, 365, '2027-05-01 00:00:00', 'H-3', 0)");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR, YUFYE, YINFYE, YINSYE, YUSYE, WLYE, LJXF, LJJF, "
            "DXJF, SYJF, CARD_YE) values ('K1', '甲客户', 4, 'T', 'S1', 'E0', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)");
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {})
    {
        db::exec(conn(), statement, params);
    }
    // A prescription with its uplift and lines (medicine, quantity per dose).
    void prescription(const QString& id, double ratio, const QList<std::pair<QString, double>>& lines)
    {
        sql("insert into CFD_ZB (ID, RQ, BL, XM, SH) values (:id, :rq, :bl, '病人甲', 'T')",
            {{"id", id}, {"rq", QDateTime::currentDateTime()}, {"bl", ratio}});
        int nb = 0;
        for (const auto& [medicine, quantity] : lines) {
            ++nb;
            sql("insert into CFD_MX (ID, XH, NB, YPBM, YPMC, JLDW, ZL) select :id, :nb, :nb, BM, MC, JLDW, :zl from BM_YP "
                "where BM=:bm",
                {{"id", id}, {"nb", nb}, {"zl", quantity}, {"bm", medicine}});
        }
    }
    // Each line as "medicine batch XS/SL warehouse cost price amount".
    static QStringList shown(const RowSet& lines)
    {
        QStringList out;
        const auto n = [](const QVariant& v) { return QString::number(v.toDouble()); };
        for (int r = 0; r < lines.count(); ++r) {
            const auto t = [&](const char* c) {
                const QString v = lines.value(r, c).toString().trimmed();
                return v.isEmpty() ? QString("-") : v;
            };
            out << QStringList{t("YPBM"), t("SCPH"), n(lines.value(r, "XS")) + "/" + n(lines.value(r, "SL")), t("CKBM"),
                               n(lines.value(r, "CBJJ")), n(lines.value(r, "DJ")), n(lines.value(r, "JE"))}
                       .join(' ');
        }
        return out;
    }
    // A new note N1 of K1 in S1.
    std::unique_ptr<TFormXS_XSD> note()
    {
        auto w = std::make_unique<TFormXS_XSD>(nullptr, *dm, false);
        w->Edit_ID->setText("N1");
        w->Edit_IDExit();
        w->cbBM->setCurrentIndex(w->cbBM->findData("S1"));
        w->DepartmentChosen();
        w->Edit_DWBM->setText("K1");
        w->Edit_DWBMExit();
        prompter.clear();
        return w;
    }
    // The medicine entered on a new last line, as the operator picks it.
    static void enter(TFormXS_XSD& w, const QString& medicine)
    {
        GoodsDocument& d = w.document();
        int row = d.lines().count() - 1;
        if (row < 0 || !d.lines().value(row, "YPBM").toString().trimmed().isEmpty())
            row = d.AppendLine();
        w.setCurrentLine(row);
        ASSERT_TRUE(w.InputYP(medicine, 1));
    }
};

}  // namespace

// The prescription's quantity over the free batches by expiry: a batch-held medicine at one dose
// takes each batch that holds no more than the rest, and what none covers goes on a last line
// without batch at the purchase price; a medicine not held by batch, or several doses, take it all
// on the earliest free batch. Each line is priced at the medicine's retail price.
TEST_P(SalesPrescriptionFillTest, ThePrescriptionTakesTheFreeBatches)
{
    struct Case {
        const char* name;
        const char* cb;
        double zl;
        double doses;
        QStringList lines;
    };
    const Case cases[] = {
        {"10 over batches of 4 and 3",
         "A",
         10,
         1,
         {"P1 B1 4/4 S101 3 15 60", "P1 B2 3/3 S101 3.2 15 45", "P1 - 3/3 S101 4.5 15 45"}},
        {"not held by batch: all on the first", "M", 10, 1, {"P1 B1 10/10 S101 3 15 150"}},
        {"three doses of 2: all on the first", "A", 2, 3, {"P1 B1 2/6 S101 3 15 90"}},
    };
    prescription("C1", 0, {{"P1", 0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sql("update BM_YP set CB_FLAG=:cb where BM='P1'", {{"cb", c.cb}});
        sql("update CFD_MX set ZL=:zl where ID='C1'", {{"zl", c.zl}});
        DocumentContext ctx = MakeDocumentContext(*dm, nullptr);
        ctx.billRightMissing = [](const QString&, const QString&) { return false; };
        ctx.otherRightMissing = [](const QString&) { return false; };
        GoodsDocument d(ctx, DeliveryNoteKind());
        ASSERT_EQ(d.Load("A1"), GoodsDocument::LoadResult::Created);
        PrescriptionFillContext context;
        context.stockDept = "S1";
        context.deptWarehouse = "S101";
        context.deptWarehouseName = "一号库";
        context.doses = c.doses;
        context.date = QDate::currentDate();
        int row = 0;
        const QList<int> written = FillFromPrescription(*dm, d, ReadPrescriptionLines(conn(), "C1"), row, context);
        EXPECT_EQ(written.size(), c.lines.size());
        EXPECT_TRUE(d.calcEnabled);
        EXPECT_EQ(shown(d.lines()), c.lines);
        EXPECT_EQ(d.lines().value(0, "YPMC").toString(), "头孢克肟");
        EXPECT_EQ(d.lines().value(0, "YPLX").toString(), "处方药");
        EXPECT_DOUBLE_EQ(d.lines().value(0, "DJ_LSJ").toDouble(), 15);
    }
}

// 处方 on an open note: the department first; the chosen prescription links the note, writes its
// buyer and replaces the prescription-class lines, a non-prescription line staying; the uplift
// raises only the prescription's lines, and once: run again, the kept line stays as priced and
// the new lines are raised from their own price again. A picker closed without a choice keeps the
// link, the uplift and every line; an approved note shows its prescription.
TEST_P(SalesPrescriptionFillTest, TheButtonLinksFillsAndRaisesOnlyItsLines)
{
    prescription("C1", 10, {{"P1", 10}});
    testkit::PickerScript picker("TFormXS_CF_Choice");
    picker.result = {{"ChosenID", "C1"},        {"ChosenBL", 10},      {"ChosenName", "病人甲"},
                     {"ChosenAddress", "北京"}, {"ChosenPhone", "123"}, {"ChosenIdNumber", ""}};
    auto w = std::make_unique<TFormXS_XSD>(nullptr, *dm, false);
    w->Edit_ID->setText("N1");
    w->Edit_IDExit();
    prompter.clear();
    w->tbCF->click();
    EXPECT_EQ(picker.runs, 0);
    EXPECT_EQ(prompter.texts().size(), 1) << "asked for the department";
    w = note();
    GoodsDocument& d = w->document();
    enter(*w, "O1");
    enter(*w, "P1");
    ASSERT_EQ(d.lines().count(), 2);
    const QString kept = shown(d.lines()).first();
    EXPECT_TRUE(kept.startsWith("O1 O-1 ")) << kept.toStdString();

    w->tbCF->click();
    EXPECT_EQ(picker.args.value("CustomerCode").toString(), "K1");
    const QStringList filled{kept, "P1 B1 4/4 S101 3 16.5 66", "P1 B2 3/3 S101 3.2 16.5 49.5",
                             "P1 - 3/3 S101 4.5 16.5 49.5"};
    EXPECT_EQ(shown(d.lines()), filled);
    for (const auto& [column, value] : {std::pair{"ID_CFD", "C1"}, std::pair{"DWMC", "病人甲"},
                                        std::pair{"LXDZ", "北京"}, std::pair{"LXDH", "123"}})
        EXPECT_EQ(d.headerValue(column).toString(), QString::fromUtf8(value)) << column;
    EXPECT_EQ(w->PrescriptionId, "C1");
    EXPECT_DOUBLE_EQ(w->PrescriptionBL, 10);
    EXPECT_DOUBLE_EQ(d.headerValue("ZSL").toDouble(), d.lines().value(0, "SL").toDouble() + 10);
    EXPECT_EQ(prompter.texts(), QStringList{});

    w->tbCF->click();
    EXPECT_EQ(shown(d.lines()), filled) << "nothing raised twice";

    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "an empty choice" : "closed");
        picker.ok = ok;
        picker.result = {{"ChosenID", ""}, {"ChosenBL", 0}};
        w->tbCF->click();
        EXPECT_EQ(w->PrescriptionId, "C1");
        EXPECT_DOUBLE_EQ(w->PrescriptionBL, 10);
        EXPECT_EQ(d.headerValue("ID_CFD").toString(), "C1");
        EXPECT_EQ(shown(d.lines()), filled);
    }

    testkit::PickerScript shownPrescription("TFormXS_CF_Add");
    d.setHeaderValue("SH", "T");
    const int runs = picker.runs;
    w->tbCF->click();
    EXPECT_EQ(picker.runs, runs);
    EXPECT_EQ(shownPrescription.runs, 1);
    EXPECT_EQ(shownPrescription.args.value("ID").toString(), "C1");
    EXPECT_EQ(shownPrescription.args.value("Mode").toInt(), 0);
}

// The ephedrine-class cap of a prescription comes before the note changes. A prescription without
// an identity number asks for the buyer's registration, even when the note knows a buyer already
// (cancelled: nothing changes); the registration writes the buyer's name, number and phone only.
// The quantities per dose of the class add up over the prescription and the class's lines the note
// keeps, against 2 a day (the medicine's own XGSL plays no part) with what the number bought on
// today's approved notes; refused, the note's lines and link stay and only the registration's
// values are written.
TEST_P(SalesPrescriptionFillTest, AnEphedrinePrescriptionMeetsTheDailyCapBeforeTheNoteChanges)
{
    const QString A = "110101199001011234", B = "110108198507090032";
    sql("update BM_YP set XGSL=5 where BM='E1'");
    for (const auto& [id, number, quantity] : {std::tuple{"H1", A, 0.5}, std::tuple{"H2", B, 1.5}}) {
        sql("insert into XSD_ZB (ID, RQ, SFZH, SH) values (:id, :rq, :sfzh, 'T')",
            {{"id", id}, {"rq", QDateTime::currentDateTime()}, {"sfzh", number}});
        sql("insert into XSD_MX (ID, NB, XH, YPBM, SL, TSFL) values (:id, 1, :xh, 'E1', :sl, '含麻黄碱类复方制剂')",
            {{"id", id}, {"xh", QString(id).mid(1).toInt() + 900}, {"sl", quantity}});
    }
    prescription("C2", 0, {{"E1", 1}});
    prescription("C3", 0, {{"P1", 2}, {"E1", 1}});
    testkit::PickerScript picker("TFormXS_CF_Choice");
    int answer = QDialog::Rejected;
    QVariantMap registered{{"DWMC", "王五"}, {"SFZH", A},         {"LXDH", "13900000000"},
                           {"LXDZ", "海淀"}, {"purpose", "代购"}, {"temperature", "36"}};
    QStringList asked;
    WindowRegistry::Register("TFormXS_InputSFZH", [&](QWidget* owner, const QStringList& args) -> QWidget* {
        asked = args;
        return new RegistrationDialog(owner, answer, registered);
    });
    const auto unregister = qScopeGuard([] { WindowRegistry::Unregister("TFormXS_InputSFZH"); });
    const auto choose = [&](const char* id, const QString& number) {
        picker.result = {{"ChosenID", id},        {"ChosenBL", 0},         {"ChosenName", "病人甲"},
                         {"ChosenAddress", "北京"}, {"ChosenPhone", "123"}, {"ChosenIdNumber", number}};
    };
    const auto header = [](GoodsDocument& d) {
        QStringList out;
        for (const char* c : {"ID_CFD", "DWMC", "SFZH", "LXDH", "LXDZ", "purpose", "temperature"})
            out << (d.header().columnIndex(c) < 0 ? "-" : d.headerValue(c).toString());
        return out.join('|');
    };
    const QString notice = "[新康泰克]属于含麻黄碱等特殊复方制剂，限购2盒。";

    auto w = note();
    GoodsDocument& d = w->document();
    enter(*w, "O1");
    const QStringList before = shown(d.lines());
    const QString blank = header(d);

    choose("C2", "");
    w->tbCF->click();
    EXPECT_EQ(asked, (QStringList{"K1", "1", notice}));
    EXPECT_EQ(shown(d.lines()), before);
    EXPECT_EQ(header(d), blank) << "cancelled: nothing written";
    EXPECT_EQ(w->PrescriptionId, "") << "cancelled: not linked";

    // 0.5 bought today and 1 now pass; the prescription's address, not the registration's.
    answer = QDialog::Accepted;
    w->tbCF->click();
    EXPECT_EQ(prompter.texts(), QStringList{});
    QStringList linked = blank.split('|');
    linked[0] = "C2", linked[1] = "王五", linked[2] = A, linked[3] = "13900000000", linked[4] = "北京";
    EXPECT_EQ(header(d), linked.join('|'));
    const QStringList filled{before.first(), "E1 C1 1/1 S101 12 20 20"};
    EXPECT_EQ(shown(d.lines()), filled);
    EXPECT_EQ(w->PrescriptionId, "C2");

    // The note knows A now, the prescription no one: asked again. The kept 1 and the prescribed 1
    // with today's 0.5 pass 2: refused before anything changes, the new registration kept.
    asked.clear();
    registered["DWMC"] = "赵六";
    choose("C3", "");
    w->tbCF->click();
    EXPECT_EQ(asked, (QStringList{"K1", "1", notice}));
    EXPECT_EQ(prompter.texts(), QStringList{"[新康泰克]属于含麻黄碱类复方制剂,每日限购2盒，实际购买2.5盒。\r其中：本日购买"
                                            "0.5盒，本次购买2盒。\r本次最多允许购买1.5盒。"});
    EXPECT_EQ(prompter.last().caption, "提示：");
    EXPECT_EQ(prompter.last().flags, unsigned(mb::IconWarning));
    EXPECT_EQ(shown(d.lines()), filled);
    linked[1] = "赵六";
    EXPECT_EQ(header(d), linked.join('|'));
    EXPECT_EQ(w->PrescriptionId, "C2");

    // A prescription with its own number needs no registration: 1.5 bought today and 1 now.
    asked.clear();
    auto other = note();
    const QStringList empty = shown(other->document().lines());
    choose("C2", B);
    other->tbCF->click();
    EXPECT_EQ(asked, QStringList{});
    EXPECT_EQ(prompter.texts(), QStringList{"[新康泰克]属于含麻黄碱类复方制剂,每日限购2盒，实际购买2.5盒。\r其中：本日购买"
                                            "1.5盒，本次购买1盒。\r本次最多允许购买0.5盒。"});
    EXPECT_EQ(shown(other->document().lines()), empty);
    EXPECT_EQ(header(other->document()), blank);
    EXPECT_EQ(other->PrescriptionId, "");
}

INSTANTIATE_BOTH_KINDS(SalesPrescriptionFillTest);
