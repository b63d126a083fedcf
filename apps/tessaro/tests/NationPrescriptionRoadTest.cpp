// The picker's e-prescription page driven through the national platform's own module against its
// stand-in, on both kinds: the voucher read by QR code, the authorisations, the download and its
// rendered pictures, the verification, the on-site review uploaded, the save and the choice.
#include "XS_CF_Audit1Form.h"
#include "XS_CF_ChoiceForm.h"
#include "YB_Nation.h"
#include "YB_NationApi.h"

#include "DataModuleTest.h"
#include "FakeNationPeer.h"
#include "Modal.h"
#include "base/Passwords.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "net/Http.h"
#include "session/InsuranceModules.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>

using namespace clinic;
using testkit::NationReply;

namespace {

// Card readers open at once: the stand-in answers the platform's calls.
class OpeningProvince : public nation::ProvinceInterfaces {
public:
    // Reports success for any reader and any address, so no device is needed and the road goes on
    // to the platform calls.
    Opened Open(nation::ReaderKind, const QString&) override { return Opened{true, {}, {}}; }
};

// Shared by patient and pharmacist; idType and insuOrg are the same for both. The name is decoded
// from UTF-8 explicitly because it arrives as a plain char string.
QJsonObject voucher(const char* token, const char* idNo, const char* name)
{
    return {{"ecToken", token}, {"idType", "01"}, {"idNo", idNo}, {"userName", QString::fromUtf8(name)}, {"insuOrg", "430100"}};
}

// Code, name and total vary, the dosage is fixed. The total is what comes back as the quantity of
// the downloaded line: 3 for the third element gives NB 3.
QJsonObject element(const char* code, const char* name, int total)
{
    return {{"medListCodg", code},     {"drugGenname", QString::fromUtf8(name)}, {"drugSpec", "0.25g*24"},
            {"drugDosform", QStringLiteral("胶囊")}, {"drugTotlcnt", total},       {"sinDoscnt", 0.5},
            {"usedFrquName", QStringLiteral("一日三次")}, {"medcDays", 3}};
}

class NationPrescriptionRoad : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // The transport options are global to the process, so they are copied here and put back in
        // TearDown; otherwise the short timeouts would leak into later tests.
        before = net::Transport();
        net::Transport().connectTimeoutMs = 2000;
        net::Transport().timeoutMs = 3000;
        dm->OperatorName = QStringLiteral("张三");
        dm->OperatorCode = "0101";
        dm->OperatorDept = "01";
        dm->SessionDate = QDate(2026, 12, 30);
        SystemSettings& s = dm->Settings;
        // The settings have to be complete before StartInsuranceModule below, which picks the
        // module by this vendor.
        s.InsuranceVendor = insurance::kNational;
        s.YB_UserId = QStringLiteral("H43010500001");
        s.YB_UserName = QStringLiteral("测试大药房");
        s.YB_CenterCode = QStringLiteral("430105");
        s.YB_District = QStringLiteral("湖南");
        s.YB_AppId = QStringLiteral("app1");
        s.YB_Secret = QStringLiteral("secret");
        s.YB_CardAddress = QStringLiteral("10.0.0.5:8080");
        s.YB_ECCodeAddress = QStringLiteral("http://ec.example/api");
        s.YB_ServiceAddress = peer.address();
        s.YB_TradeType = QStringLiteral("旧");
        s.YB_UserType = QStringLiteral("0");
        // The factory captures this fixture, so it must be withdrawn in TearDown before the
        // fixture goes.
        InsuranceModules::Register(insurance::kNational,
                                   [this] { return std::make_unique<TYB_Nation>(*dm, std::make_shared<OpeningProvince>()); });
        dm->StartInsuranceModule();
        ASSERT_NE(NationInsurance(*dm), nullptr);
        peer.probeDepth([this] { return dm->MainConnection.transactionDepth(); });

        db::exec(conn(), "delete from BM_BM");
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, LX, QY_FLAG) values ('01', '一店', '*', '自营', 'T')");
        // The SFZH equals the idNo of the pharmacist's voucher, and the password is stored hashed,
        // so the review can identify 孙药师 and accept the plain pw typed in reviewAs().
        db::exec(conn(), "insert into BM_YG (BM, MC, BMBM, GW, ZC, SFZH, GJBM, MM, QY_FLAG) values "
                         "('Y01', '孙药师', '01', '处方审核岗', '药师', '110101', 'G1', :mm, 'T')",
                 {{"mm", Passwords::Hash("pw")}});
        // Y1 carries the very code of the first prescribed element. Y2 differs from the third in
        // the last two characters, 99 against 11, and is still expected to be matched.
        db::exec(conn(), "insert into BM_YP (BM, MC, GG, JXMC, CDMC, SCCJ, JLDW, YBBM, QY_FLAG) values "
                         "('Y1', '阿莫西林胶囊', '0.25g', '胶囊', '山东', '鲁药', '盒', 'XJ01CAA001E001010101', 'T'), "
                         "('Y2', '头孢胶囊', '0.5g', '胶囊', '河北', '冀药', '盒', 'XJ01DBB002E00299', 'T')");
        ASSERT_TRUE(pictures.isValid());
        // Real PNG files, since the window has to load them and show a picture.
        for (int i = 1; i <= 2; ++i) {
            const QString path = pictures.filePath(QStringLiteral("rx%1.png").arg(i));
            QImage picture(60, 100, QImage::Format_RGB32);
            picture.fill(Qt::white);
            ASSERT_TRUE(picture.save(path));
            rendered << path;
        }
        // Comes last because the GenRxFile answer takes its paths from rendered; scripted earlier,
        // it would carry two empty strings.
        script();
    }
    void TearDown() override
    {
        // dm may be missing if the preparation failed early. Restarting under 无 moves dm off the
        // national module before its factory is withdrawn and before the base takes dm down.
        if (dm) {
            dm->Settings.InsuranceVendor = QStringLiteral("无");
            dm->StartInsuranceModule();
        }
        InsuranceModules::Unregister(insurance::kNational);
        net::Transport() = before;
        DataModuleTest::TearDown();
    }
    // The platform's answers: the patient's voucher, then the pharmacist's; two authorisations;
    // a prescription of three elements, the second not matched locally.
    void script()
    {
        // The patient's voucher stands until a test replaces it with the pharmacist's; the same
        // call serves both.
        peer.answer("ec.query", NationReply::output(voucher("EC-PATIENT", "430105199001011234", "李四")));
        // The second row differs from the first in every identifying field, so a test can tell
        // which one was sent on. expiresIn comes once as a number and once as a string, and the
        // grid must show 600 for the number too.
        peer.answer("rxAuthQuery",
                    NationReply::output(QJsonArray{
                        QJsonObject{{"prscTime", "2026-12-30 09:00:00"}, {"fixmedinsName", QStringLiteral("市一医院")},
                                    {"deptName", QStringLiteral("内科")}, {"diseName", QStringLiteral("感冒")},
                                    {"valiEndTime", "2027-01-02 09:00:00"}, {"authRxno", "AUTH1"},
                                    {"epcToken", "EPC-1"}, {"expiresIn", 600}},
                        QJsonObject{{"prscTime", "2026-12-30 10:00:00"}, {"fixmedinsName", QStringLiteral("市二医院")},
                                    {"deptName", QStringLiteral("儿科")}, {"diseName", QStringLiteral("咳嗽")},
                                    {"valiEndTime", "2027-01-02 10:00:00"}, {"authRxno", "AUTH2"},
                                    {"epcToken", "EPC-2"}, {"expiresIn", "600"}}}));
        // The hospital's code H001 here must not be mistaken for the pharmacy's own, which the
        // verification sends. The unmatched XQ99 stands in the middle, so a loop that stopped at
        // it would lose the third element.
        peer.answer("rxInfoDld",
                    NationReply::output(QJsonObject{
                        {"hiRxno", "HI-001"}, {"rxFile", "RXFILE"}, {"rxTraceCode", "TRACE-1"},
                        {"fixmedinsCode", "H001"}, {"fixmedinsName", QStringLiteral("市二医院")},
                        {"prscTime", "2026-12-30 10:00:00"}, {"prscDeptName", QStringLiteral("儿科")},
                        {"valiEndTime", "2027-01-02 10:00:00"}, {"rxTypeName", QStringLiteral("西药处方")},
                        {"longRxFlag", "0"},
                        {"rxOtpinfo", QJsonObject{{"medType", "11"}, {"otpIptFlag", "1"}, {"patnName", QStringLiteral("李四")},
                                                  {"patnAge", 35}, {"gend", "1"}, {"maindiagCode", "J00"},
                                                  {"maindiagName", QStringLiteral("感冒")}}},
                        {"rxDetlList", QJsonArray{element("XJ01CAA001E001010101", "阿莫西林胶囊", 2),
                                                  element("XQ99", "未对照药", 1),
                                                  element("XJ01DBB002E00211", "头孢胶囊", 3)}}}));
        // The answer names local files, in page order; the window is expected to load them and to
        // remove them when it is destroyed.
        peer.answer("GenRxFile", NationReply::output(QJsonArray{rendered.value(0), rendered.value(1)}));
        peer.answer("rxInfoVerify", NationReply::output(QJsonObject{{"flag", true}, {"rxSignVerifySn", "SV-1"},
                                                                    {"signCertSn", "CSN"}, {"signCertDn", "CN=H001"}}));
        peer.answer("rxChkUpld", NationReply::output(QJsonObject{{"flag", true}, {"rxChkBizSn", "CB-1"}}));
    }
    // The window has no parent, so the returned pointer is its sole owner and resetting it
    // destroys the window. Index 1 is the e-prescription page.
    std::unique_ptr<TFormXS_CF_Choice> open()
    {
        std::unique_ptr<TFormXS_CF_Choice> w(TFormXS_CF_Choice::CreateFor(nullptr, *dm, nullptr, QString()));
        w->show();
        w->PageControl1->setCurrentIndex(1);
        return w;
    }
    QString stored(const char* column, const QString& id)
    {
        // A column name cannot be bound, so it is put into the statement; the ID is bound.
        return db::scalar(conn(), QStringLiteral("select %1 from CFD_ZB where ID=:id").arg(QLatin1String(column)),
                          {{"id", id}})
            .toString();
    }
    // Takes the first request of that name, not the latest. If the call was never made, value(0)
    // gives a default request and so an empty object, and the comparison fails without a crash.
    QJsonObject input(const char* name) { return peer.requestsFor(QLatin1String(name)).value(0).message.value("input").toObject(); }
    // The verification's result window, closed once read.
    void closeVerifyResult()
    {
        // To be called before the button that opens the window. The caption is kept in a member,
        // because the window is closed by the time the test looks.
        testkit::onNextModal([this](QWidget* w) {
            verifyCaption = w->windowTitle();
            w->close();
        });
    }
    static void reviewAs(bool approve)
    {
        // To be armed before the review button is clicked. By then the ec.query answer must be the
        // pharmacist's, as btGetToken fetches a voucher while the dialog is open.
        testkit::onNextModal([approve](QWidget* w) {
            auto* d = qobject_cast<TFormXS_CF_Audit1*>(w);
            ASSERT_NE(d, nullptr);
            // The order is that of a person at the dialog: name, voucher, password, decision, then
            // confirm, which takes what the fields hold at that moment.
            d->ComboBox_SFYS->setEditText(QStringLiteral("孙药师"));
            d->btGetToken->click();
            d->Edit_Password->setText("pw");
            (approve ? d->RadioButton1 : d->RadioButton2)->setChecked(true);
            d->btSure->click();
        });
    }
    int depthDuringCalls()
    {
        // A single call made within a transaction raises the maximum above 0, wherever on the road
        // it happened.
        int deepest = 0;
        for (const testkit::NationRequest& r : peer.requests())
            deepest = std::max(deepest, r.depth);
        return deepest;
    }

    testkit::FakeNationPeer peer;
    // The transport options as they stood before prepare() shortened the timeouts.
    net::TransportOptions before;
    // Removes its directory when the fixture is destroyed, whether or not a window has already
    // deleted the pictures.
    QTemporaryDir pictures;
    // Paths of the pictures in page order: scripted as the platform's answer, then compared with
    // RxImageFiles and looked up on disk at the end.
    QStringList rendered;
    QString verifyCaption;
};

}  // namespace

TEST_P(NationPrescriptionRoad, APharmacistTakesANationalPrescriptionThroughThePlatform)
{
    auto w = open();
    ASSERT_TRUE(w->PageControl1->isTabEnabled(1));
    EXPECT_EQ(w->btnAuthDzcf->text(), QStringLiteral("审核"));

    prompter.clear();
    // One click makes two calls: the voucher is read first, then its token, name and number go
    // into the query for authorisations.
    w->btnQueryDzcf->click();
    EXPECT_EQ(prompter.texts(), QStringList{});
    EXPECT_EQ(peer.requestsFor("ec.query").size(), 1);
    const QJsonObject query = input("rxAuthQuery");
    EXPECT_EQ(query.value("ecToken").toString(), "EC-PATIENT");
    EXPECT_EQ(query.value("regSn").toString(), "");
    EXPECT_EQ(query.value("psnName").toString(), QStringLiteral("李四"));
    EXPECT_EQ(query.value("certno").toString(), "430105199001011234");
    ASSERT_EQ(w->authorisations().count(), 2);
    EXPECT_EQ(w->authorisations().value(1, "authRxno").toString(), "AUTH2");
    EXPECT_EQ(w->authorisations().value(0, "expiresIn").toString(), "600");
    ASSERT_TRUE(w->btnDownloadDzcf->isEnabled());

    // The second row is chosen on purpose: EPC-2 and AUTH2 in the request below prove that the
    // current row is sent and not simply the first.
    w->DBGridEh3->view()->setCurrentIndex(w->DBGridEh3->view()->model()->index(1, 0));
    prompter.clear();
    // Again two calls from one click: the prescription is downloaded, then its rxFile is given to
    // GenRxFile to be turned into pictures.
    w->btnDownloadDzcf->click();
    EXPECT_EQ(input("rxInfoDld").value("epcToken").toString(), "EPC-2");
    EXPECT_EQ(input("rxInfoDld").value("authRxno").toString(), "AUTH2");
    const QJsonObject render = peer.requestsFor("GenRxFile").value(0).message;
    // Compared as a whole, so an extra or missing field fails. This message is read directly and
    // not through input(), as its fields are not wrapped in an input object.
    EXPECT_EQ(render, (QJsonObject{{"width", 600}, {"height", 1000}, {"rxFile", "RXFILE"}}));
    // An element without a local match is reported by name and code and left out; it does not stop
    // the download. Of three elements two lines remain, Y1 and Y2.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("未对照药(医保目录编码:XQ99)没有做目录对照")});
    RowSet& h = w->downloadedHeader();
    ASSERT_EQ(h.count(), 1);
    const QString id = h.value(0, "ID").toString();
    EXPECT_EQ(h.value(0, "XM").toString(), QStringLiteral("李四"));
    // Translated from gend, sent as the code 1.
    EXPECT_EQ(h.value(0, "XB").toString(), QStringLiteral("男"));
    EXPECT_EQ(h.value(0, "NL").toString(), "35");
    EXPECT_EQ(h.value(0, "hi_rxno").toString(), "HI-001");
    // The prescription's source is the hospital's name from the download, 市二医院, which also fits
    // the second authorisation.
    EXPECT_EQ(h.value(0, "CFLY").toString(), QStringLiteral("市二医院"));
    RowSet& l = w->downloadedLines();
    ASSERT_EQ(l.count(), 2);
    EXPECT_EQ(l.value(0, "YPBM").toString(), "Y1");
    EXPECT_EQ(l.value(1, "YPBM").toString(), "Y2");
    // Both come from the third element's total of 3, which shows that the dropped element did not
    // shift the quantities.
    EXPECT_EQ(l.value(1, "NB").toInt(), 3);
    EXPECT_EQ(l.value(1, "ZL").toDouble(), 3);
    EXPECT_EQ(w->RxImageFiles, rendered);
    EXPECT_FALSE(w->WebBrowser1->pixmap().isNull());
    ASSERT_TRUE(w->btnDownloadVerifyDzcf->isEnabled());

    // Armed before the click, since the result window is modal and would otherwise wait for
    // someone to close it.
    closeVerifyResult();
    w->btnDownloadVerifyDzcf->click();
    EXPECT_EQ(verifyCaption, QStringLiteral("电子处方核验结果"));
    // Collects values from three places: three fields of the download, the token of the chosen
    // authorisation, and the pharmacy's own code from YB_UserId, not the hospital's H001.
    EXPECT_EQ(input("rxInfoVerify"), (QJsonObject{{"hiRxno", "HI-001"}, {"rxTraceCode", "TRACE-1"}, {"rxFile", "RXFILE"},
                                                  {"epcToken", "EPC-2"}, {"fixmedinsCode", "H43010500001"}}));
    EXPECT_EQ(w->RxSignVerifySn, "SV-1");
    ASSERT_TRUE(w->btnAuthDzcf->isEnabled());

    // The pharmacist shows a voucher of their own.
    peer.answer("ec.query", NationReply::output(voucher("EC-PHARMACIST", "110101", "孙药师")));
    // The pharmacist's answer is already in place here, and the handler must be armed before the
    // next line opens the dialog.
    reviewAs(true);
    w->btnAuthDzcf->click();
    const QJsonObject check = input("rxChkUpld");
    EXPECT_EQ(check.value("hiRxno").toString(), "HI-001");
    // The serial from the verification travels into the review, which is why the review button
    // opens after a successful verification.
    EXPECT_EQ(check.value("rxSignVerifySn").toString(), "SV-1");
    EXPECT_EQ(check.value("pharName").toString(), QStringLiteral("孙药师"));
    EXPECT_EQ(check.value("pharCertno").toString(), "110101");
    EXPECT_EQ(w->RxCheckBizSn, "CB-1");
    // Read from the table under the ID the downloaded header had, so saving keeps that ID.
    EXPECT_EQ(stored("SFZT", id), "4");
    EXPECT_EQ(stored("SH", id), "T");
    EXPECT_EQ(stored("hi_rxno", id), "HI-001");
    // The two matched lines are stored, the unmatched XQ99 is not.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CFD_MX where ID=:id", {{"id", id}}).toInt(), 2);
    ASSERT_TRUE(w->btnSelectDzcf->isEnabled());

    w->btnSelectDzcf->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // The caller of the picker gets the local ID and, beside it, the platform's number and the
    // serial of the uploaded review.
    EXPECT_EQ(w->ChosenID, id);
    EXPECT_EQ(w->HiRxNo, "HI-001");
    EXPECT_EQ(w->RxCheckBizSn, "CB-1");
    // Guards the rule that the platform is never waited for with a transaction open, which would
    // hold locks for as long as the network takes.
    EXPECT_EQ(depthDuringCalls(), 0) << "no platform call inside a transaction";
    // The window must be destroyed before the loop below, which checks that the rendered pictures
    // went with it.
    w.reset();
    for (const QString& f : rendered)
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
}

// Refusals along the road stop it where they happen and store nothing.
TEST_P(NationPrescriptionRoad, RefusalsStopTheRoadAndStoreNothing)
{
    // A starting count, so the last check holds whatever rows the set already has.
    const int prescriptions = db::scalar(conn(), "select count(*) from CFD_ZB").toInt();
    {
        // The first refusal: the query itself. The list stays empty, the download stays closed,
        // and the platform's own text must reach the user.
        peer.answer("rxAuthQuery", NationReply::refused(QStringLiteral("授权已过期")));
        auto w = open();
        prompter.clear();
        w->btnQueryDzcf->click();
        EXPECT_EQ(w->authorisations().count(), 0);
        EXPECT_FALSE(w->btnDownloadDzcf->isEnabled());
        ASSERT_GT(prompter.count(), 0);
        EXPECT_TRUE(prompter.last().text.contains(QStringLiteral("授权已过期"))) << prompter.last().text.toStdString();
    }
    // Puts the successful answers back, so the next case fails at its own step and not at the one
    // before.
    script();
    {
        // The call succeeds and even brings a serial, but flag is false; the flag has to decide
        // whether the review opens.
        peer.answer("rxInfoVerify", NationReply::output(QJsonObject{{"flag", false}, {"rxSignVerifySn", "SV-X"}}));
        auto w = open();
        w->btnQueryDzcf->click();
        w->btnDownloadDzcf->click();
        w->btnDownloadVerifyDzcf->click();
        EXPECT_FALSE(w->btnAuthDzcf->isEnabled()) << "an unverified prescription is not reviewed";
    }
    script();
    {
        // The last call is refused after the pharmacist has approved in the dialog. Local approval
        // is not enough: without the platform's serial the prescription can be neither chosen nor
        // kept.
        peer.answer("rxChkUpld", NationReply::refused(QStringLiteral("药师不存在")));
        auto w = open();
        w->btnQueryDzcf->click();
        w->btnDownloadDzcf->click();
        closeVerifyResult();
        w->btnDownloadVerifyDzcf->click();
        peer.answer("ec.query", NationReply::output(voucher("EC-PHARMACIST", "110101", "孙药师")));
        reviewAs(true);
        w->btnAuthDzcf->click();
        EXPECT_TRUE(w->RxCheckBizSn.isEmpty());
        EXPECT_FALSE(w->btnSelectDzcf->isEnabled());
    }
    // Covers all three cases together. The third matters most, because there the road had come as
    // far as the upload before it was stopped.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CFD_ZB").toInt(), prescriptions);
}

INSTANTIATE_BOTH_KINDS(NationPrescriptionRoad);
