// A pre-settled till sale saved through the national platform's module against its stand-in, on
// both kinds: settled once at the save, reversed once by the settling message's id when the
// posting fails or the answer is lost, never settled twice, and a clinic type reversed as 2207.
#include "TillPosting.h"
#include "YB_Nation.h"
#include "YB_NationSettlementForm.h"
#include "YB_PersonInfoForm.h"

#include "app/MainForm.h"
#include "Modal.h"

#include "DataModuleTest.h"
#include "FakeNationPeer.h"
#include "KilledPosting.h"
#include "ProgramFolder.h"
#include "db/Db.h"
#include "docs/Balances.h"
#include "db/RowSet.h"
#include "net/Http.h"
#include "session/InsuranceModules.h"
#include "ui/WindowRegistry.h"

#include <QAction>
#include <QDialog>
#include <QJsonObject>
#include <QLineEdit>
#include <QRadioButton>

using namespace till;

namespace {

// The one sale id in this program's tests: store() writes it to the sale, its line and its
// insurance record, and the killed child gets it as the document of its order.
const QString kSale = QStringLiteral("XS1");
const char* const kPeerVariable = "PHARMA_NATION_PEER";

// The platform on the stand-in at address, its module started, and the person the settlement
// dialog's pre-settlement left on the service.
void configure(TFormDM& dm, const QString& address)
{
    // A reference into the data module, so these values are in place before the module is
    // registered and started below.
    SystemSettings& s = dm.Settings;
    s.InsuranceVendor = insurance::kNational;
    s.YB_UserId = QStringLiteral("H42010500001");
    s.YB_UserName = QStringLiteral("测试大药房");
    s.YB_CenterCode = QStringLiteral("420105");
    s.YB_District = QStringLiteral("浙江");
    s.YB_AppId = QStringLiteral("app1");
    s.YB_Secret = QStringLiteral("secret");
    s.YB_ServiceAddress = address;
    s.YB_TradeType = QStringLiteral("旧");
    s.YB_UserType = QStringLiteral("0");
    RegisterNationalInsurance();
    dm.StartInsuranceModule();
    TYB_Nation* nation = NationInsurance(dm);
    // A void helper cannot hand a failure back, so it stops here and both callers check
    // NationInsurance() for null themselves.
    if (!nation)
        return;
    // These fields stand in for what a cashier's dialog would have left. VisitNumber is followed
    // through to the end: it must come back as mdtrt_id in the 2202 message of a clinic return.
    TYB_NationService& service = nation->Service();
    service.PsnNo = QStringLiteral("P42010001");
    service.PsnName = QStringLiteral("李四");
    service.Insutype = QStringLiteral("310");
    service.MdtrtCertType = QStringLiteral("02");
    service.MdtrtCertNo = QStringLiteral("420105199001011234");
    service.MedType = QStringLiteral("41");
    service.AcctUsedFlag = QStringLiteral("1");
    service.VisitNumber = QStringLiteral("MD-CLINIC");
}

// Builds the two calls a settlement leg makes to the platform. header and lines are captured by
// reference, so both row sets must outlive the returned value; nation is copied as a pointer and
// must outlive it too. The reversal needs neither row set, just the record and the id of the
// message to undo.
SettlementCalls callsOf(TYB_Nation* nation, const RowSet& header, const RowSet& lines)
{
    SettlementCalls c;
    c.settle = [nation, &header, &lines](const QVariantMap& record, SettlementOutcome& out) {
        return nation->Settle(nullptr, header, lines, record, out);
    };
    c.reverse = [nation](const QVariantMap& record, const QString& sequence) {
        return nation->ReverseSettlement(nullptr, record, sequence);
    };
    return c;
}

class NationTillRoad : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // The transport options are shared by the whole process. They are copied before being
        // changed and put back in TearDown(), otherwise the short timeouts would leak into later
        // tests.
        before = net::Transport();
        net::Transport().connectTimeoutMs = 2000;
        net::Transport().timeoutMs = 3000;
        dm->OperatorName = QStringLiteral("张三");
        configure(*dm, peer.address());
        nation = NationInsurance(*dm);
        ASSERT_NE(nation, nullptr);
        peer.probeDepth([this] { return dm->MainConnection.transactionDepth(); });

        // Master data that stays for the whole test: department PD1, article Y1 and prescription
        // CF1. The rows written by store() refer to these codes.
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('PD1', '一店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, CB_FLAG, YBBM, BZGG, CL_FLAG) values "
                         "('Y1', '阿莫西林胶囊', 'T', 'A', 'XJ01', '10', 'F')");
        db::exec(conn(), "insert into CFD_ZB (ID, SH, YY, CFLY, ID_GHD) values ('CF1', 'T', 'F', '外配', '')");
        rules.operatorName = QStringLiteral("张三");
        // The same day as the sale's RQ in store(), so the sale is posted within its own session
        // date.
        rules.sessionDate = QDate(2026, 12, 30);
        rules.priceDecimals = 2;
    }
    void TearDown() override
    {
        // Takes back what configure() registered. The registries are reached through static calls
        // and outlive the fixture, so the module, its windows and its two menu commands are
        // removed by name before the base class tears down.
        InsuranceModules::Unregister(insurance::kNational);
        for (const char* name : {"TFormYB_ChangePass", "TFormYB_ShowWarns", "TFormYB_Dyjc", "TFormYB_PersonInfo",
                                 "TFormYB_MBBA_List", "TFormYB_MBBA_Add", "TFormYB_YPXX"})
            WindowRegistry::Unregister(QString::fromLatin1(name));
        WindowRegistry::UnregisterCommand(QStringLiteral("YB_SignIn"));
        WindowRegistry::UnregisterCommand(QStringLiteral("YB_SignOut"));
        net::Transport() = before;
        DataModuleTest::TearDown();
    }
    // A saved, unapproved sale of sold units of Y1 from a batch of stocked units, pre-settled.
    void store(double sold, double stocked, const QString& medicalType = QStringLiteral("41"))
    {
        // Emptying the tables first lets one test call store() several times with the same sale
        // id, and it also removes any settlement row left by an earlier save.
        for (const char* t : {"KC_KCDTB", "XSD_ZB", "XSD_MX", "YB_JSXX", "XSD_WBJL"})
            db::exec(conn(), QString("delete from ") + t);
        // A single batch at cost 5, so 10 units carry a stock amount of 50. With sold above
        // stocked, such as 20 against 10, the platform still settles and the posting is what
        // fails, which is how tests reach the reversal.
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, KCJE, CBJJ, ZT) "
                         "values ('PD1', 'K1', '常温库', 'Y1', 'B1', 'R1', :n, :n, 0, :je, 5, 0)",
                 {{"n", stocked}, {"je", stocked * 5}});
        // The price is 10 a unit, so 2 units give 20. SH 'F' marks the sale as not yet approved;
        // tests read it again to see whether the posting was committed.
        db::exec(conn(), "insert into XSD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, JBRBM, ZDR, SH, YJS, ZJE, XJS, EJS, WJS, BCJF, "
                         "DXJF, CZJE, LX, PJLX, ZY, ID_CFD) values (:id, '2026-12-30 09:30:00', '', '', 'PD1', '一店', "
                         "'E0', '张三', 'F', :je, :je, 0, 0, 0, 0, 0, 0, '零售', '0', '销售出库', 'CF1')",
                 {{"id", kSale}, {"je", sold * 10}});
        db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, CKMC, SCPH, RKPH, SL, XS, DJ, JE, HJ, XSCB, "
                         "CBJJ, YPLX, JLDW, YXQZ, SCRQ) values (:id, 1, 1, 'Y1', '阿莫西林胶囊', 'A', 'K1', '常温库', 'B1', "
                         "'R1', :sl, :sl, 10, :je, :je, :cost, 5, '', '盒', '2028-01-31 00:00:00', '2026-01-01 00:00:00')",
                 {{"id", kSale}, {"sl", sold}, {"je", sold * 10}, {"cost", sold * 5}});
        // The pre-settled record: Status '0' until a settlement is saved. For 2 units the total is
        // 20 and the TCZF share 12, at 6 a unit. MedicalType is the value that tests vary to get a
        // pharmacy or a clinic settlement.
        db::exec(conn(), "insert into YB_JSXX (DJLX, DJID, OS, BMBM, PersonCode, PersonNumber, MedicalType, HJ, TCZF, "
                         "GRZF, Status) values ('XSD', :id, 1, 'PD1', 'P42010001', '420105199001011234', :type, :hj, "
                         ":tc, 0, '0')",
                 {{"id", kSale}, {"type", medicalType}, {"hj", sold * 10}, {"tc", sold * 6}});
        // New row sets replace the old ones, so calls taken from calls() before this point would
        // refer to destroyed objects. save() therefore asks for them afresh each time.
        header = std::make_unique<RowSet>(conn());
        lines = std::make_unique<RowSet>(conn());
        records = std::make_unique<RowSet>(conn());
        header->Open("select * from XSD_ZB where ID=:id", {{"id", kSale}}, db::Name("XSD_ZB"));
        lines->Open("select * from XSD_MX where ID=:id", {{"id", kSale}}, db::Name("XSD_MX"));
        records->Open("select * from YB_JSXX where DJLX='XSD' and DJID=:id", {{"id", kSale}}, db::Name("YB_JSXX"));
        peer.clear();
    }
    SettlementCalls calls() { return callsOf(nation, *header, *lines); }
    // The till's save: the earlier settlement reconciled, the settlement, the posting, the reversal
    // of a failure. What the posting refused; "settle" when nothing was settled.
    QString save()
    {
        const SettlementCalls platform = calls();
        TillSettlementLeg leg(*records, kSale, QStringLiteral("PD1"));
        // Has to come before the settlement: if an earlier settlement of this sale cannot be
        // reversed, stopping here is what prevents a second one.
        if (!leg.reconcile(platform))
            return QStringLiteral("standing");
        const std::optional<SettlementOutcome> settled = leg.settle(platform);
        if (!settled) {
            // No outcome does not mean that nothing happened. With a lost answer the platform has
            // settled while the till knows nothing of it, so the reversal is sent here as well.
            leg.reverse(platform);
            return QStringLiteral("settle");
        }
        TillPostingInput in;
        in.id = kSale;
        in.stockDepartment = QStringLiteral("PD1");
        in.saleType = QStringLiteral("零售");
        in.settlement = settled;
        QString error;
        // The posting can turn a sale down in two ways, by a result other than Posted or by an
        // exception. Both end up as a non-empty text, so one check below decides on the reversal.
        try {
            if (PostTillSale(conn(), rules, in) != TillPostingResult::Posted)
                error = QStringLiteral("changed");
        } catch (const PostingError& e) {
            error = e.text();
        }
        // Runs after the try block, when the posting has already ended, so the message to the
        // platform is not sent from within it.
        if (!error.isEmpty())
            leg.reverse(platform);
        return error;
    }
    // The settling and reversing messages in the order they were sent. 2102 and 2207 settle and
    // 2601 reverses; the rest of the traffic, including the cancellations 2103 and 2208, is left
    // out, so an empty list does not mean a silent platform.
    QStringList money() const
    {
        QStringList out;
        for (const auto& r : peer.requests())
            if (QStringList{"2102", "2207", "2601"}.contains(r.name))
                out << r.name;
        return out;
    }
    // The first value of the query as text, which is why counts and states are compared with
    // strings such as "0".
    QString row(const QString& sql) { return db::scalar(conn(), sql).toString(); }

    testkit::FakeNationPeer peer;
    TYB_Nation* nation = nullptr;
    TillPostingRules rules;
    std::unique_ptr<RowSet> header, lines, records;
    net::TransportOptions before;
};

}  // namespace

TEST_P(NationTillRoad, SavedOnceReversedOnceByItsMessageAndNeverSettledTwice)
{
    // Saved: one 2102, the record settled with the id that settled it, the leg posted.
    store(2, 10);
    ASSERT_EQ(save(), "");
    ASSERT_EQ(money(), QStringList{"2102"});
    // The message id ties the request to the record: it is saved as BusinessSequence and is what a
    // later 2601 must name.
    const QString settledBy = peer.requestsFor("2102").first().msgid;
    EXPECT_EQ(row("select Status from YB_JSXX"), "1");
    EXPECT_EQ(row("select BusinessSequence from YB_JSXX"), settledBy);
    EXPECT_EQ(row("select SettlementNumber from YB_JSXX"), peer.settlements().first().setlId);
    // "3" is the state of the leg once the sale is posted. A settlement whose outcome is still
    // open shows "1", as the next test checks.
    EXPECT_EQ(row("select ZT from XSD_WBJL where LX='YB'"), "3");
    // A message sent inside a transaction would keep it open for as long as the platform takes to
    // answer, so each request must have left at depth 0.
    for (const auto& r : peer.requests())
        EXPECT_EQ(r.depth, 0) << r.name.toStdString() << " left inside a transaction";

    // The posting fails after 2102 (stock short): one 2601 naming that message, the record back to "0".
    store(20, 10);
    // 20 units are sold from a stock of 10, so the refusal comes from the posting, after 2102 has
    // already succeeded.
    EXPECT_NE(save(), "");
    ASSERT_EQ(money(), (QStringList{"2102", "2601"}));
    const QJsonObject reversal = peer.requestsFor("2601").first().message.value("input").toObject().value("data").toObject();
    EXPECT_EQ(reversal.value("omsgid").toString(), peer.requestsFor("2102").first().msgid);
    EXPECT_EQ(reversal.value("oinfno").toString(), "2102");
    EXPECT_TRUE(peer.settlements().last().reversed);
    EXPECT_EQ(row("select Status from YB_JSXX"), "0");
    // A completed reversal leaves no settlement row behind, so the next save has nothing to
    // reconcile.
    EXPECT_EQ(row("select count(*) from XSD_WBJL"), "0");
    EXPECT_EQ(row("select SH from XSD_ZB"), "F");

    // The answer to 2102 is lost: nothing posted, 2601 for that id, and the next save settles anew
    // only after it.
    store(2, 10);
    peer.dropSettleReplies(true);
    EXPECT_EQ(save(), "settle");
    peer.dropSettleReplies(false);
    ASSERT_EQ(money(), (QStringList{"2102", "2601"}));
    EXPECT_EQ(peer.requestsFor("2601").first().message.value("input").toObject().value("data").toObject().value("omsgid").toString(),
              peer.requestsFor("2102").first().msgid);
    EXPECT_TRUE(peer.settlements().last().reversed);
    EXPECT_EQ(row("select SH from XSD_ZB"), "F");
    EXPECT_EQ(row("select count(*) from XSD_WBJL"), "0");
    // Saved again without store(), so it is the same sale and the same request log. The list below
    // therefore spans both saves: 2102 and 2601 from the lost one, then the new 2102.
    ASSERT_EQ(save(), "");
    EXPECT_EQ(money(), (QStringList{"2102", "2601", "2102"}));
    // Counts over the whole test, since store() keeps the settlements. Four were made, and the
    // short-stock one and the lost one were reversed, which leaves two.
    int standing = 0;
    for (const auto& s : peer.settlements())
        standing += s.reversed || s.cancelled ? 0 : 1;
    EXPECT_EQ(standing, 2) << "the first sale and this one";
}

TEST_P(NationTillRoad, ALostAnswerWhoseReversalFailsStandsUntilTheNextSaveReversesIt)
{
    store(2, 10);
    peer.dropSettleReplies(true);
    // The refusal stays in force until forget() below, so it meets the reversal of this save and
    // the reconciling of the next.
    peer.answer("2601", testkit::NationReply::refused("冲正失败"));
    EXPECT_EQ(save(), "settle");
    // The row keeps the open settlement in the database: state "1" and, in HM, the id of the 2102
    // message. The next save needs both to know that something must be reversed and under which
    // id.
    EXPECT_EQ(row("select ZT from XSD_WBJL where LX='YB'"), "1");
    EXPECT_EQ(row("select HM from XSD_WBJL where LX='YB'"), peer.requestsFor("2102").first().msgid);
    // Settling would work again from here on, so the one thing that holds the next save back is
    // the settlement still standing.
    peer.dropSettleReplies(false);
    EXPECT_EQ(save(), "standing");
    EXPECT_EQ(peer.requestsFor("2102").size(), 1) << "never settled a second time while it stands";
    peer.forget("2601");
    ASSERT_EQ(save(), "");
    // The first save sends 2102 and a refused 2601, the second a refused 2601 alone, and the third
    // a 2601 that succeeds followed by the new 2102.
    EXPECT_EQ(money(), (QStringList{"2102", "2601", "2601", "2601", "2102"}));
}

TEST_P(NationTillRoad, AClinicTypeIsSettledAndReversedAs2207)
{
    // Goes together with medical type "11" below; the return test pairs the two values in the same
    // way for its clinic cases.
    dm->Settings.YB_UserType = QStringLiteral("1");
    store(20, 10, QStringLiteral("11"));
    EXPECT_NE(save(), "");
    ASSERT_EQ(money(), (QStringList{"2207", "2601"}));
    // The reversal must name the kind of message it undoes. A fixed "2102" would pass the pharmacy
    // tests and fail here.
    EXPECT_EQ(peer.requestsFor("2601").first().message.value("input").toObject().value("data").toObject().value("oinfno").toString(),
              "2207");
    EXPECT_TRUE(peer.settlements().last().reversed);
}

// A return cancels: a pharmacy type by 2103 alone; a clinic type by 2208 and then 2202 of the
// prescription's registration (its id + "T" without a registration document), whose refusal
// leaves the cancellation done.
TEST_P(NationTillRoad, AReturnCancelsByTheSalesMedicalType)
{
    // The third case repeats the second with 2202 refused. It expects the same messages and the
    // same success, because the cancellation by 2208 has already been made by then.
    const struct {
        const char* userType;
        const char* medicalType;
        bool registrationRefused;
        QStringList sent;
    } cases[] = {
        {"0", "41", false, {"2103"}},
        {"1", "11", false, {"2208", "2202"}},
        {"1", "11", true, {"2208", "2202"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.medicalType);
        dm->Settings.YB_UserType = QString::fromLatin1(c.userType);
        store(2, 10, QString::fromLatin1(c.medicalType));
        ASSERT_EQ(save(), "");
        // Read again after the save, so that the record handed to the cancellation holds what the
        // settlement wrote to the database.
        records->Open("select * from YB_JSXX where DJLX='XSD' and DJID=:id", {{"id", kSale}}, db::Name("YB_JSXX"));
        // A copy of the row's values. It keeps describing the sale after the cancellation, and
        // this is the record that the reversal further down is given.
        const QVariantMap record = insurance::RecordOf(*records, 0);
        peer.clear();
        // The answer is set or removed in each round, so a case does not depend on the one before
        // it.
        if (c.registrationRefused)
            peer.answer("2202", testkit::NationReply::refused("挂号不存在"));
        else
            peer.forget("2202");
        SettlementOutcome out;
        EXPECT_TRUE(nation->CancelSettlement(nullptr, record, "0007", "张三", "2026-12-31 10:00:00", out));
        QStringList sent;
        // Keeps the four-character names that begin with a digit, apart from the sign-in 9001.
        // Unlike money(), this would also reveal an unexpected extra message.
        for (const auto& r : peer.requests())
            if (r.name.size() == 4 && r.name.front().isDigit() && r.name != "9001")
                sent << r.name;
        EXPECT_EQ(sent, c.sent);
        EXPECT_TRUE(peer.settlements().last().cancelled);
        // This id is the sole handle on the cancellation; the reversal below needs it when the
        // return's posting fails.
        EXPECT_FALSE(out.BusinessSequence.isEmpty());
        if (c.sent.size() > 1) {
            const QJsonObject data =
                peer.requestsFor("2202").first().message.value("input").toObject().value("data").toObject();
            EXPECT_EQ(data.value("ipt_otp_no").toString(), "CF1T");
            // The visit number that configure() put on the service.
            EXPECT_EQ(data.value("mdtrt_id").toString(), "MD-CLINIC");
        }
        // A return whose posting then fails reverses the cancellation as the number it went out as,
        // though it hands over the sale's record.
        nation->ReverseSettlement(nullptr, record, out.BusinessSequence);
        // last() picks the reversal just sent. For type 41 it must name 2103 and for type 11 it
        // must name 2208, the cancellation itself and not the 2202 that followed it.
        const QJsonObject reversal =
            peer.requestsFor("2601").last().message.value("input").toObject().value("data").toObject();
        EXPECT_EQ(reversal.value("oinfno").toString(), c.sent.first());
        EXPECT_EQ(reversal.value("omsgid").toString(), out.BusinessSequence);
    }
}

// The till's card: the social-security card's member behind it, the default customer for an
// unknown card, and another document leaves the caller's values.
TEST_P(NationTillRoad, ReadCardGivesTheMemberBehindASocialSecurityCard)
{
    // K100 is the one card on file. K999 in the cases has no row, so it falls back to the default
    // customer C000 with an empty card number.
    db::exec(conn(), "insert into HY_CARD (CARD, KHBM) values ('K100', 'M100')");
    dm->Settings.DEFAULT_KH = QStringLiteral("C000");
    const struct {
        bool card;
        const char* number;
        bool confirmed;
        const char* member;
        const char* cardNo;
    } cases[] = {
        {true, "K100", true, "M100", "K100"},
        {true, "K999", true, "C000", ""},
        {false, "EC-TOKEN", true, "was", "was-card"},
        {true, "K100", false, "was", "was-card"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        // Has to be arranged before ReadInsuranceCard(), which does not return until its dialog is
        // closed. An ASSERT in the handler leaves just the handler.
        testkit::onNextModal([&](QWidget* w) {
            auto* form = qobject_cast<TFormYB_PersonInfo*>(w);
            ASSERT_NE(form, nullptr);
            (c.card ? form->RadioButton3 : form->RadioButton1)->setChecked(true);
            form->edt_mdtrt_cert_no->setText(QString::fromLatin1(c.number));
            if (c.confirmed)
                form->accept();
            else
                form->reject();
        });
        // Marker values, so that an output left untouched can be told from one that was written.
        // The third case confirms the dialog and still leaves both, the fourth rejects it.
        QString member = QStringLiteral("was"), card = QStringLiteral("was-card");
        EXPECT_EQ(dm->ReadInsuranceCard(nullptr, member, card, 1), c.confirmed);
        EXPECT_EQ(member, QString::fromLatin1(c.member));
        EXPECT_EQ(card, QString::fromLatin1(c.cardNo));
    }
}

// The menu's sign-in: No sends nothing; Yes signs in and says so. The sign-out asks its own question.
TEST_P(NationTillRoad, TheMenuSignsInAndOutAfterItsQuestion)
{
    auto main = std::make_unique<TFormMain>();
    // dm keeps a bare pointer to a window owned by this test, so it is set back to null at the
    // end, before the window is destroyed and while dm still lives.
    dm->MainForm = main.get();
    QAction* signIn = main->Item(QStringLiteral("YB_SignIn"));
    ASSERT_NE(signIn, nullptr);
    EXPECT_TRUE(signIn->isEnabled());
    prompter.answerNo();
    main->RunCommand(QStringLiteral("YB_SignIn"));
    EXPECT_EQ(prompter.last().text, QStringLiteral("您确信要签到吗?"));
    // Also shows that the fixture itself has not signed in, so the single 9001 counted after the
    // Yes belongs to the command.
    EXPECT_TRUE(peer.requestsFor("9001").isEmpty());
    prompter.answerYes();
    main->RunCommand(QStringLiteral("YB_SignIn"));
    EXPECT_EQ(peer.requestsFor("9001").size(), 1);
    // The question came first and this message after it, so the last prompt is now the outcome of
    // the sign-in.
    EXPECT_EQ(prompter.last().text, QStringLiteral("签到成功"));
    prompter.answerYes();
    main->RunCommand(QStringLiteral("YB_SignOut"));
    EXPECT_EQ(peer.requestsFor("9002").size(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("签退成功"));
    dm->MainForm = nullptr;
}

// The checkout's pre-settlement: the dialog with its action; OK gives the person and the values
// of the record, the amounts from the dialog's texts (empty = 0), and moves no money; leaving it
// changes nothing.
TEST_P(NationTillRoad, ThePreSettlementTakesThePersonAndTheAmountsTheDialogShows)
{
    store(2, 10);
    EXPECT_TRUE(nation->OffersCheckout());
    // The two answers together mean that the checkout just prepares: the dialog is offered here,
    // but the money moves when the sale is saved.
    EXPECT_FALSE(nation->SettlesAtCheckout());
    // The codes of the result are taken from the service, while the amounts come from the dialog's
    // texts. Each side gets its own values here, so a mix-up would show.
    nation->Service().DiseaseCode = QStringLiteral("J06.900");
    nation->Service().ClrType = QStringLiteral("11");
    nation->Service().ClrOptins = QStringLiteral("420100");
    // The two area codes differ on purpose of the check: 420105 must arrive as the person's
    // AreaCode and 420199 as the result's RegionCode.
    nation->Service().Api->InsuplcAdmdvs = QStringLiteral("420105");
    nation->Service().Api->MdtrtareaAdmvs = QStringLiteral("420199");
    QString action;
    testkit::onNextModal([&](QWidget* w) {
        auto* form = qobject_cast<TFormYB_NationSettlement*>(w);
        ASSERT_NE(form, nullptr);
        action = form->Action;
        form->edt_psn_name->setText(QStringLiteral("李四"));
        form->edt_gend->setText(QStringLiteral("男"));
        form->edt_age->setText(QStringLiteral("36"));
        form->edt_certno->setText(QStringLiteral("420105199001011234"));
        form->edt_medfee_sumamt->setText(QStringLiteral("20.00"));
        form->edt_fund_pay_sumamt->setText(QStringLiteral("12.00"));
        // An empty text must be read as an amount of 0, which the GRZF check below confirms.
        form->edt_acct_pay->setText(QString());
        form->edt_psn_cash_pay->setText(QStringLiteral("8.00"));
        form->edt_balc->setText(QStringLiteral("200.25"));
        form->accept();
    });
    InsuredPerson person;
    CheckoutSettlement result;
    ASSERT_TRUE(nation->SettleAtCheckout(nullptr, *header, *lines, nullptr, person, result));
    EXPECT_EQ(action, "PreSettlement");
    EXPECT_EQ(person.PersonCode, "P42010001");
    EXPECT_EQ(person.PersonName, "李四");
    EXPECT_EQ(person.PersonNumber, "420105199001011234");
    EXPECT_EQ(person.AreaCode, "420105");
    EXPECT_EQ(person.InsuranceType, "310");
    EXPECT_EQ(result.MedicalType, "41");
    EXPECT_EQ(result.CertificateType, "02");
    EXPECT_EQ(result.DiseaseCode, "J06.900");
    EXPECT_EQ(result.PayType, "11");
    EXPECT_EQ(result.PayDept, "420100");
    EXPECT_EQ(result.RegionCode, "420199");
    // The shares add up to the total: 12 + 0 + 8 = 20. GRZHYE is a balance and not part of that
    // sum. All these values are exact in binary, so comparing for equality is sound.
    EXPECT_EQ(result.shares.HJ, 20);
    EXPECT_EQ(result.shares.TCZF, 12);
    EXPECT_EQ(result.shares.GRZF, 0);
    EXPECT_EQ(result.shares.ZFZF, 8);
    EXPECT_EQ(result.shares.GRZHYE, 200.25);
    EXPECT_FALSE(result.settledAtVendor);
    EXPECT_FALSE(result.uploadOnly);
    EXPECT_EQ(insurance::InsuredAtCheckout(insurance::kNational, dm->Settings.YB_District, result.shares), 12);
    EXPECT_TRUE(money().isEmpty());

    // Leaves the dialog without choosing anything. Fresh objects are passed next, so any value
    // written despite the rejection would be seen.
    testkit::onNextModal([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    InsuredPerson untouched;
    CheckoutSettlement none;
    EXPECT_FALSE(nation->SettleAtCheckout(nullptr, *header, *lines, nullptr, untouched, none));
    EXPECT_TRUE(untouched.PersonCode.isEmpty());
}

// The child's half of the killed save: settled at the stand-in, then killed inside the posting.
TEST(NationTillRoadChild, SettlesAndPostsUntilKilled)
{
    // There is an order just when the killed-save test launched this process; in an ordinary run
    // the test skips itself.
    const auto order = testkit::KilledPostingChildOrder();
    if (!order)
        GTEST_SKIP() << "only as the child of KilledAfterItsSettlementTheNextSaveNeverSettlesTwice";
    testkit::ProgramFolder folder;
    std::unique_ptr<TFormDM> dm = folder.makeDataModule();
    // The child builds its own data module but opens the parent's database, so it finds the sale
    // that the parent stored.
    dm->MainConnection.open(order->params);
    dm->OperatorName = QStringLiteral("张三");
    configure(*dm, QString::fromUtf8(qgetenv(kPeerVariable)));
    TYB_Nation* nation = NationInsurance(*dm);
    ASSERT_NE(nation, nullptr);
    RowSet header(dm->MainConnection), lines(dm->MainConnection), records(dm->MainConnection);
    header.Open("select * from XSD_ZB where ID=:id", {{"id", order->document}}, db::Name("XSD_ZB"));
    lines.Open("select * from XSD_MX where ID=:id", {{"id", order->document}}, db::Name("XSD_MX"));
    records.Open("select * from YB_JSXX where DJLX='XSD' and DJID=:id", {{"id", order->document}}, db::Name("YB_JSXX"));
    TillSettlementLeg leg(records, order->document, QStringLiteral("PD1"));
    // Settles directly, without reconciling, since the parent has just stored a new sale with
    // nothing open.
    const std::optional<SettlementOutcome> settled = leg.settle(callsOf(nation, header, lines));
    ASSERT_TRUE(settled);
    TillPostingRules rules;
    rules.operatorName = QStringLiteral("张三");
    rules.sessionDate = QDate(2026, 12, 30);
    // Set after the settlement and before the posting, so the halt falls in the gap under test:
    // the platform has settled and the sale is not committed.
    testkit::HaltAtStockLine(order->haltAt);
    TillPostingInput in;
    in.id = order->document;
    in.stockDepartment = QStringLiteral("PD1");
    in.saleType = QStringLiteral("零售");
    in.settlement = settled;
    PostTillSale(dm->MainConnection, rules, in);
    // Reached just when the posting returns, which means that the child was not stopped in time.
    FAIL() << "the posting was not halted";
}

// Killed between the settlement and the commit: the next save reverses that settlement by its
// message before it settles, so one settlement stands.
TEST_P(NationTillRoad, KilledAfterItsSettlementTheNextSaveNeverSettlesTwice)
{
    store(2, 10);
    // The child inherits the environment as it is at launch, so the variable must be set before
    // the call below.
    qputenv(kPeerVariable, peer.address().toUtf8());
    ASSERT_TRUE(testkit::KillPostingMidway(database().params(), kSale, 1, "NationTillRoadChild.SettlesAndPostsUntilKilled"));
    qunsetenv(kPeerVariable);
    ASSERT_EQ(money(), QStringList{"2102"});
    // Still unapproved: the posting's work was lost with the killed process.
    EXPECT_EQ(row("select SH from XSD_ZB"), "F");
    // This row outlived the kill, so it was committed before the posting's own transaction.
    // Without it the next save would not know of the settlement.
    EXPECT_EQ(row("select ZT || '/' || HM from XSD_WBJL where LX='YB'"), "1/" + peer.requestsFor("2102").first().msgid);
    // store() opened these records before the child ran, so they are read again for the save to
    // work on what the child left.
    records->Open("select * from YB_JSXX where DJLX='XSD' and DJID=:id", {{"id", kSale}}, db::Name("YB_JSXX"));
    ASSERT_EQ(save(), "");
    // The first 2102 is the child's. The 2601 comes from reconciling at the start of this save,
    // and the new settlement follows it.
    EXPECT_EQ(money(), (QStringList{"2102", "2601", "2102"}));
    int standing = 0;
    for (const auto& st : peer.settlements())
        standing += st.reversed || st.cancelled ? 0 : 1;
    // Two settlements were made and the child's was reversed.
    EXPECT_EQ(standing, 1);
    EXPECT_EQ(row("select Status from YB_JSXX"), "1");
    EXPECT_EQ(row("select SH from XSD_ZB"), "T");
}

// Runs the TEST_P cases once for each kind. The child's test is a plain TEST, so it is not
// repeated by this and can be launched under one fixed name.
INSTANTIATE_BOTH_KINDS(NationTillRoad);
