// The e-prescription journeys against the Ferrox stand-in: the sale's detail message, the
// pharmacist's review, and the clinic's pre-check, signature and file upload in their order.
#include "NationServiceFixture.h"

#include "Modal.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace nationtest;
using testkit::NationReply;

namespace {

// Some messages wrap their body in an input member and others are the body themselves. Taking
// either form lets the tests compare fields without knowing which one a call uses.
QJsonObject inputOf(const testkit::NationRequest& r)
{
    return r.message.contains("input") ? r.message.value("input").toObject() : r.message;
}

// Gives the service an identified person without any card or voucher being read, so the tests can
// begin directly with the prescription steps.
class RxFlows : public NationServiceTest {
protected:
    // The tests insert the business rows they need on their own, such as XSD_MX or CFD_ZB, so what
    // is expected can be read next to its input.
    RxFlows() : NationServiceTest(testkit::Contents::SystemTables) {}
    void SetUp() override
    {
        NationServiceTest::SetUp();
        service->PsnNo = "P42010001";
        service->PsnName = "李四";
        service->PsnCertType = "01";
        service->CertNo = kTestCertNo;
        service->MdtrtCertType = "02";
        service->MdtrtCertNo = kTestCertNo;
        service->CardSn = "SN0001";
        // The pre-check falls back to this value when the prescription brings an empty med_type.
        service->MedType = "11";
        service->SettlementType = "1";
        service->Api->InsuplcAdmdvs = "420105";
    }
    // Names in the order of sending, limited to the prescription calls by their prefix, so other
    // traffic such as 2201 does not disturb a check for silence.
    QStringList rxCalls() const
    {
        QStringList out;
        for (const auto& r : peer.requests())
            if (r.name.startsWith("rx"))
                out << r.name;
        return out;
    }
};

}  // namespace

// The sale's lines as sent: trace codes joined by ",", SL a JSON integer, JE a number; a line
// without a catalogue code stops everything before the call.
TEST_F(RxFlows, TheSaleDetailCarriesItsLinesAndStopsAtALineWithoutCatalogueCode)
{
    db::Connection& c = dm->MainConnection;
    // Three codes for document XS1 with UID U3 and NB 1. The first sale line has the same UID and
    // NB and collects all of them; the second has U9 and NB 2 and finds none.
    for (const char* code : {"T1", "T2", "T3"})
        db::exec(c, "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB) values ('XSD', 'XS1', 'U3', :code, 1)",
                 {{"code", code}});
    RowSet header(c), lines(c);
    // The condition is never true, so this yields the columns of XSD_ZB without a row. The header
    // is then filled in memory, and the test does not store it.
    header.Open("select * from XSD_ZB where 1=0", {}, db::Name("XSD_ZB"));
    header.Append();
    header.setValue(0, "ID", "XS1");
    header.setValue(0, "RQ", QDateTime(QDate(2026, 12, 30), QTime(9, 30, 5)));
    db::exec(c, "insert into XSD_MX (ID, XH, NB, UID, YPBM, YBBM, SL, JE, JLDW) values "
                "('XS1', 1, 1, 'U3', 'YP1', 'XJ01', 2, 12.5, '盒'), ('XS1', 2, 2, 'U9', 'YP2', 'XJ02', 1, 3, '盒')");
    const QString linesSql = "select * from XSD_MX where ID='XS1' order by XH";
    // The statement is kept in a variable because the same lines are read again after the update
    // below.
    lines.Open(linesSql, {}, db::Name("XSD_MX"));
    peer.answer("rxSelDrugUpld", NationReply::output(QJsonObject{{"flag", true}}));
    ASSERT_TRUE(service->RxSaleUpload(owner.get(), "HI1", "BIZ1", header, lines));
    const QJsonObject sent = inputOf(peer.requestsFor("rxSelDrugUpld").last());
    EXPECT_EQ(sent.value("hiRxno").toString(), "HI1");
    EXPECT_EQ(sent.value("rxChkBizSn").toString(), "BIZ1");
    EXPECT_EQ(sent.value("psnCashPay").toDouble(), 0);
    const QJsonArray detail = sent.value("rxSaleDrugDetl").toArray();
    ASSERT_EQ(detail.size(), 2);
    const QJsonObject first = detail[0].toObject();
    EXPECT_EQ(first.value("drugTraceCodg").toString(), "T1,T2,T3");
    // Checked before the value is read: SL has to arrive as a JSON number, and a text "2" would
    // fail here.
    EXPECT_TRUE(first.value("drugTotlcnt").isDouble());
    EXPECT_EQ(first.value("drugTotlcnt").toInteger(), 2);
    EXPECT_EQ(first.value("drugSumamt").toDouble(), 12.5);
    EXPECT_EQ(first.value("stooutTime").toString(), "2026-12-30 09:30:05");
    // A line without trace codes is no obstacle; it goes out with an empty text.
    EXPECT_EQ(detail[1].toObject().value("drugTraceCodg").toString(), "");

    // A line without YBBM: told, nothing sent.
    db::exec(c, "update XSD_MX set YBBM=null where XH=2");
    // The row set still holds what it read before the update, so it is opened again to see the
    // missing code.
    lines.Open(linesSql, {}, db::Name("XSD_MX"));
    // The successful upload above left a request behind, and it must not be counted against the
    // silence expected now.
    peer.clear();
    prompter.clear();
    EXPECT_FALSE(service->RxSaleUpload(owner.get(), "HI1", "BIZ1", header, lines));
    // The first line is still complete, so all lines have to be examined before sending; the sale
    // may not go out with only its good part.
    EXPECT_TRUE(rxCalls().isEmpty());
    // The operator is told the YPBM of the offending line, here YP2, and can find the article by
    // it.
    EXPECT_EQ(prompter.last().text, QStringLiteral("编码为[YP2]的药品没有做目录对照"));
}

// The review's state and time: "4" passes, another state does not; a midnight time is sent as
// the date alone.
TEST_F(RxFlows, TheReviewTakesItsStateAndTimeFromThePrescription)
{
    // Both members matter: the serial is taken over only from an answer whose flag is set.
    peer.answer("rxChkUpld", NationReply::output(QJsonObject{{"flag", true}, {"rxChkBizSn", "CHK1"}}));
    const struct {
        const char* state;
        QDateTime when;
        const char* sentState;
        const char* sentTime;
    } cases[] = {
        {"4", QDateTime(QDate(2026, 12, 30), QTime(10, 5, 1)), "1", "2026-12-30 10:05:01"},
        {"5", QDateTime(QDate(2026, 12, 30), QTime(0, 0)), "0", "2026-12-30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        const QVariantMap prescription{{"SFZT", c.state}, {"SFRQ", c.when}, {"SFYS", "赵药师"}, {"GJBM", "Y0001"},
                                       {"PZ", "通过"}};
        // A fresh, empty serial in each round, so CHK1 must come from the answer of that round and
        // not from the one before.
        QString serial;
        service->RxCheckUpload(owner.get(), "HI1", "EPC1", "EC-PHAR", "SV1", "420105198001011111", prescription, serial);
        EXPECT_EQ(serial, "CHK1");
        const QJsonObject sent = inputOf(peer.requestsFor("rxChkUpld").last());
        EXPECT_EQ(sent.value("rxChkStasCodg").toString(), c.sentState);
        // 10:05:01 is sent in full, while 00:00 on the same day shrinks to 2026-12-30.
        EXPECT_EQ(sent.value("rxChkTime").toString(), c.sentTime);
        EXPECT_EQ(sent.value("pharCertType").toString(), "01");
        EXPECT_EQ(sent.value("pharCertno").toString(), "420105198001011111");
        EXPECT_EQ(sent.value("ecToken").toString(), "EC-PHAR");
        // The pharmacist's code is not an argument of the call; it comes from GJBM in the
        // prescription row.
        EXPECT_EQ(sent.value("pharCode").toString(), "Y0001");
    }
}

// The pre-check's dates, age and sex; the generic name falls back to the product's.
TEST_F(RxFlows, ThePreCheckDatesAgeAndSex)
{
    // The gaps are deliberate: XB and med_type are empty and NL holds a word instead of an age, so
    // each of them has to go through its fallback.
    const QVariantMap header{{"ID", "CF1"}, {"RQ", QDateTime(QDate(2025, 3, 1), QTime(8, 30))}, {"NL", "成人"},
                             {"XB", ""}, {"KSBM", "01"}, {"KSMC", "内科"}, {"YSNO", "D01"}, {"YSMC", "王医生"},
                             {"JBBM", "J06.900"}, {"ZDJG", "上感"}, {"med_type", ""}};
    const QList<QVariantMap> lines{{{"YPBM", "YP01"}, {"YPMC", "阿莫西林胶囊"}, {"TYMC", ""}, {"YBBM", "XJ01"}, {"TS", 7},
                                    {"ZL", 2}, {"YL", 0.5}, {"JLDW", "盒"}}};
    const QJsonObject m = service->BuildRxPreCheck(header, lines, "EC1", "MD1");
    EXPECT_EQ(m.value("prscTime").toString(), "2025-03-01 08:30:00");
    // Valid for three days from the prescription time: 1 March 08:30 gives 4 March 08:30, with the
    // time of day kept.
    EXPECT_EQ(m.value("valiEndTime").toString(), "2025-03-04 08:30:00");
    const QJsonObject line = m.value("rxdrugdetail").toArray().first().toObject();
    // The end of the medication is the prescription time plus TS days, so 1 March and 7 days give
    // 8 March. It is counted per line, unlike the validity above.
    EXPECT_EQ(line.value("medcEndtime").toString(), "2025-03-08 08:30:00");
    // TS is a number in the row but text in the message, as is the single dose of 0.5 below.
    EXPECT_EQ(line.value("medcDays").toString(), "7");
    EXPECT_EQ(line.value("drugGenname").toString(), "阿莫西林胶囊");
    EXPECT_EQ(line.value("sinDoscnt").toString(), "0.5");
    const QJsonObject visit = m.value("mdtrtinfo").toObject();
    // The word 成人 is sent as 30, whereas the copy further down shows that 45岁 passes through
    // unchanged.
    EXPECT_EQ(visit.value("patnAge").toString(), "30");
    // An empty sex is sent as 2; 男 in the copy below gives 1.
    EXPECT_EQ(visit.value("gend").toString(), "2");
    EXPECT_EQ(visit.value("medType").toString(), "11") << "the service's when the prescription has none";
    EXPECT_EQ(visit.value("mdtrtId").toString(), "MD1");
    EXPECT_EQ(m.value("ecToken").toString(), "EC1");

    QVariantMap other = header;
    other.insert("NL", "45岁");
    other.insert("XB", "男");
    const QJsonObject v2 = service->BuildRxPreCheck(other, lines, "EC1", "MD1").value("mdtrtinfo").toObject();
    EXPECT_EQ(v2.value("patnAge").toString(), "45岁");
    EXPECT_EQ(v2.value("gend").toString(), "1");
}

// The clinic's upload walks registration, visit, pre-check, signature and file in order, showing
// the signature and the upload; a refused pre-check stops there.
TEST_F(RxFlows, TheClinicUploadWalksItsStepsAndStopsAtTheFirstRefusal)
{
    db::Connection& c = dm->MainConnection;
    db::exec(c, "insert into BM_YP (BM, MC, YBBM, TYMC) values ('YP01', '阿莫西林胶囊', 'XJ01', '阿莫西林')");
    // The pharmacist of this prescription. GJBM and SFZH of this row reappear in the file upload
    // as pharCode and pharCertno.
    db::exec(c, "insert into BM_YG (BM, MC, GJBM, SFZH) values ('Y9', '赵药师', 'G009', '420105198001019999')");
    db::exec(c, "insert into BM_BM (BM, MC, LB) values ('01', '内科门诊', '')");
    db::exec(c, "insert into CFD_ZB (ID, RQ, CFYS, YSNO, YSMC, BMBM, BMMC, KSBM, KSMC, JBBM, ZDJG, NL, XB, ID_GHD, hi_rxno) "
                "values ('CF1', :rq, '王医生', 'D01', '王医生', '01', '内科门诊', '01', '内科门诊', 'J06.900', '上感', '成人', '男', "
                "'', '')",
             {{"rq", QDateTime(QDate(2026, 12, 29), QTime(8, 0))}});
    db::exec(c, "insert into CFD_MX (ID, XH, YPBM, YPMC, ZL, TS, YL, DW, JLDW) values ('CF1', 1, 'YP01', '阿莫西林胶囊', 2, 3, "
                "'0.5', 'g', '盒')");
    // The pharmacist's number is set in the settings and in the ini file alike, so both sources
    // lead to the row of Y9.
    settings().YB_YSBM = "Y9";
    dm->IniDefault->WriteString("YB", "YSBM", "Y9");
    // The answers carry distinct values, so the checks at the end can tell which earlier step each
    // member of the upload was taken from.
    peer.answer("rxUploadChk", NationReply::output(QJsonObject{{"hiRxno", "HI77"}, {"rxTraceCode", "TR77"}}));
    peer.answer("rxFixmedinsSign", NationReply::output(QJsonObject{{"rxFile", "FILE77"}, {"signDigest", "DIG77"}}));
    peer.answer("rxFileUpld", NationReply::output(QJsonObject{{"hiRxno", "HI77"}}));
    // The signature and the upload are shown, each closed by the user.
    QStringList shown;
    // Kept as a named function because it is handed over from inside the first handler, while the
    // first window is still open.
    const std::function<void(QWidget*)> second = [&](QWidget* w) {
        shown << w->windowTitle();
        w->close();
    };
    // A handler serves one window only. The second has to be armed before this window closes,
    // since closing it lets the upload run on to the next modal window.
    testkit::onNextModal([&](QWidget* w) {
        shown << w->windowTitle();
        testkit::onNextModal(second);
        w->close();
    });
    const bool uploaded = service->UploadPrescription(owner.get(), "CF1");
    EXPECT_EQ(shown, (QStringList{"电子处方签名结果", "电子处方上传结果"}));
    QStringList steps;
    // Other requests may occur in between; only the order of these five is compared.
    for (const auto& r : peer.requests())
        if (QStringList{"2201", "2203", "rxUploadChk", "rxFixmedinsSign", "rxFileUpld"}.contains(r.name))
            steps << r.name;
    // On failure the prompts are printed, which usually names the step that refused.
    ASSERT_TRUE(uploaded) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(steps, (QStringList{"2201", "2203", "rxUploadChk", "rxFixmedinsSign", "rxFileUpld"}));
    const QJsonObject file = inputOf(peer.requestsFor("rxFileUpld").last());
    // File and digest come from the signature's answer, so the upload cannot be built before
    // signing has succeeded.
    EXPECT_EQ(file.value("rxFile").toString(), "FILE77");
    EXPECT_EQ(file.value("signDigest").toString(), "DIG77");
    EXPECT_EQ(file.value("hiRxno").toString(), "HI77");
    EXPECT_EQ(file.value("pharCode").toString(), "G009");
    EXPECT_EQ(file.value("pharCertno").toString(), "420105198001019999");
    EXPECT_EQ(prompter.last().text, QStringLiteral("上传成功！"));

    // Clears the requests but keeps the scripted answers. Signature and upload would still succeed
    // if they were called, so their absence shows that the refused pre-check ended the run.
    peer.clear();
    peer.answer("rxUploadChk", NationReply::refused("预核验不通过"));
    EXPECT_FALSE(service->UploadPrescription(owner.get(), "CF1"));
    EXPECT_TRUE(peer.requestsFor("rxFixmedinsSign").isEmpty());
    EXPECT_TRUE(peer.requestsFor("rxFileUpld").isEmpty());
}
