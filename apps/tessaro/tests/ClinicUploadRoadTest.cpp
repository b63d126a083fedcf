// An approved clinic prescription uploaded from its window through the national platform's own
// module against its stand-in, on both kinds: another interface sends nothing; the national one
// shows the insured-person dialog, then registers, checks, signs and uploads once.
#include "ClinicWindows.h"
#include "MZ_KFForm.h"
#include "YB_Nation.h"
#include "YB_PersonInfoForm.h"

#include "DataModuleTest.h"
#include "FakeNationPeer.h"
#include "Modal.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "net/Http.h"
#include "session/DMForm.h"
#include "session/InsuranceModules.h"
#include "ui/WindowRegistry.h"

#include <QJsonObject>
#include <QPushButton>

using testkit::NationReply;

namespace {

class ClinicUploadRoad : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // The options are kept to be restored at the end; the short timeouts let a request without
        // an answer fail within seconds.
        before = net::Transport();
        net::Transport().connectTimeoutMs = 2000;
        net::Transport().timeoutMs = 3000;
        dm->OperatorName = QStringLiteral("张三");
        dm->OperatorCode = "0101";
        dm->OperatorDept = "01";
        FormDM = dm.get();
        SystemSettings& s = dm->Settings;
        s.InsuranceVendor = insurance::kNational;
        s.YB_UserId = QStringLiteral("H42010500001");
        s.YB_UserName = QStringLiteral("测试诊所");
        s.YB_CenterCode = QStringLiteral("420105");
        s.YB_District = QStringLiteral("浙江");
        s.YB_AppId = QStringLiteral("app1");
        s.YB_Secret = QStringLiteral("secret");
        s.YB_ServiceAddress = peer.address();
        s.YB_TradeType = QStringLiteral("旧");
        s.YB_UserType = QStringLiteral("0");
        s.YB_YSBM = QStringLiteral("Y9");
        // The pharmacist code is written to the ini file as well as to the settings, and it
        // matches the employee row Y9 inserted below.
        dm->IniDefault->WriteString("YB", "YSBM", "Y9");
        RegisterNationalInsurance();
        RegisterClinicWindows();
        dm->StartInsuranceModule();
        nation = NationInsurance(*dm);
        // An ASSERT here leaves only prepare(); the lines after it, which use the pointer, are
        // skipped.
        ASSERT_NE(nation, nullptr);
        TYB_NationService& service = nation->Service();
        // Sign-in number and insured person are set by hand, so the test needs neither a sign-in
        // nor a card reading before the upload.
        service.Api->SignNo = QStringLiteral("S1");
        service.PsnNo = QStringLiteral("P42010001");
        service.PsnName = QStringLiteral("李四");
        service.PsnCertType = QStringLiteral("01");
        service.CertNo = QStringLiteral("420105199001011234");
        service.MdtrtCertType = QStringLiteral("02");
        service.MdtrtCertNo = QStringLiteral("420105199001011234");
        service.MedType = QStringLiteral("11");

        db::exec(conn(), "insert into BM_YP (BM, MC, YBBM, TYMC, QY_FLAG) values ('YP01', '阿莫西林胶囊', 'XJ01', '阿莫西林', 'T')");
        db::exec(conn(), "insert into BM_YG (BM, MC, GJBM, SFZH, QY_FLAG) values ('Y9', '赵药师', 'G009', '420105198001019999', 'T')");
        // SH 'T' makes the prescription approved, which the test relies on for the upload button
        // to be enabled. Its med_type '11' agrees with the MedType set on the service.
        db::exec(conn(), "insert into CFD_ZB (ID, RQ, ZDR, BM, XM, XB, NL, BMBM, BMMC, KSBM, KSMC, YSNO, YSMC, JBBM, ZDJG, ZS, "
                         "SH, SFZT, YY, ID_GHD, med_type) values ('CF1', :rq, '张三', 'K1', '王芳', '女', '成人', '01', '一店', "
                         "'0101', '内科', 'D01', '王医生', 'J06.900', '上感', '咳嗽', 'T', '4', 'F', '', '11')",
                 {{"rq", QDateTime(QDate(2026, 12, 29), QTime(8, 0))}});
        db::exec(conn(), "insert into CFD_MX (ID, NB, XH, YPBM, YPMC, ZL, TS, YL, DW, JLDW) values "
                         "('CF1', 1, 1, 'YP01', '阿莫西林胶囊', 2, 3, '0.5', 'g', '盒')");
        // The replies cover the check, the signature and the upload. They share the prescription
        // number HI77, as the real sequence carries one number through its steps.
        peer.answer("rxUploadChk", NationReply::output(QJsonObject{{"hiRxno", "HI77"}, {"rxTraceCode", "TR77"}}));
        peer.answer("rxFixmedinsSign", NationReply::output(QJsonObject{{"rxFile", "FILE77"}, {"signDigest", "DIG77"}}));
        peer.answer("rxFileUpld", NationReply::output(QJsonObject{{"hiRxno", "HI77"}}));
        // Empties the record of requests, so that sent() shows only what the test's own clicks
        // cause.
        peer.clear();
    }
    void TearDown() override
    {
        if (dm) {
            // The module is started again under 无 while the data module still exists, and before
            // the national registration is removed.
            dm->Settings.InsuranceVendor = QStringLiteral("无");
            dm->StartInsuranceModule();
        }
        InsuranceModules::Unregister(insurance::kNational);
        // The registries are keyed by name and outlast the fixture, so the windows and the two
        // commands are removed one by one.
        for (const char* name : {"TFormYB_ChangePass", "TFormYB_ShowWarns", "TFormYB_Dyjc", "TFormYB_PersonInfo",
                                 "TFormYB_MBBA_List", "TFormYB_MBBA_Add", "TFormYB_YPXX"})
            WindowRegistry::Unregister(QString::fromLatin1(name));
        WindowRegistry::UnregisterCommand(QStringLiteral("YB_SignIn"));
        WindowRegistry::UnregisterCommand(QStringLiteral("YB_SignOut"));
        net::Transport() = before;
        FormDM = nullptr;
        DataModuleTest::TearDown();
    }
    QStringList sent() const
    {
        QStringList out;
        for (const auto& r : peer.requests())
            out << r.name;
        return out;
    }

    testkit::FakeNationPeer peer;
    // Borrowed: it comes from the data module's running insurance module and is not deleted here.
    TYB_Nation* nation = nullptr;
    net::TransportOptions before;
};

INSTANTIATE_BOTH_KINDS(ClinicUploadRoad);

}  // namespace

TEST_P(ClinicUploadRoad, AnApprovedPrescriptionIsUploadedOnceAfterThePersonDialog)
{
    std::unique_ptr<clinic::TFormMZ_KF> w(clinic::TFormMZ_KF::CreateWithID(nullptr, *dm, "CF1"));
    ASSERT_TRUE(w->prescription().approved());
    ASSERT_TRUE(w->btUpload->isEnabled());

    // A regional interface configured: nothing shown, nothing sent, though the module runs.
    dm->Settings.InsuranceVendor = QStringLiteral("易联众");
    prompter.clear();
    w->btUpload->click();
    EXPECT_TRUE(sent().isEmpty()) << sent().join('|').toStdString();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
    // Only the setting changes back; the module was never stopped, so no new start is needed.
    dm->Settings.InsuranceVendor = insurance::kNational;

    // The person dialog closed without OK: nothing sent.
    testkit::onNextModal([](QWidget* m) {
        ASSERT_NE(qobject_cast<TFormYB_PersonInfo*>(m), nullptr);
        qobject_cast<QDialog*>(m)->reject();
    });
    w->btUpload->click();
    EXPECT_TRUE(sent().isEmpty()) << sent().join('|').toStdString();

    // Confirmed: the steps in order, the signature and the upload shown, each closed by the user.
    QStringList shown;
    bool dialog = false;
    // The dialogs follow one another inside a single click, so each callback arms the next before
    // closing its own window. This one is declared first because the callback for the signature
    // window refers to it.
    const std::function<void(QWidget*)> second = [&](QWidget* m) {
        shown << m->windowTitle();
        m->close();
    };
    const std::function<void(QWidget*)> first = [&](QWidget* m) {
        shown << m->windowTitle();
        testkit::onNextModal(second);
        m->close();
    };
    // The chain is person dialog, signature result, upload result. The next callback is armed
    // before accept(), since the click handler goes on as soon as the dialog ends.
    testkit::onNextModal([&](QWidget* m) {
        dialog = qobject_cast<TFormYB_PersonInfo*>(m) != nullptr;
        testkit::onNextModal(first);
        qobject_cast<QDialog*>(m)->accept();
    });
    prompter.clear();
    w->btUpload->click();
    EXPECT_TRUE(dialog);
    // Requests other than these five are left out, while order and repeats are kept: a step sent
    // twice would appear twice and fail the comparison.
    QStringList steps;
    for (const QString& name : sent())
        if (QStringList{"2201", "2203", "rxUploadChk", "rxFixmedinsSign", "rxFileUpld"}.contains(name))
            steps << name;
    EXPECT_EQ(steps, (QStringList{"2201", "2203", "rxUploadChk", "rxFixmedinsSign", "rxFileUpld"}))
        << sent().join('|').toStdString() << " " << prompter.texts().join('|').toStdString();
    EXPECT_EQ(peer.requestsFor("rxFileUpld").size(), 1);
    EXPECT_EQ(shown, (QStringList{"电子处方签名结果", "电子处方上传结果"}));
    // Earlier messages are allowed, only the last one counts. With no messages the index is -1,
    // and value() then gives an empty string, so the check fails without reading out of range.
    EXPECT_EQ(prompter.texts().value(prompter.texts().size() - 1), QStringLiteral("上传成功！"));
    EXPECT_EQ(db::scalar(conn(), "select SH from CFD_ZB where ID='CF1'").toString(), "T") << "the upload writes nothing";
}
