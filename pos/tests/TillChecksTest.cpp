/*
 * Drives the sale frame of the till window against a test database and checks what happens between
 * a sale on screen and its stored rows. A test opens a window, takes a sale number, writes lines
 * straight into the GoodsDocument and calls SaveSale. With false, the header and line checks run
 * first and may prompt or refuse; with true, the caller has already checked, yet the settlement
 * lines are still examined and the points worked out. Prompts are read from a scripted prompter
 * and results from the tables. Rights, store settings and the frame's state choose the rules that
 * apply, so a case sets them before it saves.
 */
#include "TillChecks.h"
#include "XS_XSD_POSForm.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/WindowRegistry.h"

#include <QDateEdit>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <utility>

namespace {

using till::TTillSaleFrame;

// A fixed day: the expiry cases measure from the date picker, which is set to this day, so their
// results do not depend on when the tests run.
const QDate kDay(2024, 6, 10);

// Tests drop a right by removing its quoted code together with the comma before it, so
// ChangeBillRQ must not come first in this list.
const QString kRights = "'POS_SEE_KCSL','HY_SG','CanUsePFJ','CanLowPrice','POS_DeleteYP','POS_AllowArrears',"
                        "'POS_ChangeYYY','SJTZ','YPTZ','JETJ','SEE_ALL_DJ','SEE_ALL_HY','HY_SEE','ChangeBillRQ',"
                        "'POS_PrePrint'";

// A prompter that runs a step of "another workstation" when the first question comes, then answers.
class MeanwhilePrompter : public testkit::ScriptedPrompter {
public:
    std::function<void()> atQuestion;
    int showMessage(QWidget* owner, const QString& text, const QString& caption, unsigned flags) override
    {
        // The mask keeps only the button set, so a question matches whatever icon or default
        // button it has. The step is taken out of atQuestion before it runs and so happens once,
        // even if a second question follows.
        if (atQuestion && (flags & 0xF) == mb::YesNo)
            std::exchange(atQuestion, nullptr)();
        return ScriptedPrompter::showMessage(owner, text, caption, flags);
    }
};

// The till of zs, 张三 (E0) of S1, with an ordinary customer K1 (the default), two members (H1 with
// double points, H2 without), cash and a medicine kept by batch; the sale date may be chosen.
class TillChecksTest : public testkit::DataModuleTest {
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
        dm->OtherRights = kRights;
        dm->Settings.JSFS = "01";
        dm->Settings.DEFAULT_KH = "K1";
        // These decimals shape the expected values: the price bounds compare at two decimals, and
        // points are whole numbers.
        dm->Settings.AmountDecimals = 2;
        dm->Settings.PointsDecimals = 0;
        // With JF at 10, the base amount of 500 used in the settlement test yields 50 points.
        dm->Settings.JF = 10;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗')");
        // DWLX is 3 for the two members and 4 for the ordinary customer. The members differ only
        // in SB_FLAG, so a difference in their points comes from that flag.
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR, SB_FLAG) values "
                         "('K1', '甲客户', 4, 'T', 'S1', '', 'F'), ('H1', '王会员', 3, 'T', 'S1', '', 'T'), "
                         "('H2', '李会员', 3, 'T', 'S1', '', 'F')");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG, KMBM, KMQC, KM1BM) values "
                         "('01', '现金', 0, 'T', '1001', '库存现金', '1001')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG) values "
                         "('Y1', '阿莫西林', 'T', 10, 5, 0, 10, 'A')");
    }
    // Each case that calls this gets a window of its own, so neither the frame's state nor an
    // unsaved sale carries over.
    std::unique_ptr<TFormXS_XSD_POS> till() { return std::make_unique<TFormXS_XSD_POS>(nullptr, *dm); }
    // A line that passes every rule: batch-kept, in a warehouse, a year before expiry, above cost.
    static QVariantMap goodLine()
    {
        // The values fit together: 2 at 10 makes 20, the price is above the cost of 5, and the
        // expiry a year ahead lies far outside the 30 days of JXQX. A case can therefore spoil one
        // column and know which rule answers.
        return {{"YPBM", "Y1"}, {"YPMC", "阿莫西林"}, {"CB", "A"}, {"CKBM", "W1"}, {"CKMC", "药库"}, {"SCPH", "B1"},
                {"XS", 2},      {"SL", 2},           {"DJ", 10},   {"JE", 20},      {"CBJJ", 5},       {"ZP", "F"},
                {"YXQX", 24},   {"JXQX", 30},        {"YXQZ", QDateTime(kDay.addYears(1), QTime(0, 0))},
                {"JLDW", "盒"}};
    }
    // Line 'row' (appended when past the last) with the given columns.
    static void line(GoodsDocument& d, int row, const QVariantMap& values)
    {
        // Columns not named keep their values, so a second call on the same row amends the line
        // and does not replace it.
        while (row >= d.lines().count())
            d.AppendLine();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            d.lines().setValue(row, it.key(), it.value());
    }
    // Takes the base by value and returns the changed copy; a key already present is overwritten.
    static QVariantMap with(QVariantMap base, const QVariantMap& changes)
    {
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            base.insert(it.key(), it.value());
        return base;
    }
    // JG_JGDTB refers to the sale by DJID, where the other tables use ID.
    int count(const QString& table, const QString& id)
    {
        const QString key = table == "JG_JGDTB" ? "DJID" : "ID";
        return db::scalar(conn(), "select count(*) from " + table + " where " + key + "=:id", {{"id", id}}).toInt();
    }
    QVariant stored(const QString& sql, const QString& id) { return db::scalar(conn(), sql, {{"id", id}}); }
    // Reads the database's clock, not the workstation's, because the sale's time and the days of
    // the purchase limit are measured by it.
    QDateTime serverNow() { return db::toDateTime(db::scalar(conn(), "select " + conn().dialect().now())); }
    void customer(TTillSaleFrame& f, const QString& code)
    {
        // setText alone does not emit editingFinished, so the signal is raised by hand to run what
        // leaving the box would run.
        f.Edit_DWBM->setText(code);
        Q_EMIT f.Edit_DWBM->editingFinished();
    }
    // A settlement line of the sale.
    static void pay(GoodsDocument& d, int lx, double amount, const QString& voucher = {}, const QString& coupon = {},
                    const QVariant& points = {})
    {
        // Side set 0 holds the settlement lines, which are stored in XSD_JS. The cases use LX 0
        // for cash, 2 for stored value, 4 for vouchers and coupons and 8 for points to cash.
        RowSet& s = d.side(0);
        const int r = s.Append();
        s.setValue(r, "ID", d.currentId());
        s.setValue(r, "XH", r + 1);
        s.setValue(r, "LX", lx);
        s.setValue(r, "JSJE", amount);
        s.setValue(r, "PH", voucher);
        s.setValue(r, "HM", coupon);
        s.setValue(r, "DXJF", points);
    }
    // An approved (or not) sale of some days ago with one line.
    void earlierSale(const QString& id, const QDateTime& at, bool approved, const QString& customerCode,
                     const QString& idNumber, const QString& medicine, const QString& kind, double quantity)
    {
        // Written by SQL, past the window and its checks, so a case is free to choose the time,
        // the approval and the buyer.
        db::exec(conn(), "insert into XSD_ZB (ID, ZDR, SH, RQ, BMBM, DWBM, SFZH) values (:id, '张三', :sh, :rq, 'S1', :dw, :sfzh)",
                 {{"id", id}, {"sh", approved ? "T" : "F"}, {"rq", at}, {"dw", customerCode}, {"sfzh", idNumber}});
        db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, TSFL, SL) values (:id, 1, 1, :yp, :tsfl, :sl)",
                 {{"id", id}, {"yp", medicine}, {"tsfl", kind}, {"sl", quantity}});
    }
};

// GoogleTest applies this to the whole suite, whether a TEST_P stands before or after it.
INSTANTIATE_BOTH_KINDS(TillChecksTest);

}  // namespace

// Each line rule at the save: the last rule that applies is the one told, expiry against the
// picker's date and time (so the sale's own day is past once its time is), near expiry in whole
// days from the sale's time, the price bounds in amount decimals, selling below cost by the right
// and TS_AUTO; a refusal saves nothing and a question answered No says nothing more.
TEST_P(TillChecksTest, LineRulesAtTheSave)
{
    // The number told is the whole days from the sale's time to the expiry, plus one. An expiry at
    // midnight on 2024-06-20 is 9 whole days from 14:00 on 2024-06-10 and is told as 10; from
    // midnight on the 10th it is 10 whole days and is told as 11.
    const QString tenDays = QStringLiteral("当前行的药品10天后即将过期！，您确信要落单吗？");
    const QString belowCost = QStringLiteral("当前行药品的售价低于成本均价，您确信要落单吗？");
    const QVariant noDate;
    auto day = [](int days) { return QDateTime(kDay.addDays(days), QTime(0, 0)); };
    // Builds the text forms an expiry can be stored in: the day alone, or with a time appended.
    auto dayText = [](int days, const char* time = "") {
        return kDay.addDays(days).toString(QStringLiteral("yyyy-MM-dd")) + QLatin1String(time);
    };
    // The price bounds work on the line's amount rounded to cents. With a lowest price of 10 and a
    // quantity of 2, the bound is 20.00: an amount of 19.99 is refused, while 19.996 rounds to
    // 20.00 and passes. Near expiry is asked while the number told is within the 30 days of JXQX,
    // so at 14:00 an expiry 30 days on still asks and one 31 days on does not.
    const struct {
        const char* name;
        QVariantMap line;
        QTime at;
        QList<int> answers;
        QStringList prompts;
        bool ok;
        // Off unless a row names them, and given by position, so a row that needs a later one must
        // spell out those before it.
        bool lowPriceDenied = false, askBelowCost = false, traceCodes = false;
    } cases[] = {
        {"complete", {}, QTime(10, 0), {}, {}, true},
        {"no warehouse", {{"CKBM", ""}}, QTime(10, 0), {}, {"当前行的[仓库]还没有填写呢！"}, false},
        {"no quantity", {{"SL", 0}, {"JE", 0}}, QTime(10, 0), {}, {"当前行的[数量]还没有填写呢！"}, false},
        {"a gift without quantity", {{"SL", 0}, {"JE", 0}, {"ZP", "T"}}, QTime(10, 0), {}, {}, true},
        {"not kept in stock", {{"CB", "N"}, {"CKBM", ""}, {"SCPH", ""}, {"SL", 0}, {"JE", 0}}, QTime(10, 0), {}, {}, true},
        {"no batch", {{"SCPH", ""}}, QTime(10, 0), {}, {"当前行的[生产批号]还没有填写呢！"}, false},
        {"warehouse and batch: the batch told", {{"CKBM", ""}, {"SCPH", ""}}, QTime(10, 0), {},
         {"当前行的[生产批号]还没有填写呢！"}, false},
        {"batch and trace code: the trace code told", {{"SCPH", ""}, {"JG", "T"}}, QTime(10, 0), {},
         {"当前行的[追溯码]还没有填写呢！"}, false, false, false, true},
        {"trace code not required", {{"JG", "T"}}, QTime(10, 0), {}, {}, true},
        {"no expiry date", {{"YXQZ", noDate}}, QTime(10, 0), {}, {"当前行的[有效期至]还没有填写呢！"}, false},
        {"expired yesterday", {{"YXQZ", day(-1)}}, QTime(10, 0), {}, {"当前行的药品已过期！！"}, false},
        {"expires today, after midnight", {{"YXQZ", day(0)}, {"JXQX", 0}}, QTime(0, 0, 1), {}, {"当前行的药品已过期！！"}, false},
        {"expires today, at midnight", {{"YXQZ", day(0)}, {"JXQX", 0}}, QTime(0, 0), {}, {}, true},
        {"expires tomorrow, late in the day", {{"YXQZ", day(1)}, {"JXQX", 0}}, QTime(23, 59), {}, {}, true},
        {"warehouse, then expired: expired told", {{"CKBM", ""}, {"YXQZ", day(-1)}}, QTime(10, 0), {},
         {"当前行的药品已过期！！"}, false},
        {"no batch, then expired: expired told", {{"SCPH", ""}, {"YXQZ", day(-1)}}, QTime(10, 0), {},
         {"当前行的药品已过期！！"}, false},
        {"near expiry at 14:00, No", {{"YXQZ", day(10)}}, QTime(14, 0), {mb::IdNo}, {tenDays}, false},
        {"near expiry at 14:00, Yes", {{"YXQZ", day(10)}}, QTime(14, 0), {mb::IdYes}, {tenDays}, true},
        {"near expiry No, then below cost: not asked", {{"YXQZ", day(10)}, {"CBJJ", 12}}, QTime(14, 0), {mb::IdNo},
         {tenDays}, false, false, true},
        {"near expiry No, then above the highest: not told", {{"YXQZ", day(10)}, {"DJ_ZGJ", 9.5}}, QTime(14, 0),
         {mb::IdNo}, {tenDays}, false},
        {"near expiry at midnight", {{"YXQZ", day(10)}}, QTime(0, 0), {mb::IdYes},
         {"当前行的药品11天后即将过期！，您确信要落单吗？"}, true},
        {"no near-expiry days", {{"YXQZ", day(10)}, {"JXQX", 0}}, QTime(14, 0), {}, {}, true},
        {"at the lowest price", {{"DJ_ZDJ", 10}}, QTime(10, 0), {}, {}, true},
        {"a cent below the lowest", {{"DJ_ZDJ", 10}, {"JE", 19.99}}, QTime(10, 0), {},
         {"当前行的当前行药品的售价低于最低售价(10)！！"}, false},
        {"below the lowest by less than a cent", {{"DJ_ZDJ", 10}, {"JE", 19.996}}, QTime(10, 0), {}, {}, true},
        {"above the highest", {{"DJ_ZGJ", 9.5}}, QTime(10, 0), {}, {"当前行的当前行药品的售价高于最高售价(9.5)！！"}, false},
        {"below cost without CanLowPrice", {{"CBJJ", 12}}, QTime(10, 0), {}, {"当前行的当前行药品的售价低于成本均价！！"}, false,
         true},
        {"below cost, asked, No", {{"CBJJ", 12}}, QTime(10, 0), {mb::IdNo}, {belowCost}, false, false, true},
        {"below cost, asked, Yes", {{"CBJJ", 12}}, QTime(10, 0), {mb::IdYes}, {belowCost}, true, false, true},
        {"below cost with the right, not asked", {{"CBJJ", 12}}, QTime(10, 0), {}, {}, true},
        {"a gift below cost", {{"CBJJ", 12}, {"ZP", "T"}}, QTime(10, 0), {}, {}, true, true},
        {"no medicine", {{"YPBM", ""}}, QTime(10, 0), {}, {"还没有填写药品明细呢！"}, false},
        // The expiry as a stored text: a day's, a day and time's, or none.
        {"a day's text a year ahead", {{"YXQZ", dayText(365)}}, QTime(10, 0), {}, {}, true},
        {"a day's text of yesterday", {{"YXQZ", dayText(-1)}}, QTime(10, 0), {}, {"当前行的药品已过期！！"}, false},
        {"a day and time's text of today, after midnight", {{"YXQZ", dayText(0, " 00:00:00")}, {"JXQX", 0}},
         QTime(0, 0, 1), {}, {"当前行的药品已过期！！"}, false},
        {"a day and time's text of today, at midnight", {{"YXQZ", dayText(0, " 00:00:00")}, {"JXQX", 0}}, QTime(0, 0),
         {}, {}, true},
        {"a day and time's text of tomorrow, late in the day", {{"YXQZ", dayText(1, " 00:00:00")}, {"JXQX", 0}},
         QTime(23, 59), {}, {}, true},
        {"a day's text near expiry", {{"YXQZ", dayText(10)}}, QTime(14, 0), {mb::IdYes}, {tenDays}, true},
        {"a day's text at the near days", {{"YXQZ", dayText(30)}}, QTime(14, 0), {mb::IdYes},
         {"当前行的药品30天后即将过期！，您确信要落单吗？"}, true},
        {"a day's text a day past the near days", {{"YXQZ", dayText(31)}}, QTime(14, 0), {}, {}, true},
        {"a day and time's text two days past the near days", {{"YXQZ", dayText(32, " 00:00:00")}}, QTime(14, 0), {},
         {}, true},
        {"an empty text", {{"YXQZ", ""}}, QTime(10, 0), {}, {"当前行的[有效期至]还没有填写呢！"}, false},
        {"a text naming no day", {{"YXQZ", "2025-02-30"}}, QTime(10, 0), {}, {"当前行的[有效期至]还没有填写呢！"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // TS_AUTO turns the silent pass of a sale below cost into a question, and JG_NEED makes
        // the trace code required.
        dm->Settings.TS_AUTO = c.askBelowCost;
        dm->Settings.JG_NEED = c.traceCodes;
        auto w = till();
        TTillSaleFrame& f = w->sale();
        f.NewSaleNumber();
        GoodsDocument& d = f.document();
        // The denial is set in the frame's own state, so the rule is tested apart from the list of
        // rights.
        f.state().denied.lowPrice = c.lowPriceDenied;
        // The operator may choose the sale date, so this time and not the server's is what the
        // expiry is measured against.
        f.DateRQ->setDateTime(QDateTime(kDay, c.at));
        line(d, 0, with(goodLine(), c.line));
        prompter.clear();
        for (int a : c.answers)
            prompter.answer(a);
        EXPECT_EQ(f.SaveSale(false), c.ok);
        EXPECT_EQ(prompter.texts(), c.prompts);
        EXPECT_EQ(count("XSD_ZB", d.currentId()), c.ok ? 1 : 0);
        if (c.ok) {
            EXPECT_FALSE(d.isNew());
            EXPECT_EQ(stored("select SH from XSD_ZB where ID=:id", d.currentId()).toString(), "F");
        } else if (QString(c.name) == "no medicine") {
            // A line without a medicine counts as empty and is removed by the save, so the sale is
            // refused for having no lines at all.
            EXPECT_EQ(d.lines().count(), 0) << "the empty line went";
        } else {
            // The refused line becomes the current one and the sale stays new, so it can be
            // corrected and saved again.
            EXPECT_EQ(f.currentLine(), 0);
            EXPECT_TRUE(d.isNew());
        }
    }
}

// The header: RQ is the server's time without ChangeBillRQ and the picker's with it, the due date
// the picker's day plus the term, the invoice kind 0; customer, department and salesperson are
// required in that order. A save that skips the checks (the posting's) writes what it has.
TEST_P(TillChecksTest, HeaderIsCompletedAndRequired)
{
    {
        auto w = till();
        TTillSaleFrame& f = w->sale();
        f.NewSaleNumber();
        GoodsDocument& d = f.document();
        line(d, 0, goodLine());
        // 30 days after 2023-06-10 is 2023-07-10. The due date is counted from the day alone, so
        // the picker's 14:00 does not appear in it.
        d.setHeaderValue("SKQX", 30);
        // A year back, so the picker's time and the server's cannot be taken for each other.
        f.DateRQ->setDateTime(QDateTime(kDay.addYears(-1), QTime(14, 0)));
        ASSERT_TRUE(f.SaveSale(false)) << prompter.texts().join('|').toStdString();
        auto at = [&](const char* column) {
            return db::toDateTime(stored(QString("select %1 from XSD_ZB where ID=:id").arg(column), d.currentId()))
                .toString("yyyy-MM-dd hh:mm:ss");
        };
        EXPECT_EQ(at("RQ"), "2023-06-10 14:00:00");
        EXPECT_EQ(at("SKQZ"), "2023-07-10 00:00:00");
        EXPECT_EQ(stored("select PJLX from XSD_ZB where ID=:id", d.currentId()).toString(), "0");
    }
    {
        dm->OtherRights = QString(kRights).remove(",'ChangeBillRQ'");
        auto w = till();
        TTillSaleFrame& f = w->sale();
        f.NewSaleNumber();
        line(f.document(), 0, goodLine());
        f.DateRQ->setDateTime(QDateTime(kDay.addYears(-1), QTime(14, 0)));
        // The check itself writes RQ into the document, before anything is saved.
        ASSERT_TRUE(f.CheckHeader());
        const QDateTime rq = db::toDateTime(f.document().headerValue("RQ"));
        // Two minutes allow for the time between the check and this query; the picker's date is a
        // year off and cannot pass by chance.
        EXPECT_LE(std::abs(rq.secsTo(serverNow())), 120) << rq.toString().toStdString();
        // The rights belong to the data module, not to the window, so they are put back for the
        // blocks that follow.
        dm->OtherRights = kRights;
    }
    {
        // Opened before midnight, posted after it: the posting's save keeps the checked time.
        dm->OtherRights = QString(kRights).remove(",'ChangeBillRQ'");
        auto w = till();
        TTillSaleFrame& f = w->sale();
        f.NewSaleNumber();
        GoodsDocument& d = f.document();
        line(d, 0, goodLine());
        f.DateRQ->setDateTime(QDateTime(serverNow().date().addDays(-1), QTime(23, 59)));
        ASSERT_TRUE(f.CheckHeader());
        // CheckHeader has already replaced the picker's 23:59 of yesterday with the server's time.
        // The posting's save must store that value and not take the picker's again.
        ASSERT_TRUE(f.SaveSale(true)) << prompter.texts().join('|').toStdString();
        const QDateTime rq = db::toDateTime(stored("select RQ from XSD_ZB where ID=:id", d.currentId()));
        EXPECT_LE(std::abs(rq.secsTo(serverNow())), 120) << rq.toString().toStdString();
        dm->OtherRights = kRights;
    }
    const struct {
        const char* column;
        const char* prompt;
    } required[] = {{"DWBM", "请先填写[客户]！"}, {"BMBM", "请先填写[部门]！"}, {"JBRBM", "请先填写[营业员]！"}};
    for (const auto& r : required) {
        SCOPED_TRACE(r.column);
        auto w = till();
        TTillSaleFrame& f = w->sale();
        f.NewSaleNumber();
        GoodsDocument& d = f.document();
        line(d, 0, goodLine());
        // A new sale starts with the customer, department and salesperson filled in, so emptying
        // one leaves exactly one reason to refuse.
        d.setHeaderValue(r.column, QString());
        prompter.clear();
        EXPECT_FALSE(f.SaveSale(false));
        EXPECT_EQ(prompter.texts(), QStringList{r.prompt});
        EXPECT_EQ(count("XSD_ZB", d.currentId()), 0);
        EXPECT_TRUE(f.SaveSale(true)) << "the posting checked before its payment";
        EXPECT_EQ(count("XSD_ZB", d.currentId()), 1);
    }
}

// A line that passes is numbered, takes its receipt batch under RKPH_Auto and adds to the summary
// and, for a prescription's sale, to the content text; an empty line in between goes.
TEST_P(TillChecksTest, PassingLinesAreNumberedAndDescribed)
{
    dm->Settings.RKPH_Auto = true;
    // The summary begins with this name without its closing 单, followed by the first medicine in
    // brackets.
    db::exec(conn(), "update GG_PZ set FullName = '前台销售单' where ShortName = 'XSD_POS'");
    auto w = till();
    TTillSaleFrame& f = w->sale();
    f.NewSaleNumber();
    GoodsDocument& d = f.document();
    const QString id = d.currentId();
    // With a prescription on the sale, the save also writes the content text that is compared at
    // the end.
    f.PrescriptionId = "CF1";
    f.DateRQ->setDateTime(QDateTime(kDay, QTime(9, 0)));
    line(d, 0, goodLine());
    // This line is removed before numbering, so the one after it is stored as 2 and leaves no gap.
    line(d, 1, {{"YPBM", ""}});
    // Brings its own NB and receipt batch: the 9 gives way to the line's place in the sale, while
    // R-7 stays, because the automatic batch fills only an empty one.
    line(d, 2, with(goodLine(), {{"SCPH", "B2"}, {"RKPH", "R-7"}, {"SL", 1}, {"JE", 10}, {"NB", 9}}));
    // A line that is not kept in stock needs no warehouse, batch or expiry, and it gets no receipt
    // batch either.
    line(d, 3, {{"YPBM", "Y9"}, {"YPMC", "维C"}, {"CB", "N"}, {"SL", 1}, {"JE", 3}, {"JLDW", "瓶"}});
    ASSERT_TRUE(f.SaveSale(false)) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(d.lines().count(), 3);
    RowSet rows(conn());
    rows.Open("select NB, YPBM, RKPH from XSD_MX where ID=:id order by NB", {{"id", id}});
    ASSERT_EQ(rows.count(), 3);
    const char* expected[][3] = {{"1", "Y1", "XSD_POS"}, {"2", "Y1", "R-7"}, {"3", "Y9", ""}};
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(rows.value(r, "NB").toString(), expected[r][0]);
        EXPECT_EQ(rows.value(r, "YPBM").toString(), expected[r][1]);
        const QString batch = rows.value(r, "RKPH").toString();
        // The automatic batch is XSD_POS followed by the sale's number, which is known only at run
        // time and is therefore added here for the first row.
        EXPECT_EQ(batch, QString(expected[r][2]) + (r == 0 ? id : QString())) << r;
    }
    EXPECT_EQ(stored("select ZY from XSD_ZB where ID=:id", id).toString(), "前台销售[阿莫西林]");
    // The lines are joined by semicolons. The blanks around a missing batch and expiry remain,
    // hence the two blanks at the end.
    EXPECT_EQ(stored("select NR from XSD_ZB where ID=:id", id).toString(),
              "阿莫西林 2盒 B1 2025-06-10;阿莫西林 1盒 B2 2025-06-10;维C 1瓶  ");
}

// A prescription's content gives each line's expiry day however it is held: a date-time, a
// day's text, a day and time's text, or none.
TEST_P(TillChecksTest, PrescriptionContentGivesTheExpiryDay)
{
    auto w = till();
    TTillSaleFrame& f = w->sale();
    f.NewSaleNumber();
    GoodsDocument& d = f.document();
    f.PrescriptionId = "CF1";
    f.DateRQ->setDateTime(QDateTime(kDay, QTime(9, 0)));
    const QVariant held[] = {QDateTime(QDate(2025, 6, 10), QTime(0, 0)), QStringLiteral("2025-07-01"),
                             QStringLiteral("2025-08-02 00:00:00"), QStringLiteral("")};
    // YXQX is 0 so that the fourth line may go without an expiry date; with the 24 of a good line
    // the save would refuse it.
    for (int r = 0; r < 4; ++r)
        line(d, r, with(goodLine(), {{"YXQZ", held[r]}, {"YXQX", 0}, {"SCPH", QStringLiteral("B%1").arg(r + 1)}}));
    ASSERT_TRUE(f.SaveSale(false)) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(stored("select NR from XSD_ZB where ID=:id", d.currentId()).toString(),
              "阿莫西林 2盒 B1 2025-06-10;阿莫西林 2盒 B2 2025-07-01;阿莫西林 2盒 B3 2025-08-02;阿莫西林 2盒 B4 ");
}

// The settlement lines: stored value and points to cash for members only, DX 10 turning 100 paid
// into 1000 points, the vouchers' numbers and the coupon code kept for the posting; the points a
// member earns (vouchers and points paid left out unless vouchers earn), by the store-wide factor
// when there is one, else doubled with SB_FLAG. The posting's save runs it on what it writes.
TEST_P(TillChecksTest, SettlementLinesGiveThePoints)
{
    // The members carry the column names that pay() fills, and the defaults let a case give just
    // the kind and the amount.
    struct Pay {
        int LX;
        double JSJE;
        const char* PH = "";
        const char* HM = "";
        QVariant DXJF = {};
    };
    const QString ordinaryPoints = QStringLiteral("普通客户不能使用[积分兑现金]结算方式！");
    // The base of 500 gives 50 points. SB_FLAG doubles them to 100, a store-wide factor of 3 gives
    // 150 without doubling, and 5 rule points are added before the doubling: (50 + 5) x 2 = 110.
    // Paying 100 by points leaves (500 - 100) / 10 = 40, and vouchers of 20, 30 and 10 leave 44.
    // Stored value takes nothing off.
    const struct {
        const char* name;
        const char* customer;
        double factor;
        double DX;
        bool vouchersEarn;
        double rulePoints;
        QList<Pay> pays;
        QString prompt;  // empty: saved
        const char* BCJF;
        const char* DXJF = "0";
        const char* CZJE = "0";
        const char* vouchers = "";
        const char* coupon = "";
        const char* lineDXJF = "";
    } cases[] = {
        {"SB_FLAG doubles 50", "H1", 1, 0, false, 0, {}, "", "100"},
        {"the store-wide factor instead", "H1", 3, 0, false, 0, {}, "", "150"},
        {"a member without SB_FLAG", "H2", 1, 0, false, 0, {}, "", "50"},
        {"rule points, then doubled", "H1", 1, 0, false, 5, {}, "", "110"},
        {"an ordinary customer earns none", "K1", 1, 0, false, 0, {}, "", "0"},
        {"points to cash, DX 10", "H2", 1, 10, false, 0, {{8, 100}}, "", "40", "1000", "0", "", "", "1000"},
        {"points already counted stay", "H2", 1, 10, false, 0, {{8, 100, "", "", 300}}, "", "40", "300", "0", "", "", "300"},
        {"points to cash without DX", "H2", 1, 0, false, 0, {{8, 100}},
         "系统中没有设置积分兑现金的比例，不能使用[积分兑现金]结算方式！", ""},
        {"points to cash, ordinary customer", "K1", 1, 10, false, 0, {{8, 100}}, ordinaryPoints, ""},
        {"nothing paid by points", "K1", 1, 0, false, 0, {{8, 0}}, "", "0"},
        {"stored value", "H2", 1, 0, false, 0, {{2, 30}}, "", "50", "0", "30"},
        {"stored value, ordinary customer", "K1", 1, 0, false, 0, {{2, 30}}, "普通客户不能使用[储值卡]结算方式！", ""},
        {"vouchers and a coupon", "H2", 1, 0, false, 0, {{4, 20, "Q1"}, {4, 30, "", "WX0000000000001"}, {4, 10, "Q2"}}, "",
         "44", "0", "0", "Q1,Q2", "WX0000000000001"},
        {"vouchers earn points", "H2", 1, 0, true, 0, {{4, 20, "Q1"}}, "", "50", "0", "0", "Q1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dm->Settings.DX = c.DX;
        dm->Settings.DJQ_JF = c.vouchersEarn;
        auto w = till();
        TTillSaleFrame& f = w->sale();
        f.NewSaleNumber();
        GoodsDocument& d = f.document();
        // The customer is chosen through the box, because whether the buyer is a member decides
        // which ways of paying are allowed.
        customer(f, c.customer);
        ASSERT_EQ(d.headerValue("DWBM").toString(), c.customer);
        line(d, 0, goodLine());
        // Pending changes are dropped and remaining settlement lines removed, so the payments of
        // the case are the only ones counted.
        d.side(0).CancelUpdates();
        while (d.side(0).count() > 0)
            d.side(0).Remove(0);
        for (const Pay& p : c.pays)
            pay(d, p.LX, p.JSJE, p.PH, p.HM, p.DXJF);
        f.state().storeWide.pointsFactor = c.factor;
        // Set by hand and unrelated to the line's amount of 20, which gives round figures to
        // follow.
        f.rules().sums.pointsBaseAmount = 500;
        f.rules().sums.rulePoints = c.rulePoints;
        prompter.clear();
        // The posting's save skips the line checks but not these: a way of paying that the
        // customer may not use still refuses it, and nothing is stored.
        const bool saved = f.SaveSale(true);
        EXPECT_EQ(saved, c.prompt.isEmpty());
        EXPECT_EQ(prompter.texts(), c.prompt.isEmpty() ? QStringList() : QStringList{c.prompt});
        if (!saved) {
            EXPECT_EQ(count("XSD_ZB", d.currentId()), 0);
            continue;
        }
        // Numbers pass through a double so that 100 and 100.00 compare equal however the database
        // returns them; a null becomes an empty text.
        auto header = [&](const char* column) {
            const QVariant v = stored(QString("select %1 from XSD_ZB where ID=:id").arg(column), d.currentId());
            return v.isNull() ? QString() : QString::number(v.toDouble());
        };
        EXPECT_EQ(header("BCJF"), c.BCJF);
        EXPECT_EQ(header("DXJF"), c.DXJF);
        EXPECT_EQ(header("CZJE"), c.CZJE);
        EXPECT_EQ(f.state().voucherNumbers, c.vouchers);
        EXPECT_EQ(f.state().couponCode, c.coupon);
        // Compared as a QString because two const char pointers would compare their addresses.
        if (QString(c.lineDXJF) != "") {
            EXPECT_EQ(stored("select DXJF from XSD_JS where ID=:id and LX=8", d.currentId()).toDouble(),
                      QString(c.lineDXJF).toDouble());
        }
    }
}

// The purchase limit of a member's line: XGSL within XGTS days by date boundaries (0 days: today
// only), this sale's lines of the medicine with the customer's approved sales; an ephedrine-type
// compound preparation by class and the buyer's ID number, 2 a day when it names no limit.
// Past the limit the counts are told and the line's quantity emptied.
TEST_P(TillChecksTest, PurchaseLimitCountsByDayAndBuyer)
{
    const QString ephedrine = QStringLiteral("含麻黄碱类复方制剂");
    // The earlier sales are placed around the server's current date, because the limit counts its
    // days back from there.
    const QDateTime now = serverNow();
    const QDate today = now.date();
    // The approved purchases of Y1 by H1 add up to 2 for one day, 3 for two days and 7 for three.
    // E-OPEN is not approved and E-OTHER belongs to another customer, so neither counts.
    earlierSale("E-TODAY", QDateTime(today, QTime(0, 0, 5)), true, "H1", "", "Y1", "", 2);
    // This may be only minutes before the check, yet a limit of one day leaves it out: the count
    // goes by calendar date, not by the last 24 hours.
    earlierSale("E-YESTERDAY", QDateTime(today.addDays(-1), QTime(23, 59)), true, "H1", "", "Y1", "", 1);
    earlierSale("E-2DAYS", QDateTime(today.addDays(-2), QTime(12, 0)), true, "H1", "", "Y1", "", 4);
    earlierSale("E-OPEN", QDateTime(today, QTime(0, 0, 5)), false, "H1", "", "Y1", "", 5);
    earlierSale("E-OTHER", QDateTime(today, QTime(0, 0, 5)), true, "K1", "", "Y1", "", 7);
    // Sales of this class are counted by ID number and not by customer: F-A was bought as K1 but
    // still counts when H1 buys with ID-A. F-B has another ID number and does not.
    earlierSale("F-A", QDateTime(today, QTime(0, 0, 5)), true, "K1", "ID-A", "Y3", ephedrine, 1);
    earlierSale("F-B", QDateTime(today, QTime(0, 0, 5)), true, "H2", "ID-B", "Y3", ephedrine, 5);

    // 2 bought today and 2 in this sale make 4 against a limit of 3, so 3 - 2 = 1 may still be
    // bought. When nothing is left, the last sentence says so and gives no number.
    const QString oneLeft = QStringLiteral("[阿莫西林]\n1天内限购3盒，实际购买4盒。\n其中：1天内已购买2盒，本次购买2盒。\n"
                                           "本次最多允许购买1盒。");
    // The line names no limit, so 2 a day applies. 1 was bought before and this sale has 1 each of
    // Y3 and Y4; they add up to 3 because the class counts, not the single medicine.
    const QString thirdUnit = QStringLiteral("[感冒片]属于含麻黄碱类复方制剂,\n1天内限购2片，实际购买3片。\n"
                                             "其中：1天内已购买1片，本次购买2片。\n本次最多允许购买1片。");
    struct Line {
        const char* medicine;
        const char* kind;
        double SL;
    };
    const struct {
        const char* name;
        bool member;
        const char* idNumber;
        int days;
        double limit;
        QList<Line> lines;  // the first is checked
        QString prompt;     // empty: within the limit
    } cases[] = {
        {"not a member", false, "", 1, 1, {{"Y1", "", 5}}, ""},
        {"no limit", true, "", 1, 0, {{"Y1", "", 50}}, ""},
        {"0 days is today: at the limit", true, "", 0, 3, {{"Y1", "", 1}}, ""},
        {"today past the limit", true, "", 1, 3, {{"Y1", "", 2}}, oneLeft},
        {"two days take yesterday", true, "", 2, 3, {{"Y1", "", 1}},
         "[阿莫西林]\n2天内限购3盒，实际购买4盒。\n其中：2天内已购买3盒，本次购买1盒。\n本次已不能再购买该药品。"},
        {"three days within", true, "", 3, 10, {{"Y1", "", 1}}, ""},
        {"this sale's lines count", true, "", 1, 5, {{"Y1", "", 2}, {"Y1", "", 2}},
         "[阿莫西林]\n1天内限购5盒，实际购买6盒。\n其中：1天内已购买2盒，本次购买4盒。\n本次最多允许购买3盒。"},
        {"ephedrine: the second unit", true, "ID-A", 1, 0, {{"Y3", "含麻黄碱类复方制剂", 1}}, ""},
        {"ephedrine: the third unit by class", true, "ID-A", 1, 0,
         {{"Y3", "含麻黄碱类复方制剂", 1}, {"Y4", "含麻黄碱类复方制剂", 1}}, thirdUnit},
        {"ephedrine: another ID number", true, "ID-C", 1, 0, {{"Y3", "含麻黄碱类复方制剂", 2}}, ""},
    };
    auto w = till();
    TTillSaleFrame& f = w->sale();
    f.NewSaleNumber();
    GoodsDocument& d = f.document();
    // Set straight in the document, without the customer box. Whether the buyer is a member
    // reaches the check as an argument, so the two can be varied separately.
    d.setHeaderValue("DWBM", "H1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One window serves the whole table, so the lines of the case before are taken out first.
        while (d.lines().count() > 0)
            d.lines().Remove(0);
        d.setHeaderValue("SFZH", c.idNumber);
        for (int i = 0; i < c.lines.size(); ++i) {
            const Line& l = c.lines[i];
            const bool eph = QString(l.kind) == ephedrine;
            line(d, i, {{"YPBM", l.medicine}, {"YPMC", eph ? "感冒片" : "阿莫西林"}, {"JLDW", eph ? "片" : "盒"},
                        {"TSFL", l.kind}, {"XS", l.SL}, {"SL", l.SL}, {"JE", l.SL * 10}, {"XGTS", c.days}, {"XGSL", c.limit}});
        }
        prompter.clear();
        const bool within = till::CheckPurchaseLimit(d, 0, c.member, &f);
        EXPECT_EQ(within, c.prompt.isEmpty());
        EXPECT_EQ(prompter.texts(), c.prompt.isEmpty() ? QStringList() : QStringList{c.prompt});
        EXPECT_EQ(d.lines().value(0, "SL").isNull(), !within);
        EXPECT_EQ(d.lines().value(0, "XS").isNull(), !within);
        EXPECT_DOUBLE_EQ(d.lines().value(0, "JE").toDouble(), c.lines[0].SL * 10) << "the amounts stay as they were";
        // The quantity is emptied while the amount stays, so calculation must not run in between;
        // afterwards it has to be on again, or later edits would no longer update the line.
        EXPECT_TRUE(d.calcEnabled);
    }
}

// A save fails in its last set (a trace code another user stored meanwhile): nothing of the sale
// is written, new or stored, and the window keeps every edit, so the same save succeeds once the
// cause is gone.
TEST_P(TillChecksTest, AFailedSaveWritesNothingAndKeepsTheEdits)
{
    auto w = till();
    TTillSaleFrame& f = w->sale();
    f.NewSaleNumber();
    GoodsDocument& d = f.document();
    const QString id = d.currentId();
    f.DateRQ->setDateTime(QDateTime(kDay, QTime(9, 0)));
    // The UID ties the line to its trace codes, which carry the same value.
    line(d, 0, with(goodLine(), {{"UID", "U1"}}));
    pay(d, 0, 20);
    // Side set 2 holds the trace codes and is stored in JG_JGDTB, the last table written. A clash
    // there comes after the header, lines and settlements have gone through, so it shows whether
    // they are rolled back.
    RowSet& codes = d.side(2);
    auto code = [&](int nb, const QString& text) {
        const int r = codes.Append();
        for (const auto& [c, v] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"DJLX", "XSD"}, {"DJID", id}, {"UID", "U1"}, {"CODE", text}, {"NB", nb}, {"YPBM", "Y1"}})
            codes.setValue(r, c, v);
    };
    code(1, "81234560000000000001");
    // Stores a row with this sale's number, line UID and code, so that the save's own insert
    // clashes with it.
    auto taken = [&](int nb, const QString& text) {
        db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB) values ('XSD', :id, 'U1', :code, :nb)",
                 {{"id", id}, {"code", text}, {"nb", nb}});
    };
    auto release = [&] { db::exec(conn(), "delete from JG_JGDTB where DJID=:id", {{"id", id}}); };
    // In the order header, lines, settlement lines, trace codes.
    auto storedCounts = [&] {
        return QList<int>{count("XSD_ZB", id), count("XSD_MX", id), count("XSD_JS", id), count("JG_JGDTB", id)};
    };

    taken(1, "81234560000000000001");
    prompter.clear();
    EXPECT_FALSE(f.SaveSale(false));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("保存失败！原因：")) << prompter.last().text.toStdString();
    // The clashing row carries this sale's number, so it has to go before the rows are counted, or
    // the last count would be 1.
    release();
    EXPECT_EQ(storedCounts(), (QList<int>{0, 0, 0, 0}));
    EXPECT_TRUE(d.isNew());
    EXPECT_TRUE(d.HasPendingUpdates());
    EXPECT_EQ(d.lines().value(0, "SL").toDouble(), 2);
    EXPECT_EQ(codes.count(), 1);
    // The same save again without any new edit: it can succeed only if the failed one left the
    // pending changes in place.
    ASSERT_TRUE(f.SaveSale(false));
    EXPECT_EQ(storedCounts(), (QList<int>{1, 1, d.side(0).count(), 1}));
    EXPECT_GE(d.side(0).count(), 1);
    EXPECT_FALSE(d.isNew());

    // The stored sale's edits: rolled back in the database, kept in the window.
    line(d, 0, {{"XS", 3}, {"SL", 3}, {"JE", 30}});
    d.setHeaderValue("BZ", "改");
    // The remark is set in the document and in its box alike, so the two agree whichever the save
    // reads.
    f.Edit_BZ->setText("改");
    code(2, "81234560000000000002");
    taken(2, "81234560000000000002");
    prompter.clear();
    EXPECT_FALSE(f.SaveSale(false));
    EXPECT_TRUE(prompter.last().text.startsWith("保存失败！原因："));
    // Only the clashing code goes. Code 1 was stored by the successful save and must still be
    // there for the count below.
    db::exec(conn(), "delete from JG_JGDTB where DJID=:id and NB=2", {{"id", id}});
    // The database keeps the 2 of the first save, while the window still shows 3.
    EXPECT_EQ(stored("select SL from XSD_MX where ID=:id", id).toDouble(), 2);
    EXPECT_TRUE(stored("select BZ from XSD_ZB where ID=:id", id).toString().isEmpty());
    EXPECT_EQ(storedCounts(), (QList<int>{1, 1, d.side(0).count(), 1}));
    EXPECT_EQ(d.lines().value(0, "SL").toDouble(), 3);
    EXPECT_EQ(codes.count(), 2);
    ASSERT_TRUE(f.SaveSale(false));
    EXPECT_EQ(stored("select SL from XSD_MX where ID=:id", id).toDouble(), 3);
    EXPECT_EQ(stored("select BZ from XSD_ZB where ID=:id", id).toString(), "改");
    EXPECT_EQ(count("JG_JGDTB", id), 2);
}

// A stored sale that another workstation approves wins over this window's save: before the
// checks, and while a check's question is open; nothing of the edits is written.
TEST_P(TillChecksTest, AnApprovalMadeMeanwhileWinsOverTheSave)
{
    const QString changed = QStringLiteral("当前单据的审核状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！");
    // Stores an unapproved sale by SQL whose medicine expires ten days after the sale day, within
    // the 30 days of JXQX. The save therefore asks its near-expiry question, and the approval can
    // slip in while that question is open.
    auto storedSale = [&](const QString& id) {
        db::exec(conn(), "insert into XSD_ZB (ID, ZDR, SH, RQ, BMBM, BMMC, DWBM, DWMC, JBRBM, JBRMC, FS, ZDZK, LX) values "
                         "(:id, '张三', 'F', :rq, 'S1', '一店', 'K1', '甲客户', 'E0', '张三', 1, 100, '零售')",
                 {{"id", id}, {"rq", QDateTime(kDay, QTime(9, 0))}});
        db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, YPMC, CB, CKBM, SCPH, XS, SL, DJ, JE, ZP, YXQX, JXQX, YXQZ) values "
                         "(:id, 1, 1, 'Y1', '阿莫西林', 'A', 'W1', 'B1', 2, 2, 10, 20, 'F', 24, 30, :yxqz)",
                 {{"id", id}, {"yxqz", QDateTime(kDay.addDays(10), QTime(0, 0))}});
    };
    auto approve = [&](const QString& id) { db::exec(conn(), "update XSD_ZB set SH='T', SHR='李四' where ID=:id", {{"id", id}}); };
    // Two moments need two looks at the approval: one at the start of the save, and another after
    // the questions, since an answer may take any length of time.
    for (const bool duringQuestion : {false, true}) {
        SCOPED_TRACE(duringQuestion ? "during the question" : "before the save");
        const QString id = duringQuestion ? "S-Q" : "S-B";
        storedSale(id);
        MeanwhilePrompter boxes;
        auto w = till();
        TTillSaleFrame& f = w->sale();
        // Entering the number and leaving the box loads the stored sale, which is why it is open
        // and not new below.
        f.Edit_ID->setText(id);
        f.Edit_IDExit();
        GoodsDocument& d = f.document();
        ASSERT_TRUE(d.isOpen());
        ASSERT_FALSE(d.isNew());
        line(d, 0, {{"XS", 5}, {"SL", 5}, {"JE", 50}});
        if (duringQuestion) {
            boxes.atQuestion = [&] { approve(id); };
            boxes.answerYes();
        } else {
            approve(id);
        }
        EXPECT_FALSE(f.SaveSale(false));
        // An approval made before the save is noticed ahead of the line rules, so no expiry
        // question comes. In the other round the question is answered Yes first, and only then is
        // the change told.
        QStringList expected{changed};
        if (duringQuestion)
            expected.prepend("当前行的药品10天后即将过期！，您确信要落单吗？");
        EXPECT_EQ(boxes.texts(), expected);
        EXPECT_EQ(stored("select SL from XSD_MX where ID=:id", id).toDouble(), 2);
        // The other workstation's approval must survive, with its approver's name.
        EXPECT_EQ(stored("select SHR from XSD_ZB where ID=:id", id).toString(), "李四");
        EXPECT_EQ(d.lines().value(0, "SL").toDouble(), 5) << "the edits stay on screen";
    }
}

// Hot key 430 and the print of an unapproved sale save with the checks first: a refused check
// opens nothing and writes nothing; the manager's window gets the saved sale and the store.
TEST_P(TillChecksTest, SignOffAndPrintSaveWithTheChecks)
{
    QStringList signOff;
    // A plain dialog is registered under the manager's window name and keeps the arguments it was
    // opened with.
    WindowRegistry::Register("TFormXS_QDYH", [&signOff](QWidget* owner, const QStringList& a) -> QWidget* {
        signOff = a;
        return new QDialog(owner);
    });
    {
        auto w = till();
        TTillSaleFrame& f = w->sale();
        f.NewSaleNumber();
        GoodsDocument& d = f.document();
        const QString id = d.currentId();
        f.DateRQ->setDateTime(QDateTime(kDay, QTime(9, 0)));
        line(d, 0, with(goodLine(), {{"CKBM", ""}}));
        prompter.clear();
        f.RunCommand(430);
        EXPECT_EQ(prompter.texts(), QStringList{"当前行的[仓库]还没有填写呢！"});
        EXPECT_TRUE(signOff.isEmpty());
        EXPECT_EQ(count("XSD_ZB", id), 0);
        line(d, 0, {{"CKBM", "W1"}});
        // The dialog runs inside RunCommand, so the step that closes it is queued first.
        testkit::onNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->accept(); });
        f.RunCommand(430);
        // The manager's window receives the sale's number and the store's code, in that order.
        EXPECT_EQ(signOff, (QStringList{id, "S1"}));
        EXPECT_EQ(count("XSD_ZB", id), 1);
        EXPECT_TRUE(f.document().isOpen());
        EXPECT_FALSE(f.document().isNew());
        EXPECT_EQ(f.document().currentId(), id);
    }
    // Taken out because the last block needs this window to be absent, and because the handler
    // refers to the local signOff, which ends with the test.
    WindowRegistry::Unregister("TFormXS_QDYH");
    {
        auto w = till();
        TTillSaleFrame& f = w->sale();
        f.NewSaleNumber();
        GoodsDocument& d = f.document();
        f.DateRQ->setDateTime(QDateTime(kDay, QTime(9, 0)));
        line(d, 0, with(goodLine(), {{"SCPH", ""}}));
        prompter.clear();
        f.btDY->click();
        // value(0) gives an empty text when nothing was shown, so a missing prompt fails the
        // comparison and does not end the run.
        EXPECT_EQ(prompter.texts().value(0), "当前行的[生产批号]还没有填写呢！");
        EXPECT_EQ(count("XSD_ZB", d.currentId()), 0);
        line(d, 0, {{"SCPH", "B1"}});
        // The batch is now filled in, so the print saves the sale before it goes on; no approval
        // is needed for that.
        f.btDY->click();
        EXPECT_EQ(count("XSD_ZB", d.currentId()), 1);
    }
    {
        // Without the manager's window the sale is saved and the cashier is told which is missing.
        auto w = till();
        TTillSaleFrame& f = w->sale();
        f.NewSaleNumber();
        GoodsDocument& d = f.document();
        const QString id = d.currentId();
        f.DateRQ->setDateTime(QDateTime(kDay, QTime(9, 0)));
        line(d, 0, goodLine());
        prompter.clear();
        f.RunCommand(430);
        EXPECT_EQ(prompter.texts(), QStringList{"[店长签单优惠]窗口尚未提供！"});
        EXPECT_EQ(count("XSD_ZB", id), 1);
    }
}
