// Prescriptions from outside in the picker, driven as a pharmacist drives them: the national
// e-prescription page step by step against a scripted national module, the 苓语堂 import from the
// cloud peer, the 鹤汀云诊 pictures and 杏联's code through a scripted prescription assistant.
#include "OutsidePrescriptions.h"
#include "XS_CF_Audit1Form.h"
#include "XS_CF_ChoiceForm.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "base/Passwords.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/InsuranceModules.h"
#include "session/PrescriptionAssistant.h"
#include "ui/DataGrid.h"
#include "ui/InputQueryForm.h"
#include "ui/ShowImageForm.h"
#include "ui/ShowMessageForm.h"

#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <memory>

namespace {

using namespace clinic;

// One name serves as the registration key, the vendor setting and the key to unregister.
// StartInsuranceModule is run after the vendor is set to it, so the three uses must stay the same
// text.
const QString kNational = QStringLiteral("中国医疗保障信息平台");

// What the scripted national module answers, and what it was asked.
struct RxScript {
    bool personConfirmed = true;
    QString voucherToken, voucherRegSn;  // left by the person dialog
    QString qrToken = QStringLiteral("EC-QR");
    // The tests change these members between clicks. The module reads them at the time of each
    // call, so a new value takes effect without starting the module again.
    QList<RxAuthorisation> authorisations;
    bool downloadAnswers = true;
    RxDownload download;
    QString folder;  // where the rendering writes its pictures
    QString verifySerial = QStringLiteral("SV-1");
    QString checkSerial = QStringLiteral("CB-1");
    // Names only, in call order. The arguments list is shorter, because ShowPersonInfo and
    // ReadEcQrcode add nothing to it, so an index in one list does not fit the other.
    QStringList calls;
    QStringList arguments;  // RxAuthQuery: token|regSn; RxCheckUpload: hiRxno|pharmacist token|serial|id|SFZT
    QStringList rendered;
    // While this is null the transaction count stays 0 whatever happens, so prepare has to set it
    // for the check at the end of the sale test to mean anything.
    db::Connection* watched = nullptr;
    int callsInTransaction = 0;
    void note(const QString& call)
    {
        // A depth above 0 means the window made a platform call while holding a database
        // transaction open. Such calls are only counted here; the test that cares compares the
        // count with 0.
        calls << call;
        if (watched && watched->transactionDepth() > 0)
            ++callsInTransaction;
    }
};

// Stands in for the national module. It takes every answer from the shared script and writes down
// what it was asked. It holds a reference and no state of its own, so the script must outlive each
// module made from it.
class RxModule : public InsuranceModule {
public:
    explicit RxModule(RxScript& s) : s_(s) {}
    bool ReadCard(QWidget*, QString&, QString&, int) override { return false; }
    bool ShowPersonInfo(QWidget*) override
    {
        s_.note(QStringLiteral("ShowPersonInfo"));
        return s_.personConfirmed;
    }
    // Not noted as a call. The person dialog's answer and the voucher are separate members of the
    // script, which lets a test confirm the dialog and still leave no voucher behind.
    void LastEcVoucher(QString& token, QString& regSn) const override
    {
        token = s_.voucherToken;
        regSn = s_.voucherRegSn;
    }
    bool OffersEcQrcode() const override { return true; }
    bool ReadEcQrcode(QWidget*, QString& token) override
    {
        // An empty token counts as a failed reading. The patient's query and the pharmacist's
        // review get the same token, so "EC-QR" turns up both in the query's arguments and in the
        // upload's.
        s_.note(QStringLiteral("ReadEcQrcode"));
        token = s_.qrToken;
        return !token.isEmpty();
    }
    bool OffersElectronicPrescriptions() const override { return true; }
    bool RxAuthQuery(QWidget*, const QString& token, const QString& regSn, QList<RxAuthorisation>& found) override
    {
        s_.note(QStringLiteral("RxAuthQuery"));
        s_.arguments << token + u'|' + regSn;
        found = s_.authorisations;
        // An empty list is still a successful answer. The Hubei test depends on this to tell "no
        // prescriptions" from a query that failed.
        return true;
    }
    bool RxInfoDownload(QWidget*, const QString& epcToken, const QString& authRxno, RxDownload& d) override
    {
        s_.note(QStringLiteral("RxInfoDownload"));
        s_.arguments << epcToken + u'|' + authRxno;
        // The answer is filled in whatever downloadAnswers says; only the return value tells
        // success from failure.
        d = s_.download;
        return s_.downloadAnswers;
    }
    bool GenRxFile(QWidget*, int width, int height, const QString& rxFile, QStringList& files) override
    {
        s_.note(QStringLiteral("GenRxFile"));
        // The size asked for is recorded but not used for the pictures, which are 60 by 100. The
        // test reads the request back as "600x1000|RXFILE".
        s_.arguments << QStringLiteral("%1x%2|%3").arg(width).arg(height).arg(rxFile);
        files.clear();
        for (int i = 1; i <= 2; ++i) {
            // The number of pictures rendered so far keeps the names apart. The first rendering
            // writes rx0-1.png and rx0-2.png, the next rx2-1.png and rx2-2.png, so an earlier
            // rendering is not overwritten. The list must therefore grow only after the loop.
            const QString path = s_.folder + QStringLiteral("/rx%1-%2.png").arg(s_.rendered.size()).arg(i);
            QImage picture(60, 100, QImage::Format_RGB32);
            picture.fill(Qt::white);
            // Real files are written because the window loads a picture from disk and the sale
            // test later checks that the files are gone.
            picture.save(path);
            files << path;
        }
        s_.rendered << files;
        return true;
    }
    bool RxInfoVerify(QWidget*, const QString& hiRxno, const QString& trace, const QString& file, const QString& epc,
                      bool, QString& serial) override
    {
        s_.note(QStringLiteral("RxInfoVerify"));
        // Four parts in the order number, trace code, file, token, as in
        // "HI-001|TRACE-1|RXFILE|EPC-2". The unnamed flag is left out, so no test sees its value.
        s_.arguments << QStringList{hiRxno, trace, file, epc}.join(u'|');
        serial = s_.verifySerial;
        return !serial.isEmpty();
    }
    bool RxCheckUpload(QWidget*, const QString& hiRxno, const QString& epc, const QString& pharmacistToken,
                       const QString& signSerial, const QString& idNumber, const QVariantMap& header,
                       QString& serial) override
    {
        s_.note(QStringLiteral("RxCheckUpload"));
        // Six parts in this order: prescription number, access token, pharmacist's token,
        // verification serial, id number and the header's SFZT. The last shows which state the
        // header had when it was handed over, before anything is read back from the database.
        s_.arguments << QStringList{hiRxno, epc, pharmacistToken, signSerial, idNumber,
                                    header.value(QStringLiteral("SFZT")).toString()}
                            .join(u'|');
        serial = s_.checkSerial;
        return !serial.isEmpty();
    }

private:
    RxScript& s_;
};

// The assistant's answers by action, and the arguments it was given.
struct AssistantScript {
    // The key is the action alone, such as "TrxCreateQrcode", without the arguments that follow
    // the colon in calls.
    QMap<QString, AssistantAnswer> answers;
    QStringList calls;
};

// Each method packs its action and arguments into one string and leaves the rest to run, so calls
// shows both what was asked and with which values.
class ScriptedAssistant : public PrescriptionAssistant {
public:
    explicit ScriptedAssistant(AssistantScript& s) : s_(s) {}
    bool MiTrxSubmit(const QString& number, AssistantAnswer& a) override { return run("TrxSubmit:" + number, a); }
    bool MiTrxCreateQrcode(const QString& number, const QString& dept, AssistantAnswer& a) override
    {
        return run("TrxCreateQrcode:" + number + "|" + dept, a);
    }
    bool MiTrxDownloadImage(const QString& hiRxno, AssistantAnswer& a) override
    {
        return run("TrxDownloadImage:" + hiRxno, a);
    }

private:
    bool run(const QString& call, AssistantAnswer& a)
    {
        s_.calls << call;
        // The text before the first colon picks the answer: "TrxCreateQrcode:XL1|01" looks up
        // "TrxCreateQrcode". An action without a scripted answer gets a default-constructed one.
        a = s_.answers.value(call.section(u':', 0, 0));
        // The call itself always succeeds. A refusal is scripted through the code inside the
        // answer, which the window has to look at.
        return true;
    }
    AssistantScript& s_;
};

// Only the number and the token differ between authorisations, so those two values show which row
// a later call came from.
RxAuthorisation authorisation(const char* no, const char* token)
{
    RxAuthorisation a;
    a.prscTime = QStringLiteral("2026-12-30 09:00:00");
    a.fixmedinsName = QStringLiteral("市一医院");
    a.deptName = QStringLiteral("内科");
    a.diseName = QStringLiteral("感冒");
    a.valiEndTime = QStringLiteral("2027-01-02 09:00:00");
    a.authRxno = QString::fromLatin1(no);
    a.epcToken = QString::fromLatin1(token);
    a.expiresIn = 600;
    return a;
}

// One medicine line as the platform sends it. The total becomes ZL, sinDoscnt 0.5 becomes YL and
// usedFrquName becomes PCMC. No maker is given, which is why the test expects SCCJ to stay null.
QVariantMap element(const char* code, const char* name, double total)
{
    return {{QStringLiteral("medListCodg"), QString::fromLatin1(code)}, {QStringLiteral("drugGenname"), QString::fromUtf8(name)},
            {QStringLiteral("drugSpec"), QStringLiteral("0.25g*24")},   {QStringLiteral("drugDosform"), QStringLiteral("胶囊")},
            {QStringLiteral("drugTotlcnt"), total},                      {QStringLiteral("sinDoscnt"), 0.5},
            {QStringLiteral("usedFrquName"), QStringLiteral("一日三次")}, {QStringLiteral("medcDays"), 3}};
}

// Department 01 (一店) with the reviewing pharmacist 孙药师 (password "pw"); medicines matched to
// catalogue codes: Y1 exactly, Y2 by a western code's first 14 characters, Y3 by a Chinese
// medicine's first 11, Y4 by the whole of another code.
class OutsidePrescriptionsTest : public testkit::DataModuleTest {
protected:
    // Runs the base preparation first, since dm and conn() are used right after it. Then come the
    // operator, the master data, the two scripted services and the platform's default answers,
    // which a test may still change before it clicks.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = QStringLiteral("张三");
        dm->OperatorCode = "0101";
        dm->OperatorDept = "01";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2026, 12, 30);
        // The departments are replaced as a whole, so 01 is the only one the window can find.
        db::exec(conn(), "delete from BM_BM");
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, LX, QY_FLAG) values ('01', '一店', '*', '自营', 'T')");
        // The password is stored as a hash, while reviewAs types the plain "pw". The id number
        // 110101 and GJBM G1 come back later, in the upload's arguments and in the saved
        // prescription.
        db::exec(conn(), "insert into BM_YG (BM, MC, BMBM, GW, ZC, SFZH, GJBM, MM, QY_FLAG) values "
                         "('Y01', '孙药师', '01', '处方审核岗', '药师', '110101', 'G1', :mm, 'T')",
                 {{"mm", Passwords::Hash("pw")}});
        // Y3b goes in before Y3 on purpose of the lookup: both share the prefix Z0100001234, so
        // the expected Y3 must come from the order of the codes and not from the order of
        // insertion.
        db::exec(conn(), "insert into BM_YP (BM, MC, GG, JXMC, CDMC, SCCJ, JLDW, YBBM, QY_FLAG) values "
                         "('Y1', '阿莫西林胶囊', '0.25g', '胶囊', '山东', '鲁药', '盒', 'XJ01CAA001E001010101', 'T'), "
                         "('Y2', '头孢胶囊', '0.5g', '胶囊', '河北', '冀药', '盒', 'XJ01DBB002E00299', 'T'), "
                         "('Y3b', '板蓝根', '10g', '颗粒', '安徽', '皖药', '袋', 'Z0100001234-B', 'T'), "
                         "('Y3', '板蓝根', '10g', '颗粒', '安徽', '皖药', '袋', 'Z0100001234-A', 'T'), "
                         "('Y4', '维生素', '1g', '片', '江苏', '苏药', '瓶', 'T0001-ALL', 'T')");
        ASSERT_TRUE(pictures.isValid());
        script.folder = pictures.path();
        script.watched = &dm->MainConnection;
        // The factories are registered before StartInsuranceModule, which needs one under the
        // vendor's name. They capture the fixture and hand out objects that refer to its scripts.
        InsuranceModules::Register(kNational, [this] { return std::make_unique<RxModule>(script); });
        PrescriptionAssistants::Register([this] { return std::make_unique<ScriptedAssistant>(assistant); });
        dm->Settings.InsuranceVendor = kNational;
        dm->StartInsuranceModule();
        script.authorisations = {authorisation("AUTH1", "EPC-1"), authorisation("AUTH2", "EPC-2")};
        RxDownload& d = script.download;
        d.hiRxno = "HI-001";
        d.rxFile = "RXFILE";
        d.rxTraceCode = "TRACE-1";
        d.fixmedinsCode = "H001";
        d.fixmedinsName = QStringLiteral("市一医院");
        d.prscTime = "2026-12-30 09:00:00";
        d.prscDeptName = QStringLiteral("呼吸内科");
        d.valiEndTime = "2027-01-02 09:00:00";
        d.rxTypeName = QStringLiteral("西药处方");
        d.longRxFlag = "0";
        // The order of these values matters. The third becomes XM, "35" becomes NL, "2" becomes XB
        // 女, "J00" becomes JBBM and the last becomes ZDJG.
        d.rxOtpinfo = {"11", "1", QStringLiteral("李四"), "35", "2", "J00", QStringLiteral("感冒")};
        // The second element has no match: the lines keep the elements' positions 1 and 3.
        d.rxDetlList = {element("XJ01CAA001E001010101", "阿莫西林胶囊", 2), element("XQ99", "未对照药", 1),
                        element("XJ01DBB002E00211", "头孢胶囊", 3)};
    }
    void TearDown() override
    {
        dm->Settings.InsuranceVendor = QStringLiteral("无");
        if (dm)
            dm->StartInsuranceModule();
        InsuranceModules::Unregister(kNational);
        // The factories point into this fixture, so they must not stay registered after it is
        // gone. The 杏联 test has already unregistered the assistant by this point, so a second call
        // has to be harmless.
        PrescriptionAssistants::Unregister();
        DataModuleTest::TearDown();
    }
    // Opens on tab 1, the electronic prescriptions. Tests that work on the list of stored
    // prescriptions switch to tab 0 themselves.
    std::unique_ptr<TFormXS_CF_Choice> open()
    {
        std::unique_ptr<TFormXS_CF_Choice> w(TFormXS_CF_Choice::CreateFor(nullptr, *dm, nullptr, QString()));
        w->show();
        w->PageControl1->setCurrentIndex(1);
        return w;
    }
    // The statement must contain the :id placeholder, as the id is bound and not pasted in.
    QVariant stored(const QString& sql, const QString& id)
    {
        return db::scalar(conn(), sql, {{"id", id}});
    }
    // The on-site review dialog answered by 孙药师: the e-voucher read, the password typed, the result.
    static void reviewAs(bool approve)
    {
        // Has to be called before the click that opens the dialog: a modal dialog keeps that click
        // from returning until it is closed, so the answer must already be waiting.
        testkit::onNextModal([approve](QWidget* w) {
            auto* d = qobject_cast<TFormXS_CF_Audit1*>(w);
            ASSERT_NE(d, nullptr);
            d->ComboBox_SFYS->setEditText(QStringLiteral("孙药师"));
            d->btGetToken->click();
            d->Edit_Password->setText("pw");
            (approve ? d->RadioButton1 : d->RadioButton2)->setChecked(true);
            d->btSure->click();
        });
    }
    // Query, download, verify: the road up to the review.
    void downloadAndVerify(TFormXS_CF_Choice& w)
    {
        // Each step turns on the button for the next one, so the checks between the clicks also
        // test the order of the steps. No row is picked here; the window's own current row is
        // used.
        w.btnQueryDzcf->click();
        ASSERT_TRUE(w.btnDownloadDzcf->isEnabled());
        w.btnDownloadDzcf->click();
        ASSERT_TRUE(w.btnDownloadVerifyDzcf->isEnabled());
        w.btnDownloadVerifyDzcf->click();
        ASSERT_TRUE(w.btnAuthDzcf->isEnabled());
    }
    // Counts the whole table and not one id, so a test that expects 0 also catches a row stored
    // under an unexpected number.
    int prescriptions() { return db::scalar(conn(), "select count(*) from CFD_ZB").toInt(); }

    // The folder lives as long as the fixture. Pictures that vanish while a test is still running
    // were therefore removed by the window and not by this object.
    QTemporaryDir pictures;
    RxScript script;
    AssistantScript assistant;
};

}  // namespace

// The catalogue code finds its local medicine: exactly, else by the prefix of its kind; the lowest
// code when several share the prefix.
TEST_P(OutsidePrescriptionsTest, TheCatalogueCodeFindsItsMedicine)
{
    // Prefixes traced: XJ01DBB002E00211 is cut to its first 14 characters, XJ01DBB002E002, which
    // also begins Y2's XJ01DBB002E00299. XJ01DBB002E0 has only 12 and is used whole. T0001 begins
    // T0001-ALL and finds Y4, but T0001-X does not begin it and finds nothing. Taken as a LIKE
    // pattern, T____-ALL would have matched Y4.
    const struct {
        const char* code;
        const char* prefix;
        const char* medicine;
    } cases[] = {
        {"XJ01CAA001E001010101", "XJ01CAA001E001", "Y1"},
        {"XJ01DBB002E00211", "XJ01DBB002E002", "Y2"},
        {"XJ01DBB002E0", "XJ01DBB002E0", "Y2"},
        {"Z0100001234-C", "Z0100001234", "Y3"},
        {"T0001", "T0001", "Y4"},
        {"T0001-X", "T0001-X", ""},
        {"XQ99", "XQ99", ""},
        {"", "", ""},
        // A code's own "%" and "_" match only themselves.
        {"T0%", "T0%", ""},
        {"T____-ALL", "T____-ALL", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(InsuranceCodePrefix(c.code), QString(c.prefix));
        EXPECT_EQ(MedicineOfInsuranceCode(conn(), c.code), QString(c.medicine));
    }
    for (const auto& [code, sex] : {std::pair{"1", "男"}, std::pair{"2", "女"}, std::pair{"9", ""}, std::pair{"", ""}})
        EXPECT_EQ(SexOfPlatformCode(code), QString::fromUtf8(sex)) << code;
    EXPECT_EQ(SplitPrescriptionQr("x|R001|鹤汀云诊|张三|35|男"),
              (QStringList{"x", "R001", QStringLiteral("鹤汀云诊"), QStringLiteral("张三"), "35", QStringLiteral("男")}));
    // Four parts are a, b c, d and e: a blank separates just as the bar does, unless it stands
    // inside quotes.
    EXPECT_EQ(SplitPrescriptionQr("a|\"b c\"|d e").size(), 4);
}

// Query by QR code, download, verify, review on site, save and choose: what is stored and what
// the till takes; every platform call outside a transaction; the pictures gone with the window.
TEST_P(OutsidePrescriptionsTest, ThePharmacistTakesAnElectronicPrescriptionForTheSale)
{
    auto w = open();
    EXPECT_TRUE(w->PageControl1->isTabEnabled(1));
    EXPECT_EQ(w->btnAuthDzcf->text(), QStringLiteral("审核"));
    // Nothing has been queried yet, so each later step must be off; the buttons come on one by one
    // as the test goes on.
    for (QPushButton* b : {w->btnDownloadDzcf, w->btnDownloadVerifyDzcf, w->btnAuthDzcf, w->btnSelectDzcf})
        EXPECT_FALSE(b->isEnabled()) << b->text().toStdString();

    w->btnQueryDzcf->click();
    EXPECT_EQ(script.calls, (QStringList{"ReadEcQrcode", "RxAuthQuery"}));
    // Nothing follows the bar: the way through the QR code passes a token but no registration
    // number, unlike the person dialog in the Hubei test.
    EXPECT_EQ(script.arguments.value(0), "EC-QR|");
    ASSERT_EQ(w->authorisations().count(), 2);
    EXPECT_EQ(w->authorisations().value(1, "authRxno").toString(), "AUTH2");
    EXPECT_EQ(w->authorisations().value(0, "expiresIn").toString(), "600");
    // The column has to exist before its hidden state means anything. The token stays in the row
    // set because the download needs it.
    const int token = w->DBGridEh3->columnOf("epcToken");
    ASSERT_GE(token, 0);
    EXPECT_TRUE(w->DBGridEh3->view()->isColumnHidden(token)) << "the access token is never shown";
    EXPECT_TRUE(w->btnDownloadDzcf->isEnabled());

    // The second row is picked because its token and number differ from the first's. "EPC-2|AUTH2"
    // below then proves that the current row is the one downloaded.
    w->DBGridEh3->view()->setCurrentIndex(w->DBGridEh3->view()->model()->index(1, 0));
    prompter.clear();
    w->btnDownloadDzcf->click();
    EXPECT_EQ(script.arguments.value(1), "EPC-2|AUTH2");
    EXPECT_EQ(script.arguments.value(2), "600x1000|RXFILE");
    // A medicine without a match is reported by name and code but does not stop the download; the
    // other two lines are still taken.
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("未对照药(医保目录编码:XQ99)没有做目录对照")});
    RowSet& h = w->downloadedHeader();
    ASSERT_EQ(h.count(), 1);
    // The id is given at download, before anything is stored. It is copied here because the same
    // number must be found later in the database and in ChosenID.
    const QString id = h.value(0, "ID").toString();
    EXPECT_FALSE(id.isEmpty());
    // Most of these come from the scripted download: CFLY is the hospital, KSMC its department and
    // CFLX the type name. The maker ZDR and the department's BMBM and BMMC are local, from the
    // session's operator and department 01.
    const std::pair<const char*, const char*> header[] = {
        {"XM", "李四"},   {"XB", "女"},          {"NL", "35"},           {"JBBM", "J00"},     {"ZDJG", "感冒"},
        {"SFZT", "1"},    {"ZDR", "张三"},       {"BMBM", "01"},         {"BMMC", "一店"},    {"CFLX", "西药处方"},
        {"CFLY", "市一医院"}, {"CFYS", "***"},   {"KSMC", "呼吸内科"},   {"YJ", "F"},         {"SH", "F"},
        {"hi_rxno", "HI-001"}};
    for (const auto& [column, value] : header)
        EXPECT_EQ(h.value(0, column).toString(), QString::fromUtf8(value)) << column;
    EXPECT_EQ(h.value(0, "RQ").toDateTime(), QDateTime(QDate(2026, 12, 30), QTime(9, 0)));
    RowSet& l = w->downloadedLines();
    ASSERT_EQ(l.count(), 2);
    EXPECT_EQ(l.value(0, "YPBM").toString(), "Y1");
    EXPECT_EQ(l.value(1, "YPBM").toString(), "Y2");
    EXPECT_EQ(l.value(0, "NB").toInt(), 1);
    EXPECT_EQ(l.value(1, "NB").toInt(), 3);
    EXPECT_EQ(l.value(1, "XH").toInt(), 3);
    EXPECT_EQ(l.value(1, "ZL").toDouble(), 3);
    EXPECT_EQ(l.value(1, "YL").toDouble(), 0.5);
    EXPECT_EQ(l.value(1, "PCMC").toString(), QStringLiteral("一日三次"));
    EXPECT_TRUE(l.value(1, "SCCJ").isNull()) << "absent members leave their columns";
    EXPECT_EQ(prescriptions(), 0) << "downloaded into the window only";
    EXPECT_TRUE(w->Memo1->toPlainText().startsWith(QStringLiteral("  医保处方编号：HI-001\n\n  处方追溯码：TRACE-1\n\n")));
    // The memo shows the platform's own code 2, while the header row above holds the translated 女.
    EXPECT_TRUE(w->Memo2->toPlainText().contains(QStringLiteral("  性别：2\n\n  主诊断：感冒\n\n")));
    EXPECT_FALSE(w->WebBrowser1->pixmap().isNull());
    // A copy, since the list belongs to the window and is still needed after the window is
    // destroyed.
    const QStringList files = w->RxImageFiles;
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(w->btnDownloadVerifyDzcf->isEnabled());
    EXPECT_FALSE(w->btnAuthDzcf->isEnabled());

    w->btnDownloadVerifyDzcf->click();
    EXPECT_EQ(script.arguments.value(3), "HI-001|TRACE-1|RXFILE|EPC-2");
    EXPECT_EQ(w->RxSignVerifySn, "SV-1");
    ASSERT_TRUE(w->btnAuthDzcf->isEnabled());

    reviewAs(true);
    w->btnAuthDzcf->click();
    // The state sent is already 4 although the downloaded header had 1, so the approval is put
    // into the header before the upload. 110101 is the id number stored for the pharmacist Y01,
    // and EC-QR is the token read in the dialog.
    EXPECT_EQ(script.arguments.value(4), "HI-001|EPC-2|EC-QR|SV-1|110101|4");
    EXPECT_EQ(w->RxCheckBizSn, "CB-1");
    EXPECT_EQ(stored("select SFZT from CFD_ZB where ID=:id", id).toString(), "4");
    EXPECT_EQ(stored("select SH from CFD_ZB where ID=:id", id).toString(), "T");
    EXPECT_EQ(stored("select SFYS from CFD_ZB where ID=:id", id).toString(), QStringLiteral("孙药师"));
    EXPECT_EQ(stored("select GJBM from CFD_ZB where ID=:id", id).toString(), "G1");
    EXPECT_EQ(stored("select hi_rxno from CFD_ZB where ID=:id", id).toString(), "HI-001");
    EXPECT_EQ(stored("select count(*) from CFD_MX where ID=:id", id).toInt(), 2);
    EXPECT_FALSE(w->btnAuthDzcf->isEnabled());
    ASSERT_TRUE(w->btnSelectDzcf->isEnabled());

    w->btnSelectDzcf->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(w->ChosenID, id);
    EXPECT_EQ(w->ChosenName, QStringLiteral("李四"));
    EXPECT_EQ(w->HiRxNo, "HI-001");
    EXPECT_EQ(w->RxCheckBizSn, "CB-1");
    // Covers the query, download, rendering, verification and upload of the whole test, since the
    // count is never reset.
    EXPECT_EQ(script.callsInTransaction, 0);
    // The files must still be there after the choice. Without this check, their absence after the
    // reset would not show that closing the window removed them.
    for (const QString& f : files)
        EXPECT_TRUE(QFile::exists(f));
    w.reset();
    for (const QString& f : files)
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
}

// 湖北 asks the person dialog first; cancelled or without a voucher nothing is queried. An empty
// answer after a full one empties the list and says so.
TEST_P(OutsidePrescriptionsTest, HubeiQueriesThroughThePersonDialog)
{
    // Set before the window is opened, so the test does not depend on whether the district is read
    // at opening or at the click.
    dm->Settings.YB_District = QStringLiteral("湖北");
    auto w = open();
    script.personConfirmed = false;
    w->btnQueryDzcf->click();
    EXPECT_EQ(script.calls, QStringList{"ShowPersonInfo"});
    script.personConfirmed = true;
    w->btnQueryDzcf->click();
    EXPECT_EQ(script.calls.count("RxAuthQuery"), 0) << "no voucher, no query";
    script.voucherToken = "EC-HB";
    script.voucherRegSn = "REG-7";
    w->btnQueryDzcf->click();
    // A single entry for three clicks: the cancelled dialog and the missing voucher did not reach
    // the platform.
    EXPECT_EQ(script.arguments, QStringList{"EC-HB|REG-7"});
    EXPECT_EQ(script.calls.count("ReadEcQrcode"), 0);
    EXPECT_EQ(w->authorisations().count(), 2);

    script.authorisations.clear();
    prompter.clear();
    w->btnQueryDzcf->click();
    EXPECT_EQ(w->authorisations().count(), 0);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("无电子处方")});
    EXPECT_FALSE(w->btnDownloadDzcf->isEnabled());
}

// Remote review: "提交" stores state 2 and leaves the choice off; a cancelled on-site review writes
// nothing and leaves the buttons.
TEST_P(OutsidePrescriptionsTest, SubmittingOrCancellingTheReview)
{
    // SFLX 0 makes the button read 提交 and 1 selects the review on site. It is written before each
    // window is opened.
    dm->IniDefault->WriteInteger("CFD", "SFLX", 0);
    {
        // The inner block closes the first window before the tables are cleared and the second one
        // is opened.
        auto w = open();
        EXPECT_EQ(w->btnAuthDzcf->text(), QStringLiteral("提交"));
        downloadAndVerify(*w);
        prompter.clear();
        w->btnAuthDzcf->click();
        const QString id = w->downloadedHeader().value(0, "ID").toString();
        EXPECT_EQ(stored("select SFZT from CFD_ZB where ID=:id", id).toString(), "2");
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("提交成功！")});
        EXPECT_FALSE(w->btnAuthDzcf->isEnabled());
        EXPECT_FALSE(w->btnSelectDzcf->isEnabled());
        EXPECT_EQ(script.calls.count("RxCheckUpload"), 0);
    }
    // The second window downloads HI-001 again. Were the first one still stored, it would be
    // reported as existing and no review could follow; the count of 0 below needs the empty table
    // as well.
    db::exec(conn(), "delete from CFD_MX");
    db::exec(conn(), "delete from CFD_ZB");
    dm->IniDefault->WriteInteger("CFD", "SFLX", 1);
    auto w = open();
    downloadAndVerify(*w);
    testkit::onNextModal([](QWidget* d) { qobject_cast<TFormXS_CF_Audit1*>(d)->btCancel->click(); });
    w->btnAuthDzcf->click();
    EXPECT_EQ(prescriptions(), 0);
    EXPECT_EQ(script.calls.count("RxCheckUpload"), 0);
    EXPECT_TRUE(w->btnAuthDzcf->isEnabled());
    EXPECT_FALSE(w->btnSelectDzcf->isEnabled());
    // The window's own header must still hold state 1 after the cancel, so that the review can be
    // started again from the same row.
    EXPECT_EQ(w->downloadedHeader().value(0, "SFZT").toString(), "1");
}

// A prescription whose platform number is stored already is shown, not downloaded again; a
// review the platform accepted whose save failed is saved by the next 审核 without a second upload.
TEST_P(OutsidePrescriptionsTest, OneLocalPrescriptionPerPlatformPrescription)
{
    // Carries the same platform number as the scripted download but a local id of its own, so the
    // message can be seen to name the stored prescription.
    db::exec(conn(), "insert into CFD_ZB (ID, SFZT, SH, YJ, YY, hi_rxno) values ('OLD1', '4', 'T', 'F', 'F', 'HI-001')");
    auto w = open();
    w->btnQueryDzcf->click();
    QString heading, shown;
    testkit::onNextModal([&](QWidget* d) {
        auto* f = qobject_cast<TFormShowMessage*>(d);
        ASSERT_NE(f, nullptr);
        heading = f->Label1->text();
        shown = f->RichEdit1->toPlainText();
        f->btOK->click();
    });
    // The platform number is part of the download's answer and not of the authorisation row, so
    // the match with OLD1 can only be found once that answer is in.
    w->btnDownloadDzcf->click();
    EXPECT_EQ(heading, QStringLiteral("处方已存在，单号是："));
    EXPECT_EQ(shown, "OLD1");
    EXPECT_FALSE(w->btnDownloadVerifyDzcf->isEnabled());
    EXPECT_EQ(prescriptions(), 1);

    // The same window goes on with another number, which shows that the refused download did not
    // block the next one.
    script.download.hiRxno = "HI-002";
    w->btnDownloadDzcf->click();
    w->btnDownloadVerifyDzcf->click();
    const QString id = w->downloadedHeader().value(0, "ID").toString();
    // Another writer takes the number meanwhile: the save fails.
    db::exec(conn(), "insert into CFD_ZB (ID, SFZT, SH, YJ, YY) values (:id, '1', 'F', 'F', 'F')", {{"id", id}});
    // One answer is prepared for two clicks on 审核. The second click must therefore do without the
    // dialog and reuse the review already given.
    reviewAs(true);
    prompter.clear();
    w->btnAuthDzcf->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("保存失败，"))) << prompter.last().text.toStdString();
    // The upload's serial survives the failed save. It is what lets the next click save without
    // uploading again.
    EXPECT_EQ(w->RxCheckBizSn, "CB-1");
    EXPECT_FALSE(w->btnSelectDzcf->isEnabled());
    // Takes the blocking row away so that the same id can now be stored.
    db::exec(conn(), "delete from CFD_ZB where ID=:id", {{"id", id}});
    w->btnAuthDzcf->click();
    // One upload in total for both clicks, while the checks below show that the second click
    // stored state 4.
    EXPECT_EQ(script.calls.count("RxCheckUpload"), 1);
    EXPECT_EQ(stored("select SFZT from CFD_ZB where ID=:id", id).toString(), "4");
    EXPECT_EQ(stored("select hi_rxno from CFD_ZB where ID=:id", id).toString(), "HI-002");
    EXPECT_TRUE(w->btnSelectDzcf->isEnabled());
}

// Without a module that offers the e-prescriptions the page stays off.
TEST_P(OutsidePrescriptionsTest, ThePageNeedsTheNationalModule)
{
    dm->Settings.InsuranceVendor = QStringLiteral("无");
    // The fixture has already started the national module, so the changed vendor takes effect only
    // through another start.
    dm->StartInsuranceModule();
    auto w = open();
    EXPECT_FALSE(w->PageControl1->isTabEnabled(1));
}

// 鹤汀云诊's pictures are fetched once, when an approved prescription without them is chosen; a
// refusal or a name that is no plain picture name stops the choice and stores nothing.
TEST_P(OutsidePrescriptionsTest, PlatformPicturesAreFetchedOnceAtChoosing)
{
    db::exec(conn(), "insert into CFD_ZB (ID, RQ, SFZT, SH, YJ, YY, BMBM, CFLY, hi_rxno, XM) values "
                     "('HT1', :rq, '4', 'T', 'T', 'F', '01', '鹤汀云诊', 'HTNO-1', '王五')",
             {{"rq", QDateTime(QDate(2026, 12, 30), QTime(8, 0))}});
    const QString files = "select image_files from CFD_ZB where ID=:id";
    // The order matters. The three refusals store no name, so each following case fetches again;
    // the accepted ht1.jpg must come last because nothing is fetched after it. The two bad names
    // come with code 0: an answer that reports success still has its file name checked.
    const struct {
        const char* code;
        const char* data;
        const char* message;  // empty: chosen
    } cases[] = {
        {"1", "", "下载[鹤汀云诊]处方图片失败，平台无图片"},
        {"0", "../x.jpg", "下载[鹤汀云诊]处方图片失败，图片文件名[../x.jpg]不是下载目录中的图片文件名"},
        {"0", "run.exe", "下载[鹤汀云诊]处方图片失败，图片文件名[run.exe]不是下载目录中的图片文件名"},
        {"0", "ht1.jpg", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        assistant.answers["TrxDownloadImage"] = {c.code, QStringLiteral("平台无图片"), QString::fromLatin1(c.data)};
        auto w = open();
        w->PageControl1->setCurrentIndex(0);
        ASSERT_EQ(w->rows().count(), 1);
        w->setCurrentRow(0);
        prompter.clear();
        w->btChoice->click();
        if (*c.message) {
            EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_NE(w->result(), QDialog::Accepted);
            EXPECT_TRUE(stored(files, "HT1").toString().isEmpty());
        } else {
            EXPECT_EQ(w->result(), QDialog::Accepted);
            EXPECT_EQ(w->ChosenID, "HT1");
            EXPECT_EQ(stored(files, "HT1").toString(), "ht1.jpg");
        }
    }
    // One fetch for each of the four cases, the refused ones included. The choice after this must
    // leave the total at 4.
    EXPECT_EQ(assistant.calls.count("TrxDownloadImage:HTNO-1"), 4);
    auto w = open();
    w->PageControl1->setCurrentIndex(0);
    w->setCurrentRow(0);
    w->btChoice->click();
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(assistant.calls.size(), 4) << "fetched once";
}

// 杏联's prescribing code: offered for a prescription being written or returned; a refusal is
// told, an answer shown; no assistant is named.
TEST_P(OutsidePrescriptionsTest, XinglianPrescribingCode)
{
    db::exec(conn(), "insert into CFD_ZB (ID, RQ, SFZT, SH, YJ, YY, BMBM, CFLY) values "
                     "('XL1', :rq, '1', 'F', 'T', 'F', '01', '杏联互联网医院'), ('XL4', :rq, '4', 'T', 'T', 'F', '01', '杏联')",
             {{"rq", QDateTime(QDate(2026, 12, 30), QTime(8, 0))}});
    auto w = open();
    w->PageControl1->setCurrentIndex(0);
    ASSERT_EQ(w->rows().count(), 2);
    // The test does not rely on the order of the list: it looks up where XL1 stands, and 1 - first
    // is then the row of XL4.
    const int first = w->rows().value(0, "ID").toString() == "XL1" ? 0 : 1;
    w->setCurrentRow(1 - first);
    EXPECT_FALSE(w->btShowImg->isEnabled()) << "approved";
    w->setCurrentRow(first);
    ASSERT_TRUE(w->btShowImg->isEnabled());

    // Any scripted code but "0" serves as a refusal in these tests; the message is shown after the
    // window's own words.
    assistant.answers["TrxCreateQrcode"] = {"9", QStringLiteral("服务不可用"), {}};
    prompter.clear();
    w->btShowImg->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("重新生成小程序码失败，服务不可用")});
    // The call carries the prescription's own id and its department, not a platform number.
    EXPECT_EQ(assistant.calls, QStringList{"TrxCreateQrcode:XL1|01"});

    assistant.answers["TrxCreateQrcode"] = {"0", "", QStringLiteral("https://qr.example/x.png")};
    QString caption;
    testkit::onNextModal([&](QWidget* d) {
        caption = d->windowTitle();
        d->close();
    });
    w->btShowImg->click();
    EXPECT_EQ(caption, QStringLiteral("扫码开方"));

    // Done while the window is open, so the message shows that the assistant is looked up at the
    // click and not kept from the time of opening.
    PrescriptionAssistants::Unregister();
    prompter.clear();
    w->btShowImg->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("处方助手尚未提供！")});
}

// 苓语堂: imported under "lyt" + the number as typed without blanks, the master data of a known
// code and the service's own of an unknown one; twice only "该处方已存在！"; a write that fails
// stores nothing.
TEST_P(OutsidePrescriptionsTest, ImportingAnOnlineConsultationsPrescription)
{
    // Declared before the window, so the window is destroyed first and never outlives the peer it
    // talks to.
    testkit::FakeWebPeer peer;
    useFakeCloud(peer);
    dm->Settings.AppId = QStringLiteral("app1");
    // Y1 is a known medicine and its name, spec and maker are deliberately wrong here, so the
    // stored values show which source won. NOPE is unknown and can only be stored with the
    // service's values.
    peer.answerJson("/api/vuz/GetPrescriptionInfo",
                    R"({"code":1,"data":{"custName":"王芳","custSex":"女","age":"30","custPhone":"139",)"
                    R"("syptmFlag":"咳嗽","pharmName":"钱医生","startTime":"2026-12-30 10:20:00","drugs":[)"
                    R"({"drugErpNo":"Y1","drugNum":"2","drugName":"别名","spec":"x","drugCompany":"y","drugUnit":"z"},)"
                    R"({"drugErpNo":"NOPE","drugNum":"1","drugName":"外来药","spec":"10ml","drugCompany":"外厂","drugUnit":"支"}]}})");
    auto w = open();
    w->PageControl1->setCurrentIndex(0);
    ASSERT_TRUE(w->btLoadLyt->isEnabled());
    // Prepares the answer to the input dialog and must be called before the click on the import
    // button. It keeps only the pointer to the number, which is enough for the string literals
    // passed here.
    const auto type = [](const char* number) {
        testkit::onNextModal([number](QWidget* d) {
            auto* f = qobject_cast<TFormInputQuery*>(d);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->windowTitle(), QStringLiteral("提取处方"));
            QTest::keyClicks(f->Edit1, QString::fromUtf8(number));
            f->btOK->click();
        });
    };
    type("  R9 ");
    prompter.clear();
    w->btLoadLyt->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("提取成功！")});
    // The blanks typed around R9 are gone from the request, and the stored id is lytR9.
    EXPECT_TRUE(peer.last().query.startsWith("id=R9&"));
    const auto value = [&](const char* sql) { return stored(QString::fromLatin1(sql), "lytR9").toString(); };
    EXPECT_EQ(value("select XM from CFD_ZB where ID=:id"), QStringLiteral("王芳"));
    EXPECT_EQ(value("select CFLY from CFD_ZB where ID=:id"), QStringLiteral("苓语堂"));
    EXPECT_EQ(value("select JBBM from CFD_ZB where ID=:id"), "01");
    EXPECT_EQ(value("select SFZT from CFD_ZB where ID=:id"), "1");
    EXPECT_EQ(value("select BMMC from CFD_ZB where ID=:id"), QStringLiteral("一店"));
    EXPECT_EQ(value("select CFYS from CFD_ZB where ID=:id"), QStringLiteral("钱医生"));
    EXPECT_EQ(stored("select RQ from CFD_ZB where ID=:id", "lytR9").toDateTime(), QDateTime(QDate(2026, 12, 30), QTime(10, 20)));
    // Lines are numbered from 0 here, unlike the platform's prescriptions, whose lines start at 1.
    // This first line takes its name and maker from BM_YP instead of the 别名 and y that the service
    // sent.
    EXPECT_EQ(value("select YPMC from CFD_MX where ID=:id and NB=0"), QStringLiteral("阿莫西林胶囊"));
    EXPECT_EQ(value("select SCCJ from CFD_MX where ID=:id and NB=0"), QStringLiteral("鲁药"));
    EXPECT_EQ(value("select ZL from CFD_MX where ID=:id and NB=0").toDouble(), 2);
    EXPECT_EQ(value("select YPMC from CFD_MX where ID=:id and XH=1"), QStringLiteral("外来药"));
    EXPECT_EQ(value("select JLDW from CFD_MX where ID=:id and XH=1"), QStringLiteral("支"));
    // The service sends no dosage form and there is no local medicine to take one from, so the
    // column stays null.
    EXPECT_TRUE(stored("select JXMC from CFD_MX where ID=:id and XH=1", "lytR9").isNull());
    EXPECT_EQ(w->rows().value(w->currentRow(), "ID").toString(), "lytR9") << "the list again, on the import";

    type("R9");
    prompter.clear();
    w->btLoadLyt->click();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("该处方已存在！")});
    // Still the one request of the first import: the stored number is found before the cloud is
    // asked.
    EXPECT_EQ(peer.requests().size(), 1);

    // A stray line already holds the first line's key: the write fails and nothing of the
    // prescription is stored.
    db::exec(conn(), "insert into CFD_MX (ID, XH, NB, YPBM) values ('lytR10', 0, 0, 'Y1')");
    type("R10");
    prompter.clear();
    w->btLoadLyt->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("保存处方失败！"))) << prompter.last().text.toStdString();
    // The header must not be left behind when a line fails. The one line counted next is the stray
    // one inserted above.
    EXPECT_EQ(stored("select count(*) from CFD_ZB where ID=:id", "lytR10").toInt(), 0);
    EXPECT_EQ(stored("select count(*) from CFD_MX where ID=:id", "lytR10").toInt(), 1);
}

// The TEST_P bodies above run only through an instantiation of the suite; without this line none
// of them would be carried out.
INSTANTIATE_BOTH_KINDS(OutsidePrescriptionsTest);
