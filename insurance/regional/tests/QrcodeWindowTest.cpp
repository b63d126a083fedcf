// The QR-code window against the fake cloud peer: pages of five lines in each region's layout
// (texts against fixtures, the query encoded), at most six pictures, the sale refused unshown
// (more than 30 lines, a missing setting, a region without a layout), a page without its picture
// keeping OK disabled, the keys F1, "+" and Esc; and F4 at the till with "二维码" booking the
// amount due on the insurance line.
#include "RegionalInsurance.h"
#include "YB_QrcodeForm.h"

#include "AssignJE2Form.h"
#include "DataModuleTest.h"
#include "FakeWebPeer.h"
#include "Modal.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "session/SystemSettings.h"
#include "ui/DataGrid.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Builds a sale's header and lines in memory, opens the window over them and compares what the
// fake peer received, what the prompter was told and how many pictures arrived. The requests go
// out while the window is constructed, so the tests read them without running it. The settings and
// fill() have to come before open(), which dereferences both row sets. The last test takes the
// other way in, from database rows through the payment dialog and the started insurance module.
const QString kPath = QStringLiteral("/api/erp/GetQrcode");

QByteArray jpeg()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

class QrcodeWindow : public testkit::DataModuleTest {
protected:
    QrcodeWindow() : DataModuleTest(testkit::Contents::BaseData) {}
    void prepare() override
    {
        DataModuleTest::prepare();
        useFakeCloud(peer);
        ScriptedReply picture{200, jpeg()};
        picture.contentType = "image/jpeg";
        peer.answer(kPath, picture);
        settings = {"JG01", "四川1", "E0"};
    }
    db::Connection& conn() { return dm->MainConnection; }
    using ScriptedReply = testkit::ScriptedReply;
    static RowSet::Column column(const char* name, const char* type = "varchar")
    {
        RowSet::Column c;
        c.name = QLatin1String(name);
        c.LX = QLatin1String(type);
        c.XSW = 4;
        return c;
    }
    // Replaces both row sets with a one-row header and count lines. The default number has 16
    // characters and the bodies carry its last ten, 6030900017. With count 0 the header row is
    // still there and the line set is empty, a sale the window accepts without asking for a
    // picture.
    void fill(int count, const QString& id = "XSD2026030900017")
    {
        header = std::make_unique<RowSet>(conn());
        lines = std::make_unique<RowSet>(conn());
        header->AddColumn(column("ID"));
        header->AddColumn(column("ZJE", "numeric"));
        header->Append();
        header->setValue(0, "ID", id);
        // Each line costs 12.5, so the header agrees with the sum of JE: 7 lines give the 87.5
        // expected in the 四川1 bodies.
        header->setValue(0, "ZJE", 12.5 * count);
        for (const char* n : {"YBBM", "YPBM", "YPMC", "YPTM", "SCPH"})
            lines->AddColumn(column(n));
        for (const char* n : {"NB", "SL", "DJ", "JE"})
            lines->AddColumn(column(n, "numeric"));
        lines->AddColumn(column("SCRQ", "datetime"));
        for (int i = 0; i < count; ++i) {
            const int r = lines->Append();
            lines->setValue(r, "NB", i + 1);
            lines->setValue(r, "YBBM", QString("YB%1").arg(i + 1));
            lines->setValue(r, "YPBM", QString("P%1").arg(i + 1));
            lines->setValue(r, "YPMC", "阿莫西林");
            lines->setValue(r, "YPTM", "690123");
            lines->setValue(r, "SCPH", "B1");
            lines->setValue(r, "SL", 1);
            lines->setValue(r, "DJ", 12.5);
            lines->setValue(r, "JE", 12.5);
            lines->setValue(r, "SCRQ", QDateTime(QDate(2026, 1, 2), QTime(0, 0)));
        }
    }
    std::unique_ptr<TFormYB_Qrcode> open() { return std::make_unique<TFormYB_Qrcode>(nullptr, *header, *lines, settings); }
    // Counts the labels that hold a picture; a page that failed leaves its own label empty, so the
    // count can fall short of the requests.
    int pictures(const TFormYB_Qrcode& w) const
    {
        int n = 0;
        for (QLabel* image : w.Image)
            n += image->pixmap().isNull() ? 0 : 1;
        return n;
    }

    testkit::FakeWebPeer peer;
    TFormYB_Qrcode::Settings settings;
    std::unique_ptr<RowSet> header, lines;
};

TEST_P(QrcodeWindow, PagesOfFiveLinesInTheRegionsLayout)
{
    struct Case {
        QString district;
        int lines;
        QStringList bodies;  // fixtures of the first pages
        QString query;
        int requests;
    };
    const QString line = "YB%1|P%1|6030900017|1|12.5|12.5|690123||B1|$";
    // Each page repeats the total of the whole sale, 87.5, but counts just its own lines: 1 to 5
    // gives 5, 6 to 7 gives 2.
    const auto sichuan1 = [&](int from, int to) {
        QString s = QString("02^JG01^6030900017^87.5^%1^").arg(to - from + 1);
        for (int i = from; i <= to; ++i)
            s += line.arg(i);
        return s + "^E0^";
    };
    // Two districts name more than one region: 云南四川2 must get the 云南 body and 四川1四川2 the 四川1 one,
    // so a match on 四川2 must not win. The 云南 layout puts a bar after the count; 四川2 has no head,
    // joins its lines with @$ and sends is_zip=1. Pages round up, so 7 lines make 2 requests and
    // 30 make 6; no lines make no request and OK is still enabled.
    const Case cases[] = {
        {"四川1", 7, {sichuan1(1, 5), sichuan1(6, 7)}, "district=%E5%9B%9B%E5%B7%9D1&user_id=JG01&is_zip=", 2},
        {"云南四川2", 1, {"02^JG01^6030900017^12.5^1|YB1|P1|6030900017|1|12.5|12.5|690123||B1|$^"},
         "district=%E4%BA%91%E5%8D%97%E5%9B%9B%E5%B7%9D2&user_id=JG01&is_zip=", 1},
        {"四川1四川2", 1, {"02^JG01^6030900017^12.5^1^YB1|P1|6030900017|1|12.5|12.5|690123||B1|$^E0^"}, {}, 1},
        {"四川2", 2,
         {"B1|0|YB1|阿莫西林|690123|否|12.5|1|12.5||2026-01-02 00:00:00|1@$B1|0|YB2|阿莫西林|690123|否|12.5|1|12.5||"
          "2026-01-02 00:00:00|1"},
         "district=%E5%9B%9B%E5%B7%9D2&user_id=JG01&is_zip=1", 1},
        {"云南", 30, {}, {}, 6},
        {"云南", 0, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.district + QString::number(c.lines)).toStdString());
        // Drops the requests of the previous case; the answer given in prepare() has to survive
        // it, since pictures are expected again below.
        peer.clear();
        prompter.clear();
        settings.district = c.district;
        fill(c.lines);
        auto w = open();
        EXPECT_FALSE(w->refused());
        EXPECT_TRUE(w->btOK->isEnabled());
        EXPECT_EQ(prompter.count(), 0);
        const auto requests = peer.requests();
        // An ASSERT, because the loop below indexes the requests by page.
        ASSERT_EQ(requests.size(), c.requests);
        EXPECT_EQ(pictures(*w), c.requests);
        for (int i = 0; i < c.bodies.size(); ++i)
            EXPECT_EQ(QString::fromUtf8(requests[i].body), c.bodies[i]);
        for (const auto& r : requests) {
            EXPECT_EQ(r.method, "POST");
            EXPECT_EQ(r.path, kPath);
            EXPECT_EQ(r.host, "api.line1.test");
            if (!c.query.isEmpty()) {
                EXPECT_EQ(r.query, c.query);
            }
        }
    }
    // A short document number is sent whole.
    peer.clear();
    // With fewer than ten characters there is nothing to cut, so S17 appears in the head and in
    // the line.
    settings.district = "云南";
    fill(1, "S17");
    auto w = open();
    ASSERT_EQ(peer.requests().size(), 1);
    EXPECT_TRUE(QString::fromUtf8(peer.requests()[0].body).startsWith("02^JG01^S17^12.5^1|YB1|P1|S17|"));
}

TEST_P(QrcodeWindow, ASaleThatCannotBeShownClosesAsCancel)
{
    struct Case {
        TFormYB_Qrcode::Settings settings;
        int lines;
        QString told;
    };
    // 31 is the first count refused, as 30 passes in the test above. The other cases have a single
    // line and one wrong setting each, so that the message can have one cause.
    const Case cases[] = {
        {{"JG01", "云南", "E0"}, 31, "一次不能销售30个以上的药品！"},
        {{"", "云南", "E0"}, 1, "请先在[账套选项-医保]中输入[机构编号]"},
        {{"JG01", "", "E0"}, 1, "请先在[账套选项-医保]中输入[所在地区]"},
        {{"JG01", "北京", "E0"}, 1, "不支持的地区[北京]！"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told.toStdString());
        prompter.clear();
        settings = c.settings;
        fill(c.lines);
        auto w = open();
        EXPECT_TRUE(w->refused());
        EXPECT_FALSE(w->Run()) << "closed as Cancel, never shown";
        EXPECT_EQ(prompter.texts(), QStringList{c.told});
        EXPECT_TRUE(peer.requests().isEmpty());
    }
}

// A page whose picture did not come is told once and OK stays disabled; the others are shown.
TEST_P(QrcodeWindow, AMissingPictureKeepsOkDisabled)
{
    struct Case {
        const char* name;
        ScriptedReply second;
    };
    const Case cases[] = {
        {"error status", ScriptedReply{500, "busy"}},
        {"not a picture", ScriptedReply{200, "{\"code\":0}"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        peer.clear();
        prompter.clear();
        int n = 0;
        const ScriptedReply second = c.second;
        ScriptedReply picture{200, jpeg()};
        // Counts the requests and spoils the second one alone. n is captured by reference and
        // lives for one iteration; the next case installs its own responder before it opens a
        // window.
        peer.respond(kPath, [&n, second, picture](const testkit::RecordedRequest&) { return ++n == 2 ? second : picture; });
        fill(12);
        auto w = open();
        // 12 lines make pages of 5, 5 and 2, and the third is still asked for after the second has
        // failed.
        EXPECT_EQ(peer.requests().size(), 3);
        EXPECT_EQ(pictures(*w), 2);
        EXPECT_TRUE(w->Image[1]->pixmap().isNull());
        EXPECT_FALSE(w->btOK->isEnabled());
        ASSERT_EQ(prompter.count(), 1);
        // The message counts pages from one, so 第2页 belongs to Image[1].
        EXPECT_TRUE(prompter.last().text.startsWith("第2页医保支付二维码获取失败：")) << prompter.last().text.toStdString();
        // F1 and "+" do nothing now; Esc cancels.
        testkit::onNextModal([](QWidget* d) {
            QTest::keyClick(d, Qt::Key_F1);
            QTest::keyClicks(d, "+");
            // Esc goes only to a window that is still open; one that F1 or "+" had confirmed would
            // make the Run() below return true.
            if (d->isVisible())
                QTest::keyClick(d, Qt::Key_Escape);
        });
        EXPECT_FALSE(w->Run());
    }
}

TEST_P(QrcodeWindow, TheKeys)
{
    fill(2);
    struct Case {
        const char* name;
        std::function<void(QWidget*)> press;
        bool ok;
    };
    const Case cases[] = {
        {"F1", [](QWidget* d) { QTest::keyClick(d, Qt::Key_F1); }, true},
        {"+", [](QWidget* d) { QTest::keyClicks(d, "+"); }, true},
        {"Esc", [](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = open();
        QString caption;
        QSize size;
        testkit::onNextModal([&](QWidget* d) {
            caption = d->windowTitle();
            size = d->size();
            c.press(d);
        });
        // The handler has to be set first, as Run() returns only once a key has closed the window;
        // caption and size are therefore read inside it, before the key.
        EXPECT_EQ(w->Run(), c.ok);
        EXPECT_EQ(caption, "医保支付二维码");
        EXPECT_EQ(size, QSize(593, 438));
        EXPECT_EQ(w->btOK->text(), "确定(F1或+)");
        EXPECT_EQ(w->btCancel->text(), "取消(ESC)");
    }
}

// The cashier's walk on a new set with "二维码": F4 in the payment dialog shows the codes, F1
// confirms them, and the insurance line takes the whole amount due.
TEST_P(QrcodeWindow, F4BooksTheAmountDueOnTheInsuranceLine)
{
    // The vendor has to be registered and named in the settings before StartInsuranceModule(),
    // which looks the name up.
    RegisterRegionalInsurance();
    dm->Settings.InsuranceVendor = "二维码";
    dm->Settings.YB_UserId = "JG01";
    dm->Settings.YB_District = "云南";
    dm->OperatorCode = "E0";
    dm->StartInsuranceModule();
    db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, KMBM, QY_FLAG) values ('01', '现金', 0, '1001', 'T'), "
                     "('04', '医保卡', 3, '1122', 'T')");
    db::exec(conn(), "insert into XSD_ZB (ID, YJS, ZJE, SH, BMBM, BMMC, JBRMC, RQ) values ('S1', 75, 75, 'F', 'D01', '一店', "
                     "'张三', :rq)",
             {{"rq", QDateTime(QDate(2026, 12, 30), QTime(9, 0))}});
    db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, YPMC, YBBM, SL, DJ, DJ_HS, JE, HJ) values "
                     "('S1', 1, 1, 'P1', '甲药', 'YB1', 3, 25, 25, 75, 75)");
    RowSet header(conn()), payLines(conn()), saleLines(conn()), methods(conn()), options(conn()), record(conn());
    header.Open("select * from XSD_ZB where ID = :id", {{"id", "S1"}}, db::Name("XSD_ZB"));
    payLines.Open("select * from XSD_JS where ID = :id order by XH", {{"id", "S1"}}, db::Name("XSD_JS"));
    saleLines.Open("select * from XSD_MX where ID = :id", {{"id", "S1"}}, db::Name("XSD_MX"));
    methods.Open("select * from BM_JSFS where QY_FLAG = 'T' order by BM", {}, db::Name("BM_JSFS"));
    options.Open("select * from GG_XTBL", {}, db::Name("GG_XTBL"));
    record.Open("select * from YB_JSXX where DJLX = :k and DJID = :id", {{"k", "XSD"}, {"id", "S1"}}, db::Name("YB_JSXX"));
    // The row sets are declared before the dialog and so are destroyed after it, which matters
    // because it is given pointers to several of them.
    auto w = std::make_unique<TFormAssignJE2>(nullptr, header, &saleLines, payLines, nullptr, &record, methods, &options,
                                              settlement::CheckoutSettings{false, "01", 100});
    w->show();
    QCoreApplication::processEvents();
    QString caption;
    testkit::onNextModal([&caption](QWidget* d) {
        caption = d->windowTitle();
        QTest::keyClick(d, Qt::Key_F1);
    });
    QTableView* grid = w->DBGridEh1->view();
    // The QR window opens within this key press, and the click returns after F1 has closed it, so
    // caption is already set on the next line.
    QTest::keyClick(grid, Qt::Key_F4);
    EXPECT_EQ(caption, "医保支付二维码");
    EXPECT_EQ(prompter.texts(), QStringList{});
    ASSERT_EQ(peer.requests().size(), 1);
    EXPECT_TRUE(QString::fromUtf8(peer.requests()[0].body).startsWith("02^JG01^S1^75^1|YB1|P1|S1|3|25|75|"));
    QStringList paid;
    // Rows with a null SK are left out, so 01=0 below means that the cash row holds a zero, not
    // that it was left empty.
    for (int r = 0; r < payLines.count(); ++r)
        if (!payLines.value(r, "SK").isNull())
            paid << payLines.value(r, "BM").toString() + "=" + QString::number(payLines.value(r, "SK").toDouble());
    EXPECT_EQ(paid.join(", "), "01=0, 04=75") << "the whole amount due on the insurance line";
}

INSTANTIATE_BOTH_KINDS(QrcodeWindow);

}  // namespace
