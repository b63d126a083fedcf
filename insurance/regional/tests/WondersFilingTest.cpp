// The 万达 module's filings and day reporting against the fake web service, on both kinds: the
// catalogue in pages of 50 by code, the review pharmacists with their refusals and stored codes,
// the stock-in lines one a request, the sales by day and medicine 50 a request, and the day's
// reconciliation with its net total and fund objects.
#include "WondersDriverStandIn.h"
#include "WondersPeers.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "db/SqlText.h"
#include "net/Http.h"
#include "ui/ShowMessageForm.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

using wonderstest::membersAt;
using wonderstest::vendorAnswer;

namespace {

// Fixed, so expected texts such as 20260309 can be written out; period edges and neighbouring days
// are derived from it with addDays.
const QDate kDay(2026, 3, 9);

// A missing transBody or inputlist reads as an empty array, so a badly built envelope shows up as
// a wrong size in the test.
QJsonArray inputList(const QJsonObject& envelope)
{
    return envelope[QStringLiteral("transBody")].toObject()[QStringLiteral("inputlist")].toArray();
}
// toString gives an empty text for a JSON number, so each comparison with "50" or "2" also proves
// that listsize travels as text.
QString listSize(const QJsonObject& envelope)
{
    return envelope[QStringLiteral("transBody")].toObject()[QStringLiteral("listsize")].toString();
}

// Each test fills the tables through conn(), runs one operation of the module, then checks the
// recorded requests, the driver calls and the messages shown. The fixture is parameterised, so
// statements written here must work on both kinds of database.
class WondersFiling : public testkit::DataModuleTest {
protected:
    // The base class prepares first because everything after it writes into dm. The settings are
    // complete before the module is built on dm.
    void prepare() override
    {
        DataModuleTest::prepare();
        // Keeps a request that gets no answer from holding up the run for long.
        net::Transport().timeoutMs = 1500;
        dm->Settings.InsuranceVendor = QStringLiteral("万达");
        dm->Settings.YB_UserId = QStringLiteral("330100123456");
        dm->Settings.YB_Secret = QStringLiteral("token");
        dm->Settings.YB_ServiceAddress = QStringLiteral("http://yb.wonders.test/yb");
        dm->OperatorCode = QStringLiteral("CZY01");
        // Every message type starts with an accepting answer without content. A test that needs a
        // refusal or an output list inserts its own answer under the same type, which replaces
        // this one.
        for (const char* t : {"ML008", "YS001", "JX002", "JX003", "DZ001"})
            peers.answers.insert(QLatin1String(t), vendorAnswer({}));
        module = std::make_unique<TFormYB_Wonders>(*dm);
    }
    // The module was built on a reference to dm, so it goes before the base class tears down.
    void TearDown() override
    {
        module.reset();
        DataModuleTest::TearDown();
    }
    db::Connection& conn() { return dm->MainConnection; }
    // The staff columns with Chinese names are spliced into statement text, so db::Name writes
    // them in the form the connection's dialect expects.
    QString column(const QString& name) { return db::Name::column(conn(), db::Name("BM_YG"), name).sql(conn().dialect()); }
    // Covers all requests of the type since the test began, not just the latest operation. Counts
    // therefore add up within a test: six stock-in lines and one refused line give 7.
    QList<QJsonObject> sent(const QString& type)
    {
        QList<QJsonObject> out;
        for (const testkit::RecordedRequest& r : peers.of(type))
            out << peers.bodyOf(r);
        return out;
    }
    // filter keeps the driver calls that contain the name, so this too is a running count over the
    // whole test.
    int verifyCodes() const { return int(driver.calls.filter(QStringLiteral("iVerifyCode")).size()); }
    // The text window of the refusals: its caption, heading and text, closed by OK.
    void catchTextDialog()
    {
        // Must be registered before the operation that opens the window. If no window comes,
        // dialog stays empty, and the later check for three entries fails.
        testkit::onNextModal([this](QWidget* w) {
            auto* f = qobject_cast<TFormShowMessage*>(w);
            ASSERT_NE(f, nullptr);
            dialog = {f->windowTitle(), f->Label1->text(), f->RichEdit1->toPlainText()};
            f->btOK->click();
        });
    }

    wonderstest::DriverScript driver;
    // Holds a reference to driver, so driver has to be declared first: members are built in
    // declaration order and destroyed in reverse.
    wonderstest::DriverInPlace inPlace{driver};
    wonderstest::Peers peers;
    std::unique_ptr<TFormYB_Wonders> module;
    QStringList dialog;
};

TEST_P(WondersFiling, TheCatalogueGoesInPagesOfFiftyByCodeAndEndsWithItsMessage)
{
    db::Connection& c = conn();
    {
        db::Transaction t(c);
        // Inserted out of code order: the pages follow the code.
        for (int i = 120; i >= 1; --i)
            db::exec(c,
                     "insert into BM_YP (BM, MC, GG, SCCJ, YPLX, JJ, LSJ, YBBM, YJBM, QY_FLAG) "
                     "values (:bm, :mc, '0.25g', '某药厂', :lx, 8.5, 12.25, :yb, :gj, 'T')",
                     {{"bm", QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'))},
                      {"mc", QStringLiteral("药%1").arg(i)},
                      {"lx", i == 1 ? QStringLiteral("双轨制处方药") : i == 2 ? QStringLiteral("处方药类") : QStringLiteral("非处方药")},
                      {"yb", QStringLiteral("YB%1").arg(i)},
                      {"gj", QStringLiteral("GJ%1").arg(i)}});
        // Without a code, with an empty one, or not enabled: never filed.
        db::exec(c, "insert into BM_YP (BM, MC, YBBM, QY_FLAG) values ('Q1', 'a', 'YB', 'T')");
        // Q1 leaves YJBM null and Q2 has an empty YBBM, so a medicine needs both codes, and each
        // way of lacking one is tried once.
        db::exec(c, "insert into BM_YP (BM, MC, YBBM, YJBM, QY_FLAG) values ('Q2', 'b', '', 'GJ', 'T')");
        db::exec(c, "insert into BM_YP (BM, MC, YBBM, YJBM, QY_FLAG) values ('Q3', 'c', 'YB', 'GJ', 'F')");
        t.commit();
    }
    module->FileCatalogue(nullptr);

    const QList<QJsonObject> pages = sent("ML008");
    // An assertion rather than an expectation, because pages[0] to pages[2] are indexed below. On
    // failure the messages shown by the module are printed as the likely reason.
    ASSERT_EQ(pages.size(), 3) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(verifyCodes(), 3) << "a fresh verify code for every page";
    QStringList codes;
    for (const QJsonObject& p : pages)
        for (const QJsonValue& o : inputList(p))
            codes << o.toObject()["ake005"].toString();
    // Comparing the whole list proves order, completeness and the absence of Q1 to Q3 at once. The
    // codes are padded to three digits so that text order equals number order: P002 comes before
    // P010.
    QStringList expected;
    for (int i = 1; i <= 120; ++i)
        expected << QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(codes, expected);
    // 120 medicines split into 50, 50 and a last page of 20; listsize is the size of the page, not
    // of the catalogue.
    EXPECT_EQ((QStringList{listSize(pages[0]), listSize(pages[1]), listSize(pages[2])}), (QStringList{"50", "50", "20"}));

    const testkit::RecordedRequest first = peers.of("ML008").value(0);
    // The order is read from the raw body because QJsonObject sorts its keys and loses it. Depth 4
    // is reached through the envelope, transBody, the list and its object. The names of all 50
    // objects follow one another, so mid keeps the first 13.
    EXPECT_EQ(membersAt(first.body, 4).mid(0, 13),
              (QStringList{"ake001", "bkm017", "ake005", "ake006", "aka074", "aka070", "aka067", "bka053", "aka064",
                           "bka505", "bka506", "aae030", "aae013"}))
        << "the members of an object in their order";
    EXPECT_EQ(membersAt(first.body, 2), (QStringList{"listsize", "inputlist"}));
    const QJsonObject one = inputList(pages[0])[0].toObject();
    EXPECT_EQ(one["ake001"].toString(), "YB1");
    EXPECT_EQ(one["bkm017"].toString(), "GJ1");
    EXPECT_EQ(one["aka067"].toString(), "GJ1") << "the national code again";
    EXPECT_EQ(one["ake006"].toString(), "药1");
    EXPECT_EQ(one["aka074"].toString(), "0.25g");
    EXPECT_EQ(one["aka070"].toString(), "A001");
    EXPECT_EQ(one["bka053"].toString(), "某药厂");
    // P001 was stored as 双轨制处方药, one of the kinds that give 1.
    EXPECT_EQ(one["aka064"].toString(), "1");
    // P002 holds 处方药类, which merely begins like a prescription kind. Matching by a part of the
    // text would turn this into 1.
    EXPECT_EQ(inputList(pages[0])[1].toObject()["aka064"].toString(), "0") << "only the three prescription kinds";
    EXPECT_EQ(one["bka505"].toString(), "8.5");
    EXPECT_EQ(one["bka506"].toString(), "12.25");
    // The date is that of the run and not of any stored row, so it is computed here instead of
    // written out.
    EXPECT_EQ(one["aae030"].toString(), QDate::currentDate().toString("yyyyMMdd"));
    EXPECT_EQ(one["aae013"].toString(), "");
    // The full list of messages is compared, so a message for each page would fail here.
    EXPECT_EQ(prompter.texts(), QStringList{"备案结束"});
}

TEST_P(WondersFiling, ACatalogueWithoutFiledMedicinesSendsNothingAndAFailedPageStopsTheFiling)
{
    // The table has no medicines to file yet: no empty page goes out, but the closing message
    // still appears.
    module->FileCatalogue(nullptr);
    EXPECT_TRUE(peers.peer.requests().isEmpty());
    EXPECT_EQ(prompter.texts(), QStringList{"备案结束"});

    db::Connection& c = conn();
    // 60 medicines make two pages, 50 and 10, so that stopping after the first can be told from
    // simply being finished.
    for (int i = 1; i <= 60; ++i)
        db::exec(c, "insert into BM_YP (BM, MC, YBBM, YJBM, QY_FLAG) values (:bm, 'x', 'YB', 'GJ', 'T')",
                 {{"bm", QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'))}});
    peers.answers.insert("ML008", vendorAnswer({}, "E0000001", "目录不存在"));
    // Drops the closing message of the first filing, so the list below belongs to the second one
    // alone.
    prompter.clear();
    module->FileCatalogue(nullptr);
    EXPECT_EQ(sent("ML008").size(), 1) << "the second page is not sent";
    // The centre's own text is appended to the module's wording, and the closing message follows
    // even after a failure.
    EXPECT_EQ(prompter.texts(), (QStringList{"协议机构药品目录备案失败,目录不存在", "备案结束"}));
}

TEST_P(WondersFiling, ThePharmacistsOfTheReviewPostAreFiledAndTheirCodesStored)
{
    db::Connection& c = conn();
    const QString staffCode = column(QStringLiteral("医护人员编码"));
    const QString licence = column(QStringLiteral("医药师资格证编码"));
    const QString kind = column(QStringLiteral("医护人员类别"));
    const QString start = column(QStringLiteral("开始日期"));
    // Y1 holds two posts separated by a comma, with the review post second, so the selection has
    // to look inside GW and not compare it whole.
    db::exec(c, "insert into BM_YG (BM, MC, DH, GW, QY_FLAG, " + licence + ", " + kind + ", " + start +
                    ") values ('Y1', '王药师', '0571-1', '收银员,处方审核岗', 'T', 'ZG-1', '药师', '20200101')");
    // Y2 already has a staff code, which makes an unwanted overwrite visible after the refusal.
    db::exec(c, "insert into BM_YG (BM, MC, GW, QY_FLAG, " + staffCode + ") values ('Y2', '赵药师', '处方审核岗', 'T', 'OLD')");
    // Y3 has the right post but is disabled, and Y4 is enabled with another post; neither may
    // appear in the request.
    db::exec(c, "insert into BM_YG (BM, MC, GW, QY_FLAG) values ('Y3', '停用', '处方审核岗', 'F')");
    db::exec(c, "insert into BM_YG (BM, MC, GW, QY_FLAG) values ('Y4', '收银员', '收银员', 'T')");
    // baz700 decides the outcome: 1 for Y1, 0 for Y2. The refused entry carries a bkc320 as well,
    // so a module that stored every code it received would replace OLD.
    peers.answers.insert(
        "YS001",
        vendorAnswer({{"outputlist", QJsonArray{QJsonObject{{"baz700", "1"}, {"acc501", "Y1"}, {"bkc320", "YS-001"}},
                                                QJsonObject{{"baz700", "0"}, {"ake005", "Y2"}, {"bce574", "资格证已过期"},
                                                            {"acc501", "Y2"}, {"bkc320", "YS-002"}}}}}));
    catchTextDialog();
    module->FilePharmacists(nullptr);

    const QList<QJsonObject> pages = sent("YS001");
    ASSERT_EQ(pages.size(), 1) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(listSize(pages[0]), "2");
    const QJsonArray list = inputList(pages[0]);
    ASSERT_EQ(list.size(), 2) << "the enabled staff whose posts hold the review post";
    const QStringList order{"aac003", "bka633", "aac004", "aac058", "aac147", "aae005", "bkc322", "aac005", "aac011",
                            "aac183", "bkc323", "bke955", "akc055", "bcc950", "bcc955", "bkc324", "bkc332", "bkc333",
                            "bkc334", "bkc335", "akf001", "acc501", "bkc321", "ckc302", "bkc325", "aae030"};
    // Both objects list the full set of members in the same order, although Y2 has far fewer
    // columns filled. Empty values are sent, not left out.
    EXPECT_EQ(membersAt(peers.of("YS001").value(0).body, 4), order + order);
    const QJsonObject y1 = list[0].toObject();
    EXPECT_EQ(y1["aac003"].toString(), "王药师");
    EXPECT_EQ(y1["acc501"].toString(), "Y1");
    EXPECT_EQ(y1["aae005"].toString(), "0571-1");
    EXPECT_EQ(y1["bke955"].toString(), "ZG-1");
    EXPECT_EQ(y1["bka633"].toString(), "药师");
    EXPECT_EQ(y1["aae030"].toString(), "20200101");
    EXPECT_EQ(y1["bkc335"].toString(), "") << "empty columns as empty texts";

    // The answer is matched to the employee by acc501, and bkc320 is what gets stored.
    EXPECT_EQ(db::scalar(c, "select " + staffCode + " from BM_YG where BM='Y1'").toString(), "YS-001");
    EXPECT_EQ(db::scalar(c, "select " + staffCode + " from BM_YG where BM='Y2'").toString(), "OLD") << "refused: not stored";
    ASSERT_EQ(dialog.size(), 3);
    EXPECT_EQ(dialog[0], "提示");
    EXPECT_EQ(dialog[1], "备案失败，原因如下：");
    // Each refusal is the employee's code, a colon and the reason from bce574. Trimming makes the
    // comparison independent of a closing line break.
    EXPECT_EQ(dialog[2].trimmed(), "Y2:资格证已过期");
    // The refusals go to the text window alone; the prompter gets just the closing message.
    EXPECT_EQ(prompter.texts(), QStringList{"备案结束"});
}

TEST_P(WondersFiling, AStaffCodeThatCannotBeStoredFailsThePageAndTheLaterPagesStay)
{
    db::Connection& c = conn();
    {
        db::Transaction t(c);
        // 60 pharmacists need two pages, so the missing second request proves that the filing
        // stopped.
        for (int i = 1; i <= 60; ++i)
            db::exec(c, "insert into BM_YG (BM, MC, GW, QY_FLAG) values (:bm, 'x', '处方审核岗', 'T')",
                     {{"bm", QStringLiteral("Y%1").arg(i, 2, 10, QLatin1Char('0'))}});
        t.commit();
    }
    // The centre accepts a code the set does not hold, besides the first pharmacist.
    peers.answers.insert(
        "YS001", vendorAnswer({{"outputlist", QJsonArray{QJsonObject{{"baz700", "1"}, {"acc501", "Y01"}, {"bkc320", "YS-1"}},
                                                         QJsonObject{{"baz700", "1"}, {"acc501", "ZZ"}, {"bkc320", "YS-9"}}}}}));
    catchTextDialog();
    module->FilePharmacists(nullptr);
    // The centre accepted both entries. It is the failed local storing for ZZ, which has no row in
    // BM_YG, that counts as the failure.
    EXPECT_EQ(sent("YS001").size(), 1) << "the failed page ends the filing";
    EXPECT_EQ(listSize(sent("YS001").value(0)), "50");
    // The code stored before the failure on the same page stays; it is not undone.
    EXPECT_EQ(db::scalar(c, "select " + column(QStringLiteral("医护人员编码")) + " from BM_YG where BM='Y01'").toString(), "YS-1");
    ASSERT_EQ(dialog.size(), 3);
    // A code that cannot be stored is listed in the same form as a refusal by the centre, with the
    // module's own reason.
    EXPECT_EQ(dialog[2].trimmed(), "ZZ:医护人员编码保存失败,没有该员工");
    EXPECT_EQ(prompter.texts(), QStringList{"备案结束"});
}

TEST_P(WondersFiling, ApprovedStockInLinesGoOneARequestInTheOrderOfDocumentAndLine)
{
    db::Connection& c = conn();
    db::exec(c, "insert into BM_YP (BM, MC, BZGG) values ('P1', 'x', '10盒'), ('P2', 'y', '')");
    const auto stockIn = [&](const char* id, const QDateTime& at, const char* approved) {
        db::exec(c, "insert into RKD_ZB (ID, RQ, DWBM, DWMC, SH) values (:id, :rq, 'G01', '甲供货商', :sh)",
                 {{"id", id}, {"rq", at}, {"sh", approved}});
        // Line 2 before line 1: the lines go by their number.
        for (int nb : {2, 1})
            db::exec(c,
                     "insert into RKD_MX (ID, NB, YPBM, YPMC, YPGG, SCCJ, PZWH, SCPH, YXQZ, JLDW, SL, DJ, JE, LSJ) "
                     "values (:id, :nb, :yp, '阿莫西林', '0.25g', '某药厂', '国药准字H1', 'B1', :xq, '盒', 3, 7.5, 22.5, 3.35)",
                     {{"id", id}, {"nb", nb}, {"yp", nb == 1 ? "P1" : "P2"}, {"xq", QDateTime(QDate(2028, 5, 31), QTime(0, 0))}});
    };
    // The documents are entered out of order too, so the sequence RK1, RK2, RK3 below cannot come
    // from the order of insertion.
    stockIn("RK3", QDateTime(kDay.addDays(1), QTime(23, 59, 30)), "T");  // the last day's end still counts
    // Midnight itself belongs to the first day: the start of the period is inclusive.
    stockIn("RK1", QDateTime(kDay, QTime(0, 0, 0)), "T");
    stockIn("RK2", QDateTime(kDay, QTime(12, 5, 7)), "T");
    stockIn("RK4", QDateTime(kDay, QTime(10, 0)), "F");                    // not approved
    stockIn("RK5", QDateTime(kDay.addDays(2), QTime(0, 0, 1)), "T");      // after the period
    module->UploadPurchases(nullptr, kDay, kDay.addDays(1));

    const QList<QJsonObject> requests = sent("JX002");
    // Three approved documents inside the period, with two lines each.
    ASSERT_EQ(requests.size(), 6) << prompter.texts().join('|').toStdString();
    QStringList order;
    for (const QJsonObject& r : requests) {
        EXPECT_EQ(listSize(r), "1");
        ASSERT_EQ(inputList(r).size(), 1);
        const QJsonObject o = inputList(r)[0].toObject();
        order << o["shelves_record_id"].toString() + u'/' + o["drug_code"].toString();
    }
    EXPECT_EQ(order, (QStringList{"RK1/P1", "RK1/P2", "RK2/P1", "RK2/P2", "RK3/P1", "RK3/P2"}));
    EXPECT_EQ(membersAt(peers.of("JX002").value(0).body, 4),
              (QStringList{"push_id", "shelves_record_id", "manuf_code", "manuf_name", "supp_code", "supp_name",
                           "standard_code", "drug_code", "drug_name", "std", "unit", "base_unit", "unit_factor", "numbers",
                           "bid", "retail_price", "bid_amount", "retail_amount", "batch_num", "validtime",
                           "approval_number", "shelvestime", "acceptime", "proc_type", "proc_mode_cd",
                           "proc_mode_cd_name", "proc_mode_code", "proc_mode_name", "proc_mode_code_standard", "imported",
                           "deletetime", "last_editedtime", "check_value"}));
    const QJsonObject o = inputList(requests[2])[0].toObject();
    EXPECT_TRUE(o["push_id"].isDouble()) << "numbers go as JSON numbers";
    // Still 1 in the third request, so this number does not run on across requests.
    EXPECT_EQ(o["push_id"].toDouble(), 1);
    // P1 has 10盒 as its BZGG, yet the factor sent is 1.
    EXPECT_EQ(o["unit_factor"].toDouble(), 1);
    EXPECT_EQ(o["numbers"].toDouble(), 3);
    EXPECT_EQ(o["bid"].toDouble(), 7.5);
    EXPECT_EQ(o["bid_amount"].toDouble(), 22.5);
    EXPECT_DOUBLE_EQ(o["retail_price"].toDouble(), 3.35);
    // The comparison is exact. A plain product of doubles may end a hair off 10.05, which the
    // rounding removes.
    EXPECT_EQ(o["retail_amount"].toDouble(), 10.05) << "3 x 3.35 rounded half away from zero to four places";
    EXPECT_EQ(o["supp_code"].toString(), "G01");
    EXPECT_EQ(o["supp_name"].toString(), "甲供货商");
    EXPECT_EQ(o["manuf_name"].toString(), "某药厂");
    EXPECT_EQ(o["std"].toString(), "0.25g");
    EXPECT_EQ(o["unit"].toString(), "盒");
    EXPECT_EQ(o["batch_num"].toString(), "B1");
    EXPECT_EQ(o["approval_number"].toString(), "国药准字H1");
    EXPECT_EQ(o["validtime"].toString(), "20280531");
    // The document's RQ is sent as the date alone here, and with its time in the next two fields.
    EXPECT_EQ(o["shelvestime"].toString(), "20260309");
    EXPECT_EQ(o["acceptime"].toString(), "20260309120507");
    EXPECT_EQ(o["last_editedtime"].toString(), "20260309120507");
    EXPECT_EQ(o["proc_type"].toString(), "2");
    EXPECT_EQ(verifyCodes(), 6);
    EXPECT_EQ(prompter.texts(), QStringList{"上传完成"});

    // A refused line stops the upload; the closing message still comes.
    peers.answers.insert("JX002", vendorAnswer({}, "E1", "供货商未备案"));
    prompter.clear();
    module->UploadPurchases(nullptr, kDay, kDay.addDays(1));
    // Six requests from the first run plus the one refused line; the other five lines are not
    // tried.
    EXPECT_EQ(sent("JX002").size(), 7);
    EXPECT_EQ(prompter.texts(), (QStringList{"药品进药明细记录上传失败,供货商未备案", "上传完成"}));

    prompter.clear();
    // The refusing answer is still in place, so the absence of a failure message below also shows
    // that nothing was sent.
    module->UploadPurchases(nullptr, kDay.addDays(10), kDay.addDays(11));
    EXPECT_EQ(sent("JX002").size(), 7) << "an empty period sends nothing";
    EXPECT_EQ(prompter.texts(), QStringList{"上传完成"});
}

TEST_P(WondersFiling, SalesGoByDayAndMedicineFiftyARequestNumberedThroughout)
{
    db::Connection& c = conn();
    const QDateTime at(kDay, QTime(9, 30, 0));
    {
        db::Transaction t(c);
        db::exec(c, "insert into XSD_ZB (ID, RQ, SH) values ('S1', :rq, 'T'), ('S2', :rq, 'F')", {{"rq", at}});
        // 120 medicines, the first of them twice: 120 groups.
        for (int i = 1; i <= 121; ++i) {
            const int medicine = i == 121 ? 1 : i;
            db::exec(c,
                     "insert into XSD_MX (ID, NB, YPBM, YPMC, YPGG, SCCJ, JLDW, SL, JE) "
                     "values ('S1', :nb, :yp, '药', '10片', '某药厂', '盒', 2, 9.5)",
                     {{"nb", i}, {"yp", QStringLiteral("P%1").arg(medicine, 3, 10, QLatin1Char('0'))}});
        }
        db::exec(c, "insert into XSD_MX (ID, NB, YPBM, YPMC, SL, JE) values ('S2', 1, 'X', '未审核', 1, 1)");
        t.commit();
    }
    module->UploadSales(nullptr, kDay, kDay);

    const QList<QJsonObject> pages = sent("JX003");
    ASSERT_EQ(pages.size(), 3) << prompter.texts().join('|').toStdString();
    EXPECT_EQ((QStringList{listSize(pages[0]), listSize(pages[1]), listSize(pages[2])}), (QStringList{"50", "50", "20"}));
    QList<int> numbers;
    double twice = 0;
    for (const QJsonObject& p : pages)
        for (const QJsonValue& v : inputList(p)) {
            const QJsonObject o = v.toObject();
            // toInt gives 0 for a text, so the comparison with 1 to 120 also checks the type. The
            // count carries on over the page borders: the second page starts at 51.
            numbers << o["record_sno"].toInt();
            EXPECT_NE(o["drug_code"].toString(), "X") << "unapproved sales stay home";
            if (o["drug_code"].toString() == "P001")
                twice = o["numbers"].toDouble();
        }
    QList<int> expected;
    for (int i = 1; i <= 120; ++i)
        expected << i;
    EXPECT_EQ(numbers, expected);
    // Two lines of 2 each. The variable stays 0 if P001 is never sent, which fails as well.
    EXPECT_EQ(twice, 4) << "a medicine's lines of the day sum into one group";
    EXPECT_EQ(membersAt(peers.of("JX003").value(0).body, 4).mid(0, 22),
              (QStringList{"push_id", "business_type", "pres_sno", "record_sno", "bill_detail_sno", "standard_code",
                           "drug_code", "drug_name", "drug_std", "unit", "base_unit", "unit_factor", "numbers", "amount",
                           "manuf_code", "manuf_name", "supp_code", "supp_name", "out_recordtime", "deletetime",
                           "last_editedtime", "check_value"}));
    // The last object is group 120, a medicine with one line, so its amount is that line's 9.5.
    const QJsonObject o = inputList(pages[2]).last().toObject();
    EXPECT_TRUE(o["record_sno"].isDouble());
    EXPECT_EQ(o["unit_factor"].toDouble(), 0);
    EXPECT_EQ(o["amount"].toDouble(), 9.5);
    EXPECT_EQ(o["business_type"].toString(), "1");
    EXPECT_EQ(o["drug_std"].toString(), "10片");
    EXPECT_EQ(o["manuf_name"].toString(), "某药厂");
    EXPECT_EQ(o["out_recordtime"].toString(), "20260309");
    // A group stands for a day and has no hour of its own: midnight is sent although the sale was
    // at 9:30.
    EXPECT_EQ(o["last_editedtime"].toString(), "20260309000000");
    EXPECT_EQ(verifyCodes(), 3);
    EXPECT_EQ(prompter.texts(), QStringList{"上传完成"});
}

// Till sales carry their time in RQ: the group is the day's, whatever the hours.
TEST_P(WondersFiling, TillSalesOfADayAtDifferentTimesMakeOneGroup)
{
    db::Connection& c = conn();
    {
        db::Transaction t(c);
        const auto sale = [&](const char* id, const QDateTime& at, double sl, double je) {
            db::exec(c, "insert into XSD_ZB (ID, RQ, SH) values (:id, :rq, 'T')", {{"id", id}, {"rq", at}});
            db::exec(c,
                     "insert into XSD_MX (ID, NB, YPBM, YPMC, YPGG, SCCJ, JLDW, SL, JE) "
                     "values (:id, 1, 'P001', '药', '10片', '某药厂', '盒', :sl, :je)",
                     {{"id", id}, {"sl", sl}, {"je", je}});
        };
        // The first two sales lie almost a day apart within one date, so grouping by the full RQ
        // would split them.
        sale("S1", QDateTime(kDay, QTime(0, 0, 1)), 1, 12.5);
        sale("S2", QDateTime(kDay, QTime(23, 59, 58)), 3, 37.5);
        sale("S3", QDateTime(kDay.addDays(1), QTime(8, 0, 0)), 2, 25);  // the next day: a group of its own
        t.commit();
    }
    module->UploadSales(nullptr, kDay, kDay.addDays(1));

    const QList<QJsonObject> pages = sent("JX003");
    ASSERT_EQ(pages.size(), 1) << prompter.texts().join('|').toStdString();
    const QJsonArray list = inputList(pages[0]);
    ASSERT_EQ(list.size(), 2);
    struct Expected {
        const char* day;
        double numbers, amount;
    };
    // The first day sums 1 + 3 = 4 pieces and 12.5 + 37.5 = 50. All these values are exact in
    // binary, so they can be compared without a tolerance.
    const Expected expected[] = {{"20260309", 4, 50}, {"20260310", 2, 25}};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject o = list[i].toObject();
        // The numbering runs on over the days; the second day's group gets 2, not 1 again.
        EXPECT_EQ(o["record_sno"].toInt(), i + 1);
        EXPECT_EQ(o["drug_code"].toString(), "P001");
        EXPECT_EQ(o["numbers"].toDouble(), expected[i].numbers) << i;
        EXPECT_EQ(o["amount"].toDouble(), expected[i].amount) << i;
        EXPECT_EQ(o["out_recordtime"].toString(), expected[i].day);
        EXPECT_EQ(o["last_editedtime"].toString(), QString(expected[i].day) + "000000");
    }
}

TEST_P(WondersFiling, TheDaysReconciliationSendsTheNetTotalAndThreeFundsARecord)
{
    db::Connection& c = conn();
    // Amounts are stored positive for both kinds of record; DJLX alone tells an XTD from an XSD.
    const auto record = [&](const char* kind, const char* id, const QDateTime& at, double hj, double jbtc, double grzf) {
        db::exec(c, "insert into YB_JSXX (DJLX, DJID, HJ, JBTC, GRZF, SettlementDate, Status) values (:k, :id, :hj, :jb, :gr, :at, '1')",
                 {{"k", kind}, {"id", id}, {"hj", hj}, {"jb", jbtc}, {"gr", grzf}, {"at", at}});
    };
    // The first two records sit on the first and the last second of the day, and both must count.
    record("XSD", "S1", QDateTime(kDay, QTime(0, 0, 0)), 100, 60, 40);
    record("XTD", "T1", QDateTime(kDay, QTime(23, 59, 59)), 30, 18, 12);
    // Exactly midnight of the next day is already outside. Counting it would raise the total from
    // 70 to 570.
    record("XSD", "S2", QDateTime(kDay.addDays(1), QTime(0, 0, 0)), 500, 1, 1);  // the next day
    module->ReconcileDay(nullptr, kDay);

    const QList<QJsonObject> requests = sent("DZ001");
    ASSERT_EQ(requests.size(), 1) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(membersAt(peers.of("DZ001").value(0).body, 2),
              (QStringList{"bke107", "cke555", "bad766", "aae011", "akc264", "listsize", "inputlist"}));
    const QJsonObject body = requests[0]["transBody"].toObject();
    EXPECT_EQ(body["bke107"].toString(), "3");
    EXPECT_EQ(body["cke555"].toString(), "");
    EXPECT_TRUE(body["akc264"].isDouble());
    // The XTD record is subtracted: 100 - 30 = 70.
    EXPECT_EQ(body["akc264"].toDouble(), 70);
    // Counts the settlements, not the entries of the list: two records give six fund objects.
    EXPECT_EQ(body["listsize"].toString(), "2");
    EXPECT_EQ(body["bad766"].toString(), QDate::currentDate().toString("yyyyMMdd"));
    EXPECT_EQ(body["aae011"].toString(), "CZY01");
    QStringList funds;
    for (const QJsonValue& v : body["inputlist"].toArray())
        funds << v.toObject()["aaa036"].toString() + u'=' + QString::number(v.toObject()["aae019"].toDouble());
    // 310100 carries JBTC, and the other two both equal GRZF in these records. The funds of the
    // XTD record stay positive; the subtraction shows in akc264 alone.
    EXPECT_EQ(funds, (QStringList{"310100=60", "310200=40", "999999=40", "310100=18", "310200=12", "999999=12"}));
    EXPECT_EQ(prompter.texts(), QStringList{"对账完成"});

    peers.answers.insert("DZ001", vendorAnswer({}, "E2", "对账不平"));
    prompter.clear();
    // No record falls on this day, so the request has to go out with an empty list.
    module->ReconcileDay(nullptr, kDay.addDays(5));
    ASSERT_EQ(sent("DZ001").size(), 2);
    EXPECT_EQ(listSize(sent("DZ001")[1]), "0") << "a day without settlements is still reconciled";
    // Here the failure message stands alone: unlike the filings and uploads, a failed
    // reconciliation shows no closing message.
    EXPECT_EQ(prompter.texts(), QStringList{"日终对账失败,对账不平"});
}

// TEST_P bodies run only through an instantiation; this one runs each test above on both kinds.
INSTANTIATE_BOTH_KINDS(WondersFiling);

}  // namespace
