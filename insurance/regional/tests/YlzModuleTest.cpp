// The 易联众 module against a client thread watching the test's exchange folder: the exchange's
// outcomes (TRUE, ERROR, a reply over two lines timed out, no folder), the request JSON against a
// fixture (member order, UTF-8 without signature or final line break, owner-only, removed once
// answered), the card, the sale upload and its amounts, the window repainting while it waits, the
// checkout through the journal (a lost answer keeps the row pending and refuses a second F4), and
// the master and stock document uploads, each kind against its fixture.
#include "YB_YLZForm.h"
#include "YlzClient.h"
#include "RegionalInsurance.h"

#include "CheckoutInsurance.h"
#include "DataModuleTest.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/SystemSettings.h"

#include <QApplication>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The client's accepted answer to a card request, kept on one line because a reply broken over two
// is not taken. The balance is a parameter so that a test can tell one reply from another.
QByteArray cardReply(const QString& balance = "66.5")
{
    return QStringLiteral("{\"reply\":\"TRUE\",\"success\":\"TRUE\",\"method\":\"YDSFSK\",\"entity\":{\"cardno\":\"C-77\","
                          "\"id0000\":\"350100198001011234\",\"xming0\":\"林一\",\"xbie00\":\"男\",\"brnl00\":\"46\","
                          "\"dwmc00\":\"某厂\",\"grzhye\":\"%1\"}}")
        .arg(balance)
        .toUtf8();
}

// The answer to a sale upload. The default shares add up to the sale of 75 used below: 25 from the
// fund, 20 from the account and 30 left to pay. Passing a text such as "x" for the fund gives a
// well-formed reply whose amount cannot be read.
QByteArray saleReply(const QString& fund = "25")
{
    return QStringLiteral("{\"reply\":\"TRUE\",\"success\":\"TRUE\",\"method\":\"YPLSXX\",\"entity\":{\"jjzfe0\":\"%1\","
                          "\"zhzfe0\":\"20\",\"gwybz0\":\"0\",\"grzfe0\":\"30\",\"grzhye\":\"46.5\"}}")
        .arg(fund)
        .toUtf8();
}

// Fixture that calls the module directly while a client on its own thread plays the other side.
// The two meet only in the exchange folder: the module writes a request file and waits, the client
// notes the request and writes the reply its answer function returns.
class YlzModule : public testkit::DataModuleTest {
protected:
    YlzModule() : DataModuleTest(testkit::Contents::BaseData) {}
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->Settings.InsuranceVendor = QStringLiteral("易联众");
        dm->Settings.DEFAULT_KH = QStringLiteral("K-DEFAULT");
        dm->InsuredPerson = {};
        // Made here because the module does not create the folder itself and fails a call without
        // it.
        ASSERT_TRUE(QDir(folder.path()).mkpath("yddjjk"));
        exchange = QDir(folder.path()).filePath("yddjjk");
        module = std::make_unique<TFormYB_YLZ>(*dm);
        module->Init();
        // Shortens the pause between two looks for a reply. Tests that expect a timeout lower
        // Polls as well.
        module->PollMs = 20;
    }
    void TearDown() override
    {
        // The client's thread is stopped first, then the module goes, as it holds a reference to
        // the dm that the base tears down.
        client.reset();
        module.reset();
        DataModuleTest::TearDown();
    }
    db::Connection& conn() { return dm->MainConnection; }
    // Replaces the client. The old one is dropped before the new one starts, so two threads never
    // answer in the same folder. The new client's list of requests starts empty, so counts taken
    // before a call to serve do not carry over.
    void serve(std::function<QByteArray(const QByteArray&)> answer, int pauseMs = 30)
    {
        client.reset();
        client = std::make_unique<ylztest::Client>(exchange, std::move(answer), pauseMs);
    }
    // Describes a column by hand, for row sets that are filled in memory and not opened from a
    // table.
    static RowSet::Column column(const char* name, const char* type = "varchar")
    {
        RowSet::Column c;
        c.name = QLatin1String(name);
        c.LX = QLatin1String(type);
        c.XSW = 4;
        return c;
    }
    // Fills a sale of two lines whose amounts agree with the header: 12.5 × 2 + 50 × 1 = 75. The
    // sets must come in without columns, as they are added here.
    void fillSale(RowSet& header, RowSet& lines)
    {
        for (const char* n : {"ID", "DWMC", "BMBM"})
            header.AddColumn(column(n));
        header.AddColumn(column("RQ", "datetime"));
        header.AddColumn(column("ZJE", "numeric"));
        header.Append();
        header.setValue(0, "ID", "XSD001");
        header.setValue(0, "DWMC", "散客");
        header.setValue(0, "RQ", QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7)));
        header.setValue(0, "ZJE", 75);
        const char* names[] = {"YPBM", "YPMC", "JXMC", "YPGG", "SCCJ", "JLDW", "SCPH", "DJ", "SL"};
        // The names stand in the same order as the values of each row below. The first seven
        // columns are texts, the last two, DJ and SL, are numbers.
        for (int c = 0; c < 9; ++c)
            lines.AddColumn(column(names[c], c < 7 ? "varchar" : "numeric"));
        // The second line has quotes in its name and several empty texts, to show that quotes are
        // escaped and empty members are still sent.
        const QVariantList rows[] = {{"P1", "阿莫西林胶囊", "胶囊剂", "0.25g*24", "某药厂", "盒", "B1", 12.5, 2},
                                     {"P9", "\"特\"药", "", "", "", "瓶", "B9", 50, 1}};
        for (const QVariantList& r : rows) {
            const int i = lines.Append();
            for (int c = 0; c < 9; ++c)
                lines.setValue(i, QLatin1String(names[c]), r[c]);
        }
        // P9 is left out so that its looked-up members stay empty. The name 'x' differs from the
        // line's own, so a request that took the name from BM_YP would show.
        db::exec(conn(), "insert into BM_YP (BM, MC, TYMC, YBBM) values ('P1', 'x', '阿莫西林', 'YB001')");
    }

    QString exchange;
    std::unique_ptr<TFormYB_YLZ> module;
    std::unique_ptr<ylztest::Client> client;
};

// Runs one request against six answers and checks three results together: whether it was done, the
// error text, and whether the answer was lost. A refusal is a known outcome and is not lost. A
// timeout is lost, because the other side may have acted on the request.
TEST_P(YlzModule, TheExchangesOutcomes)
{
    struct Case {
        const char* name;
        QByteArray reply;  // empty: never answered
        bool done;
        QString error;
        bool lost;
    };
    // Both refusals pass on the reply's own error, whether reply is ERROR or success is FALSE. The
    // last three run into the timeout: a first line that is not whole JSON and a reply of FALSE
    // are waited on just like no reply.
    const Case cases[] = {
        {"accepted", cardReply(), true, {}, false},
        {"refused", R"({"reply":"ERROR","error":"读卡器未连接"})", false, "读卡器未连接", false},
        {"processed, failed", R"({"reply":"TRUE","success":"FALSE","error":"卡已挂失"})", false, "卡已挂失", false},
        {"two lines", "{\"reply\":\"TRUE\",\n\"success\":\"TRUE\"}", false, "读取应答文件超时", true},
        {"not finished", R"({"reply":"FALSE"})", false, "读取应答文件超时", true},
        {"never", {}, false, "读取应答文件超时", true},
    };
    // At 20 ms a poll this gives up after about 300 ms, well beyond the client's usual pause of 30
    // ms.
    module->Polls = 15;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A stale reply of an earlier call is never taken for this one.
        QFile stale(QDir(exchange).filePath("reply.txt"));
        // The old reply is a valid success with a balance of 1. If it were taken, the cases that
        // must fail would succeed, and the accepted case would show 1 instead of 66.5.
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write(cardReply("1"));
        stale.close();
        // The client outlives this function's table of cases, so its answer function keeps its own
        // copy of the reply.
        const QByteArray reply = c.reply;
        serve([reply](const QByteArray&) { return reply; });
        ylz::Json request;
        request.add("method", "YDSFSK").add("request", "TRUE");
        QJsonObject entity;
        QString error;
        bool lost = false;
        EXPECT_EQ(module->Exchange(request, entity, error, &lost), c.done);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(lost, c.lost);
        if (c.done) {
            EXPECT_EQ(entity.value("grzhye").toString(), "66.5");
        }
        // After a timeout the request file is still there, so it is removed by hand below.
        // Otherwise the next case's client could find it and answer the wrong request.
        EXPECT_EQ(QFile::exists(module->requestFile()), c.lost)
            << "an answered request is removed";
        QFile::remove(module->requestFile());
    }
    // No folder: nothing written, nothing waited for.
    client.reset();
    // The client was stopped just before, so its thread is not working in the folder while it is
    // removed.
    ASSERT_TRUE(QDir(exchange).removeRecursively());
    ylz::Json request;
    request.add("method", "YDSFSK").add("request", "TRUE");
    QJsonObject entity;
    QString error;
    // The lost flag may be left out, as here. The error names the writing and not a timeout, which
    // shows that the call failed before any wait.
    EXPECT_FALSE(module->Exchange(request, entity, error));
    EXPECT_EQ(error, "写入请求文件失败");
    EXPECT_FALSE(QDir(exchange).exists()) << "the folder is not made";
}

// Reads the card three times: unknown to HY_CARD, known to it, and refused.
TEST_P(YlzModule, TheCardAndItsFailures)
{
    serve([](const QByteArray&) { return cardReply(); });
    // Left over from an earlier card. The reply has no member for either field, so they must be
    // emptied and not keep the last person's values.
    dm->InsuredPerson.PersonType = "旧";
    dm->InsuredPerson.AreaCode = "旧";
    QString member, card;
    // The last argument decides on the message: with 1 the holder and the balance are told, with 2
    // a successful read is silent. No HY_CARD row exists yet, so the member falls back to
    // DEFAULT_KH and the card stays empty.
    ASSERT_TRUE(module->ReadCard(nullptr, member, card, 1));
    ASSERT_EQ(client->requests().size(), 1);
    EXPECT_EQ(client->requests()[0], QByteArray("{\n    \"method\": \"YDSFSK\",\n    \"request\": \"TRUE\"\n}"));
    const InsuredPerson& p = dm->InsuredPerson;
    EXPECT_EQ(p.PersonNumber, "C-77");
    EXPECT_EQ(p.PersonCode, "350100198001011234");
    EXPECT_EQ(p.PersonName, "林一");
    EXPECT_EQ(p.PersonSex, "男");
    EXPECT_EQ(p.PersonAge, "46");
    EXPECT_EQ(p.PersonUnit, "某厂");
    EXPECT_TRUE(p.PersonType.isEmpty());
    EXPECT_TRUE(p.AreaCode.isEmpty());
    EXPECT_DOUBLE_EQ(p.AccountBalance, 66.5);
    EXPECT_EQ(member, "K-DEFAULT");
    EXPECT_TRUE(card.isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{"持卡人姓名：林一\r账户余额：66.5"});
    // The key is the reply's cardno. With this row the same card now gives member M-9 and its own
    // number.
    db::exec(conn(), "insert into HY_CARD (CARD, KHBM) values ('C-77', 'M-9')");
    prompter.clear();
    ASSERT_TRUE(module->ReadCard(nullptr, member, card, 2));
    EXPECT_EQ(member, "M-9");
    EXPECT_EQ(card, "C-77");
    EXPECT_TRUE(prompter.texts().isEmpty());
    // The failure is told even with 2, the value that keeps a success silent.
    serve([](const QByteArray&) { return QByteArray(R"({"reply":"ERROR","error":"无卡"})"); });
    EXPECT_FALSE(module->ReadCard(nullptr, member, card, 2));
    EXPECT_EQ(prompter.texts(), QStringList{"读卡失败,原因：无卡"});
    EXPECT_EQ(prompter.last().caption, "提示：");
}

// The sale's request as the client reads it: members in their order, texts for every value,
// non-ASCII as it is, an escaped quote, no signature and no final line break; owner-only.
TEST_P(YlzModule, TheSaleUploadAgainstItsFixture)
{
    // Set on the client's thread while SyncSale waits for the answer, and read once the call has
    // returned. The request has to be looked at then, since it is removed after the answer.
    QFile::Permissions seen;
    serve([&](const QByteArray&) {
        seen = QFile::permissions(module->requestFile());
        return saleReply();
    });
    RowSet header(conn()), lines(conn());
    fillSale(header, lines);
    dm->InsuredPerson.PersonCode = "350100198001011234";
    dm->InsuredPerson.PersonNumber = "C-77";
    dm->InsuredPerson.PersonName = "林一";
    InsuranceShares s;
    ASSERT_TRUE(module->SyncSale(nullptr, header, lines, "1", s));
    // Compared byte for byte, so indentation and member order count as well. The number is the
    // header's ID behind "XS-", the time 2026-03-09 08:05:07 becomes 20260309080507, and amounts
    // are written without padding: 12.5, not 12.5000.
    const QByteArray expected = QStringLiteral(R"({
    "method": "YPLSXX",
    "request": "TRUE",
    "param": {
        "lsmxlb": [
            {
                "ypbh00": "P1",
                "ypmc00": "阿莫西林胶囊",
                "bzmc00": "阿莫西林",
                "ybbh00": "YB001",
                "xh0000": "胶囊剂",
                "ypgg00": "0.25g*24",
                "ypcjmc": "某药厂",
                "dwmc00": "盒",
                "sjlsj0": "12.5",
                "ypsl00": "2",
                "stockcode": "B1"
            },
            {
                "ypbh00": "P9",
                "ypmc00": "\"特\"药",
                "bzmc00": "",
                "ybbh00": "",
                "xh0000": "",
                "ypgg00": "",
                "ypcjmc": "",
                "dwmc00": "瓶",
                "sjlsj0": "50",
                "ypsl00": "1",
                "stockcode": "B9"
            }
        ],
        "lsdjh0": "XS-XSD001",
        "lsrq00": "20260309080507",
        "sfyb00": "1",
        "id0000": "350100198001011234",
        "cardno": "C-77",
        "xming0": "林一",
        "wxzfe0": "0",
        "ylzfje": "0",
        "zfbzfe": "0",
        "bcbxf0": "75"
    }
})").toUtf8();
    ASSERT_EQ(client->requests().size(), 1);
    EXPECT_EQ(client->requests()[0], expected);
    // Looks just at the read rights of group and others, since the owner's flags may be reported
    // in more than one way.
    EXPECT_EQ(seen & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    // The reply's names mislead here: grzfe0, the 30 left to pay, goes to ZFZF, while GRZF takes
    // the 20 of zhzfe0.
    EXPECT_DOUBLE_EQ(s.TCZF, 25);
    EXPECT_DOUBLE_EQ(s.GRZF, 20);
    EXPECT_DOUBLE_EQ(s.ZFZF, 30);
    EXPECT_DOUBLE_EQ(s.GRZHYE, 46.5);

    // Another flag: the customer's name, no identity, amounts zero.
    ASSERT_TRUE(module->SyncSale(nullptr, header, lines, "0", s));
    const QString other = QString::fromUtf8(client->requests().last());
    // Matched with its line breaks, so the name must follow the flag directly, with no identity
    // members in between.
    EXPECT_TRUE(other.contains("\"sfyb00\": \"0\",\n        \"xming0\": \"散客\",\n        \"wxzfe0\""));
    EXPECT_FALSE(other.contains("cardno"));
    // The client still answers with 25 and 46.5, and s still held them from the first call. The
    // zeros show that the call clears the shares and does not book the reply's amounts under this
    // flag.
    EXPECT_DOUBLE_EQ(s.TCZF, 0);
    EXPECT_DOUBLE_EQ(s.GRZHYE, 0);

    // No lines: nothing sent.
    RowSet none(conn());
    none.AddColumn(column("YPBM"));
    EXPECT_FALSE(module->SyncSale(nullptr, header, none, "1", s));
    EXPECT_EQ(prompter.texts(), QStringList{"无上传数据！"});
    // Just the two accepted uploads. This is checked before serve, which starts a new count.
    EXPECT_EQ(client->requests().size(), 2);
    // A refusal.
    serve([](const QByteArray&) { return QByteArray(R"({"reply":"TRUE","success":"FALSE","error":"库存不足"})"); });
    prompter.clear();
    EXPECT_FALSE(module->SyncSale(nullptr, header, lines, "1", s));
    EXPECT_EQ(prompter.texts(), QStringList{"同步医保销售出库单失败,原因：库存不足"});
}

// The wait runs the window's events: it repaints, with a busy cursor, while keys wait.
TEST_P(YlzModule, TheWindowRepaintsWhileItWaits)
{
    // Counts its paint events, which arrive only while something runs the event loop.
    struct Painted : QWidget {
        int paints = 0;
        void paintEvent(QPaintEvent*) override { ++paints; }
    };
    Painted window;
    window.resize(100, 100);
    window.show();
    // Lets the first painting pass, so that the count taken next does not include it.
    QCoreApplication::processEvents();
    const int before = window.paints;
    bool busyCursor = false;
    // Fires at 40 ms, while the client holds its reply back for 200 ms, so it can run only inside
    // the module's wait. Both the cursor and the requested repaint are therefore seen in the
    // middle of the call.
    QTimer::singleShot(40, &window, [&] {
        busyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        window.update();
    });
    serve([](const QByteArray&) { return cardReply(); }, 200);
    QString member, card;
    ASSERT_TRUE(module->ReadCard(nullptr, member, card, 2));
    EXPECT_GT(window.paints, before);
    EXPECT_TRUE(busyCursor);
    // The cursor must be given back when the wait ends, or the whole application would keep
    // showing it as busy.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// At the till: F4 uploads the sale and books its settlement; a lost answer keeps the journal's
// row pending and a second F4 is refused; an amount that is no number is the same.
TEST_P(YlzModule, TheCheckoutAndALostAnswer)
{
    RegisterRegionalInsurance();
    // Two ways to pay are enough: 01 takes what the customer still owes, 04 what the insurance
    // covers.
    db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, KMBM, QY_FLAG) values ('01', '现金', 0, '1001', 'T'), "
                     "('04', '医保卡', 3, '1122', 'T')");
    db::exec(conn(), "insert into BM_YP (BM, MC, TYMC, YBBM) values ('P1', '甲药', '甲', 'YB1')");
    // One line of 3 × 25 = 75, equal to the header's total and to the shares in saleReply. It is
    // put in once and serves all the cases.
    db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, YPMC, SL, DJ, DJ_HS, HJ) values ('S1', 1, 1, 'P1', '甲药', 3, 25, 25, 75)");
    struct Case {
        const char* name;
        QByteArray reply;
        bool paid;
        QString status;  // the journal's row afterwards; empty: none
    };
    // A paid sale also leaves its row at 0, because the sale itself is not saved here. A lost
    // answer and an unreadable amount keep the row as well, as the centre may have settled. Only
    // the clear refusal leaves no row, so the next attempt is free.
    const Case cases[] = {
        {"paid", saleReply(), true, "0"},
        {"lost", {}, false, "0"},
        {"no number", saleReply("x"), false, "0"},
        {"refused", R"({"reply":"ERROR","error":"未登记"})", false, ""},
    };
    // About 200 ms until the lost case gives up.
    module->Polls = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an unapproved sale without a record. A row kept from the case
        // before would make the first Pay refuse at once.
        db::exec(conn(), "delete from XSD_ZB");
        db::exec(conn(), "delete from YB_JSXX");
        db::exec(conn(), "insert into XSD_ZB (ID, YJS, ZJE, SH, BMBM, RQ) values ('S1', 75, 75, 'F', 'D01', :rq)",
                 {{"rq", QDateTime(QDate(2026, 12, 30), QTime(9, 0))}});
        dm->InsuredPerson.PersonCode = "P001";
        dm->InsuredPerson.PersonNumber = "C-77";
        const QByteArray reply = c.reply;
        serve([reply](const QByteArray&) { return reply; });
        QWidget owner;
        // Declared before the payment and the insurance that work on them, so that they are
        // destroyed after both.
        RowSet header(conn()), lines(conn()), methods(conn()), saleLines(conn()), record(conn());
        header.Open("select * from XSD_ZB where ID = :id", {{"id", "S1"}}, db::Name("XSD_ZB"));
        lines.Open("select * from XSD_JS where ID = :id order by XH", {{"id", "S1"}}, db::Name("XSD_JS"));
        methods.Open("select * from BM_JSFS where QY_FLAG = 'T' order by BM", {}, db::Name("BM_JSFS"));
        saleLines.Open("select * from XSD_MX where ID = :id", {{"id", "S1"}}, db::Name("XSD_MX"));
        record.Open("select * from YB_JSXX where DJLX = :k and DJID = :id", {{"k", "XSD"}, {"id", "S1"}}, db::Name("YB_JSXX"));
        settlement::CheckoutPayment payment(&owner, header, lines, methods, &record, settlement::CheckoutSettings{true, "01", 100});
        payment.Open();
        // Module and person are passed as plain pointers and stay with the fixture and dm. The
        // configured check is answered with yes, so the test does not depend on any setup.
        settlement::CheckoutInsuranceContext context;
        context.vendor = "易联众";
        context.module = module.get();
        context.person = &dm->InsuredPerson;
        context.configured = [] { return true; };
        settlement::CheckoutInsurance insurance(&owner, payment, &saleLines, nullptr, context);
        prompter.clear();
        EXPECT_EQ(insurance.Pay(), c.paid);
        // Read from the table and not from the record set, to see what was really stored. Without
        // a row the text is empty, which is what the refused case expects.
        EXPECT_EQ(db::scalar(conn(), "select Status from YB_JSXX where DJLX='XSD' and DJID='S1'").toString().trimmed(),
                  c.status);
        if (c.paid) {
            QStringList paid;
            for (int r = 0; r < lines.count(); ++r)
                if (!lines.value(r, "SK").isNull())
                    paid << lines.value(r, "BM").toString() + "=" + QString::number(lines.value(r, "SK").toDouble());
            // 04 gets the fund's 25 and the account's 20, 01 the remaining 30; together they make
            // the 75 of the sale.
            EXPECT_EQ(paid.join(", "), "01=30, 04=45");
            EXPECT_DOUBLE_EQ(db::scalar(conn(), "select GRZHYE from YB_JSXX where DJID='S1'").toDouble(), 46.5);
        }
        // Covers the cases that left a row: a second Pay must fail without sending anything. The
        // message tells a known settlement from an unknown one.
        if (c.status == "0") {
            prompter.clear();
            const int sent = int(client->requests().size());
            EXPECT_FALSE(insurance.Pay());
            if (c.paid) {
                EXPECT_EQ(prompter.texts(), QStringList{"已在医保结算，不能重复结算！"});
                EXPECT_EQ(client->requests().size(), sent);
                // Abandoned: the vendor cannot undo it, so it is told and the row stays.
                prompter.clear();
                insurance.Abandon();
                EXPECT_EQ(prompter.texts(), QStringList{"医保接口[易联众]不支持[撤销医保结算]！"});
            } else {
                EXPECT_EQ(prompter.texts(), QStringList{"医保结算结果未知，请核对后再结算！"});
                EXPECT_EQ(client->requests().size(), sent);
                // Abandoned: nothing is undone blindly; the pending row is left for reconciliation.
                prompter.clear();
                insurance.Abandon();
                EXPECT_TRUE(prompter.texts().isEmpty());
                EXPECT_EQ(client->requests().size(), sent);
            }
            // Abandon changes the row in neither branch.
            EXPECT_EQ(db::scalar(conn(), "select Status from YB_JSXX where DJID='S1'").toString().trimmed(), "0");
        }
        // A lost case leaves its request behind, which the next case's client could answer. Where
        // there is no file, the removal does nothing.
        QFile::remove(module->requestFile());
    }
}

// A stock document's header and lines as the windows hold them: P1 known to BM_YP, P9 not (and
// without dates).
struct Document {
    // oneLine has the same columns as lines but just the first row, for fixtures where a second
    // line would add nothing.
    RowSet header, lines, oneLine;
    // Fills the three sets in memory; the connection is needed just to construct them.
    explicit Document(db::Connection& c) : header(c), lines(c), oneLine(c)
    {
        // The fixture's own helper is a protected member of YlzModule and out of reach here.
        const auto column = [](const char* name, const char* type) {
            RowSet::Column col;
            col.name = QLatin1String(name);
            col.LX = QLatin1String(type);
            col.XSW = 4;
            return col;
        };
        for (const char* n : {"ID", "DWBM", "DWMC"})
            header.AddColumn(column(n, "varchar"));
        header.AddColumn(column("RQ", "datetime"));
        header.Append();
        header.setValue(0, "ID", "D001");
        header.setValue(0, "DWBM", "G01");
        header.setValue(0, "DWMC", "某供应商");
        header.setValue(0, "RQ", QDateTime(QDate(2026, 3, 9), QTime(8, 5, 7)));
        // Column order and value order must agree: seven texts, two dates, three numbers. SL and
        // SPSL differ in each row, 2 against 7 and 1 against 3, so a request with the wrong
        // quantity is noticed.
        const char* names[] = {"YPBM", "YPMC", "JXMC", "YPGG", "SCCJ", "JLDW", "SCPH", "SCRQ", "YXQZ", "DJ", "SL", "SPSL"};
        const QVariantList rows[] = {
            {"P1", "阿莫西林胶囊", "胶囊剂", "0.25g*24", "某药厂", "盒", "B1", QDateTime(QDate(2025, 1, 2), QTime(0, 0)),
             QDateTime(QDate(2027, 1, 31), QTime(0, 0)), 12.5, 2, 7},
            {"P9", "\"特\"药", "", "", "", "瓶", "B9", QVariant(), QVariant(), 50, 1, 3}};
        for (RowSet* set : {&lines, &oneLine}) {
            for (int c = 0; c < 12; ++c)
                set->AddColumn(column(names[c], c < 7 ? "varchar" : c < 9 ? "datetime" : "numeric"));
            for (const QVariantList& r : rows) {
                if (set == &oneLine && set->count() == 1)
                    break;
                const int i = set->Append();
                for (int c = 0; c < 12; ++c)
                    set->setValue(i, QLatin1String(names[c]), r[c]);
            }
        }
    }
};

// Each kind's request against its fixture: the list's member, the line's quantity (the counted
// one for a stock-taking), the reason and stockcode of a loss or overflow, the header's members
// (the fixed time of a loss), the method with its blank; the drug's generic name looked up, empty
// when it is unknown.
TEST_P(YlzModule, EachKindsMembersAgainstItsFixture)
{
    // The generic name comes from here, while the line's own name must win over 'x'.
    db::exec(conn(), "insert into BM_YP (BM, MC, TYMC, YBBM) values ('P1', 'x', '阿莫西林', 'YB001')");
    // An accepted answer with an empty entity: a document upload needs nothing back but the
    // success.
    serve([](const QByteArray&) { return QByteArray(R"({"reply":"TRUE","success":"TRUE","method":"x","entity":{}})"); });
    Document doc(conn());
    // The opening members that the fixtures share. The text ends in a comma because further
    // members follow in each kind.
    const QString line1 = QStringLiteral(R"(
                "ypbh00": "P1",
                "ypmc00": "阿莫西林胶囊",
                "bzmc00": "阿莫西林",
                "xh0000": "胶囊剂",
                "ypgg00": "0.25g*24",
                "ypcjmc": "某药厂",
                "dwmc00": "盒",)");
    // The closing members of a stock line, without a comma at the end. The purchase receipt does
    // not use them, as it has no stockcode.
    const QString batch1 = QStringLiteral(R"(
                "ypph00": "B1",
                "scrq00": "20250102",
                "yxrq00": "20270131",
                "ypjj00": "12.5",
                "stockcode": "B1")");
    // The call is stored as a function and runs in the loop below, not while the table is built.
    struct Case {
        const char* name;
        std::function<bool()> call;
        QString expected;
    };
    // The receipt takes both lines to show empty dates for P9. The stock-taking sends 7 where the
    // others send 2. Loss and overflow share one method and differ in the number's prefix, BS or
    // BY, and in sylx00, 01 or 02; their time ends in 102501 although the header says 08:05:07.
    const Case cases[] = {
        {"purchase receipt", [&] { return module->SyncPurchaseReceipt(nullptr, doc.header, doc.lines); },
         QStringLiteral(R"({
    "method": "YPJHXX",
    "request": "TRUE",
    "param": {
        "rkmxlb": [
            {)") + line1 + QStringLiteral(R"(
                "hgsl00": "2",
                "ypph00": "B1",
                "scrq00": "20250102",
                "yxrq00": "20270131",
                "ypjj00": "12.5"
            },
            {
                "ypbh00": "P9",
                "ypmc00": "\"特\"药",
                "bzmc00": "",
                "xh0000": "",
                "ypgg00": "",
                "ypcjmc": "",
                "dwmc00": "瓶",
                "hgsl00": "1",
                "ypph00": "B9",
                "scrq00": "",
                "yxrq00": "",
                "ypjj00": "50"
            }
        ],
        "ysdjh0": "RK-D001",
        "rkysrq": "20260309",
        "gysbh0": "G01",
        "gysmc0": "某供应商"
    }
})")},
        {"opening stock", [&] { return module->SyncOpeningStock(nullptr, doc.header, doc.oneLine); },
         QStringLiteral(R"({
    "method": "YPKCXX ",
    "request": "TRUE",
    "param": {
        "kcmxlb": [
            {)") + line1 + QStringLiteral(R"(
                "kcsl00": "2",)") + batch1 + QStringLiteral(R"(
            }
        ],
        "kcdjh0": "QC-D001",
        "sckcrq": "20260309"
    }
})")},
        {"stock-taking", [&] { return module->SyncStocktake(nullptr, doc.header, doc.oneLine); },
         QStringLiteral(R"({
    "method": "YPKCPD",
    "request": "TRUE",
    "param": {
        "kcmxlb": [
            {)") + line1 + QStringLiteral(R"(
                "kcsl00": "7",)") + batch1 + QStringLiteral(R"(
            }
        ],
        "pddjh0": "PD-D001",
        "sckcrq": "20260309"
    }
})")},
        {"loss", [&] { return module->SyncLoss(nullptr, doc.header, doc.oneLine); },
         QStringLiteral(R"({
    "method": "YPSYXX",
    "request": "TRUE",
    "param": {
        "symxlb": [
            {)") + line1 + QStringLiteral(R"(
                "sysl00": "2",
                "syyy00": "盘点",)") + batch1 + QStringLiteral(R"(
            }
        ],
        "sydjh0": "BS-D001",
        "sysj00": "20260309102501",
        "sylx00": "01"
    }
})")},
        {"overflow", [&] { return module->SyncOverflow(nullptr, doc.header, doc.oneLine); },
         QStringLiteral(R"({
    "method": "YPSYXX",
    "request": "TRUE",
    "param": {
        "symxlb": [
            {)") + line1 + QStringLiteral(R"(
                "sysl00": "2",
                "syyy00": "盘点",)") + batch1 + QStringLiteral(R"(
            }
        ],
        "sydjh0": "BY-D001",
        "sysj00": "20260309102501",
        "sylx00": "02"
    }
})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        // One client serves all five cases, so each case is measured against the count before it.
        const int before = int(client->requests().size());
        ASSERT_TRUE(c.call());
        EXPECT_TRUE(prompter.texts().isEmpty()) << "a document's upload says nothing when accepted";
        ASSERT_EQ(client->requests().size(), before + 1);
        EXPECT_EQ(QString::fromUtf8(client->requests().last()), c.expected);
    }
}

// The two master uploads: every row the list holds, its own columns only (the supplier's address
// twice), told either way.
TEST_P(YlzModule, TheMasterUploadsAgainstTheirFixtures)
{
    // Takes the place of the fixture's helper inside this test, with an XSW of 2 instead of 4.
    const auto column = [](const char* name, const char* type = "varchar") {
        RowSet::Column col;
        col.name = QLatin1String(name);
        col.LX = QLatin1String(type);
        col.XSW = 2;
        return col;
    };
    RowSet partners(conn()), medicines(conn());
    for (const char* n : {"BM", "MC", "DZ", "DH", "LXR"})
        partners.AddColumn(column(n));
    partners.Append();
    // Values are set by position, so they must follow the column names above.
    const QVariantList supplier = {"G01", "某供应商", "福州路1号", "0591-1", "王五"};
    for (int c = 0; c < 5; ++c)
        partners.setValue(0, c, supplier[c]);
    for (const char* n : {"BM", "MC", "TYMC", "JXMC", "GG", "SCCJ", "JLDW", "YBBM"})
        medicines.AddColumn(column(n));
    medicines.AddColumn(column("LSJ", "numeric"));
    medicines.Append();
    // The price is a number and is expected as 18.8, without a padded second decimal.
    const QVariantList drug = {"P1", "阿莫西林胶囊", "阿莫西林", "胶囊剂", "0.25g*24", "某药厂", "盒", "YB001", 18.8};
    for (int c = 0; c < 9; ++c)
        medicines.setValue(0, c, drug[c]);
    // This reply has no entity at all, and the uploads must still count as accepted.
    serve([](const QByteArray&) { return QByteArray(R"({"reply":"TRUE","success":"TRUE","method":"x"})"); });
    ASSERT_TRUE(module->SyncSuppliers(nullptr, partners));
    // Unlike a document, which stays silent when accepted, a master upload reports its success.
    EXPECT_EQ(prompter.texts(), QStringList{"同步医保供应商信息成功！"});
    EXPECT_EQ(prompter.last().caption, "提示：");
    ASSERT_TRUE(module->SyncDrugs(nullptr, medicines));
    EXPECT_EQ(prompter.texts().last(), "同步医保药品信息成功！");
    ASSERT_EQ(client->requests().size(), 2);
    EXPECT_EQ(QString::fromUtf8(client->requests()[0]), QStringLiteral(R"({
    "method": "GYSXXGL",
    "request": "TRUE",
    "param": {
        "gysxxlb": [
            {
                "gysbh0": "G01",
                "gysmc0": "某供应商",
                "gysdz0": "福州路1号",
                "lxfs00": "0591-1",
                "ckdz00": "福州路1号",
                "lxr000": "王五"
            }
        ]
    }
})"));
    // The insurance code comes last, after the price, while a sale's line has it before the form.
    // The members differ from kind to kind, so one fixture cannot stand for another.
    EXPECT_EQ(QString::fromUtf8(client->requests()[1]), QStringLiteral(R"({
    "method": "YPXXGL",
    "request": "TRUE",
    "param": {
        "ypxxlb": [
            {
                "ypbh00": "P1",
                "ypmc00": "阿莫西林胶囊",
                "bzmc00": "阿莫西林",
                "xh0000": "胶囊剂",
                "ypgg00": "0.25g*24",
                "ypcjmc": "某药厂",
                "dwmc00": "盒",
                "xmdj00": "18.8",
                "ybbh00": "YB001"
            }
        ]
    }
})"));
}

// Each kind's refusal is told with its own text and the centre's reason; an empty list sends
// nothing.
TEST_P(YlzModule, EachKindsRefusalIsToldWithItsText)
{
    // One refusal for all seven uploads, so the messages can differ only in the text each kind
    // puts before the reason.
    serve([](const QByteArray&) { return QByteArray(R"({"reply":"ERROR","error":"未备案"})"); });
    Document doc(conn());
    RowSet partners(conn());
    RowSet::Column bm;
    bm.name = "BM";
    bm.LX = "varchar";
    // A single column is enough for both master uploads: the count of seven requests below shows
    // that a list lacking the other columns is still sent.
    partners.AddColumn(bm);
    partners.Append();
    partners.setValue(0, "BM", "G01");
    // The expected messages stand in this same order, so a new kind has to be added at the same
    // place in both lists.
    const std::function<bool()> calls[] = {
        [&] { return module->SyncSuppliers(nullptr, partners); },
        [&] { return module->SyncDrugs(nullptr, partners); },
        [&] { return module->SyncPurchaseReceipt(nullptr, doc.header, doc.lines); },
        [&] { return module->SyncOpeningStock(nullptr, doc.header, doc.lines); },
        [&] { return module->SyncStocktake(nullptr, doc.header, doc.lines); },
        [&] { return module->SyncLoss(nullptr, doc.header, doc.lines); },
        [&] { return module->SyncOverflow(nullptr, doc.header, doc.lines); },
    };
    for (const auto& call : calls)
        EXPECT_FALSE(call());
    EXPECT_EQ(prompter.texts(), QStringList({"同步医保供应商信息失败,原因：未备案", "同步医保药品信息失败,原因：未备案",
                                             "同步医保采购入库单失败,原因：未备案", "同步期初库存单失败,原因：未备案",
                                             "同步医保盘点单失败,原因：未备案", "同步报损单失败,原因：未备案",
                                             "同步报溢单失败,原因：未备案"}));
    EXPECT_EQ(prompter.last().caption, "提示：");
    EXPECT_EQ(client->requests().size(), 7);
    // Nothing to send: told, nothing written for the client.
    prompter.clear();
    // Takes away the only partner and all document lines but leaves the header filled, so it is
    // the missing lines that stop the upload.
    partners.Remove(0);
    doc.lines.RemoveFrom(0);
    EXPECT_FALSE(module->SyncSuppliers(nullptr, partners));
    EXPECT_FALSE(module->SyncLoss(nullptr, doc.header, doc.lines));
    EXPECT_EQ(prompter.texts(), QStringList({"无上传数据！", "无上传数据！"}));
    // Still seven, so neither of the two empty uploads reached the client.
    EXPECT_EQ(client->requests().size(), 7);
}

// Without this the parameterised tests above would not run.
INSTANTIATE_BOTH_KINDS(YlzModule);

}  // namespace
