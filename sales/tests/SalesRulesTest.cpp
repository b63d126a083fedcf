/*
 * Runs the sales rules on goods documents without a window. The fixture copies a kind's
 * declaration, attaches one shared rules object to it, and opens a new document; a test then fills
 * lines, header and settlement rows and calls Totals or Save. Results are read from three places:
 * the document's columns, the sums kept in the rules, and the messages caught by the prompter.
 * Since the rules object outlives each document within a test, options and callbacks set for one
 * case stay in force until they are set again.
 */
#include "RestrictedMedicines.h"
#include "SalesChecks.h"
#include "SalesKinds.h"
#include "SalesTotals.h"

#include "DataModuleTest.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace {

using namespace sales;

// A fixed day for the document's date. Expiry and due dates in the tests are measured from it, so
// the results do not depend on the day the tests run.
const QDate kDay(2024, 6, 10);

// A set with the settlement methods cash (01) and stored-value card (02), and one document of a
// sales kind at a time, run with its own rules, its header filled as a save needs.
class SalesRulesTest : public testkit::DataModuleTest {
protected:
    // The two point flags are handed over as functions that read the fixture's fields at the time
    // of the call. A test can therefore change member or doublePoints later without touching the
    // rules again.
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->Settings.QtyDecimals = 2;
        dm->Settings.AmountDecimals = 2;
        rules = std::make_shared<SalesRules>();
        rules->options.pointsDecimals = 1;
        rules->member = [this] { return member; };
        rules->doublePoints = [this] { return doublePoints; };
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T'), ('02', '储值卡', 2, 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, YXQX, CB_FLAG) values ('Y1', '阿莫西林', 'T', 360, 'A')");
    }
    void TearDown() override
    {
        // The document was built from a context over the data module, so it goes before the base
        // class takes its own parts down.
        doc.reset();
        DataModuleTest::TearDown();
    }

    // Replaces the current document, so a reference returned by an earlier call is dead
    // afterwards. The id must not be stored yet, because the load has to answer Created: tests
    // that save use a fresh id for each document, while those that only total can reuse T1.
    GoodsDocument& open(const DocumentKindDecl& declaration, const QString& id = "T1")
    {
        DocumentContext ctx = MakeDocumentContext(*dm, nullptr);
        // Both functions answer whether a right is missing, so false grants it and no check stops
        // on the user's rights.
        ctx.billRightMissing = [](const QString&, const QString&) { return false; };
        ctx.otherRightMissing = [](const QString&) { return false; };
        // The rules are attached to a copy, which leaves the kind's shared declaration as it was
        // for the next document.
        DocKind kind = declaration;
        UseSalesRules(kind, rules);
        doc = std::make_unique<GoodsDocument>(ctx, kind);
        EXPECT_EQ(doc->Load(id), GoodsDocument::LoadResult::Created);
        // Customer, department, handler and settlement method are what a save asks of the header.
        // A case that wants one of them refused overwrites it after this call.
        for (const auto& [column, value] : {std::pair{"DWBM", "K1"}, {"BMBM", "S1"}, {"JBRBM", "E0"}, {"JSFSBM", "01"}})
            doc->setHeaderValue(column, value);
        doc->setHeaderValue("RQ", QDateTime(kDay, QTime(9, 0)));
        return *doc;
    }
    // Line 'row' (appended when past the last) with the given columns.
    void line(int row, const QVariantMap& values)
    {
        RowSet& lines = doc->lines();
        while (row >= lines.count())
            doc->AppendLine();
        // A column that the kind's table lacks is skipped without notice, which lets one map of
        // values serve every kind. The map is walked in the order of its keys, not in the order in
        // which they were written.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            if (lines.columnIndex(it.key()) >= 0)
                lines.setValue(row, it.key(), it.value());
    }
    // A value as the tests compare it: empty for null, "-" for a column the table lacks.
    static QString shown(const RowSet& rows, int row, const QString& column)
    {
        if (rows.columnIndex(column) < 0)
            return "-";
        const QVariant v = rows.value(row, column);
        // Numbers come out in their shortest form with up to six digits, such as 17.5 or 5000.
        // Text that is not a number would read as 0, so this suits numeric columns only.
        return v.isNull() ? QString() : QString::number(v.toDouble());
    }
    QString header(const QString& column) { return shown(doc->header(), 0, column); }
    QString lineValue(int row, const QString& column) { return shown(doc->lines(), row, column); }
    // Writes one settlement row by hand, including its key: row 0 gets XH 1. Points left out stay
    // null, which is how a case asks the check to work them out itself.
    void settle(int row, int lx, double amount, const QString& number = {}, QVariant points = {})
    {
        RowSet& s = doc->side(0);
        while (row >= s.count())
            s.Append();
        s.setValue(row, "ID", doc->currentId());
        s.setValue(row, "XH", row + 1);
        s.setValue(row, "LX", lx);
        s.setValue(row, "JSJE", amount);
        s.setValue(row, "PH", number);
        // Not every kind's settlement table has this column; the return's lacks it.
        if (s.columnIndex("DXJF") >= 0)
            s.setValue(row, "DXJF", points);
    }

    // Shared between the fixture and the document's kind, so a test can change options after
    // opening and read the sums after a totals run.
    std::shared_ptr<SalesRules> rules;
    std::unique_ptr<GoodsDocument> doc;
    bool member = false;
    bool doublePoints = false;
};

// Each line's cost, margin and discount amount, and what it gives the points: a line not kept in
// stock has no cost, a gift, a line at 100 percent and one above its list price no discount, a
// points rule its own points (whole points here), any other points line its amount as base.
TEST_P(SalesRulesTest, EachLineGetsItsCostMarginDiscountAndPoints)
{
    // Whole points show the rounding: rule 1-10 on an amount of 95 gives 9.5 and counts 10, and
    // rule 4-10 on a margin of 45 gives 4.5 and counts 5. A half goes up.
    rules->options.pointsDecimals = 0;
    // An empty text expects null, not 0. In "below cost" the cost is 2 x 1.5 = 3, so the margin is
    // 2.5 - 3 = -0.5 and the discount 2 x 2.5 - 2.5 = 2.5. In "discounted" the discount is 2 x 3 -
    // 5 = 1, and its amount of 5 counts as not discountable because DZ is F. Rule 2-3 multiplies
    // by the quantity, 4 x 3 = 12. A rule with a second part that is no number, or with the first
    // part 5, gives nothing.
    const struct {
        const char* name;
        QVariantMap line;
        const char* CBJJ;
        const char* XSCB;
        const char* XSML;
        const char* ZKJE;
        double rulePoints, pointsBase, nonDiscount;
    } cases[] = {
        {"costed", {{"CB", "A"}, {"SL", 2}, {"CBJJ", 1.5}, {"JE", 5}, {"YJ", 2.5}, {"ZK", 100}, {"DZ", "T"}}, "1.5", "3", "2", "", 0, 0, 0},
        {"below cost", {{"CB", "A"}, {"SL", 2}, {"CBJJ", 1.5}, {"JE", 2.5}, {"YJ", 2.5}, {"ZK", 50}, {"DZ", "T"}}, "1.5", "3", "-0.5", "2.5", 0, 0, 0},
        {"not stocked", {{"CB", "N"}, {"SL", 2}, {"CBJJ", 1.5}, {"JE", 4}, {"DZ", "T"}}, "", "", "4", "", 0, 0, 0},
        {"gift", {{"SL", 1}, {"YJ", 5}, {"JE", 0}, {"ZK", 0}, {"ZP", "T"}, {"DZ", "T"}}, "", "", "", "", 0, 0, 0},
        {"above list", {{"SL", 1}, {"YJ", 5}, {"JE", 6}, {"ZK", 90}, {"DZ", "T"}}, "", "", "6", "", 0, 0, 0},
        {"discounted", {{"SL", 2}, {"YJ", 3}, {"JE", 5}, {"ZK", 90}, {"DZ", "F"}}, "", "", "5", "1", 0, 0, 5},
        {"rule 1-10", {{"SL", 1}, {"JE", 95}, {"JF", "T"}, {"JFGZ", "1-10"}, {"DZ", "T"}}, "", "", "95", "", 10, 0, 0},
        {"rule 3-5", {{"SL", 1}, {"JE", 95}, {"JF", "T"}, {"JFGZ", "3-5"}, {"DZ", "T"}}, "", "", "95", "", 5, 0, 0},
        {"rule 2-3", {{"SL", 4}, {"JE", 95}, {"JF", "T"}, {"JFGZ", "2-3"}, {"DZ", "T"}}, "", "", "95", "", 12, 0, 0},
        {"rule 4-10", {{"SL", 1}, {"CBJJ", 50}, {"JE", 95}, {"JF", "T"}, {"JFGZ", "4-10"}, {"DZ", "T"}}, "50", "50", "45", "", 5, 0, 0},
        {"rule 2-x", {{"SL", 1}, {"JE", 95}, {"JF", "T"}, {"JFGZ", "2-x"}, {"DZ", "T"}}, "", "", "95", "", 0, 0, 0},
        {"rule 5-1", {{"SL", 1}, {"JE", 95}, {"JF", "T"}, {"JFGZ", "5-1"}, {"DZ", "T"}}, "", "", "95", "", 0, 0, 0},
        {"points base", {{"SL", 1}, {"JE", 95}, {"JF", "Y"}, {"JFGZ", ""}, {"DZ", "T"}}, "", "", "95", "", 0, 95, 0},
        {"no points", {{"SL", 1}, {"JE", 95}, {"JF", "F"}, {"JFGZ", "1-10"}, {"DZ", "T"}}, "", "", "95", "", 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(DeliveryNoteKind());
        QVariantMap values = c.line;
        // Each line needs a medicine code, since the note leaves a line without one out of its
        // sums.
        values.insert("YPBM", "Y1");
        line(0, values);
        // Called without a row, the totals derive the amounts but run none of the rules that
        // follow a line edit.
        doc->Totals(nullptr);
        EXPECT_EQ(lineValue(0, "CBJJ"), c.CBJJ);
        EXPECT_EQ(lineValue(0, "XSCB"), c.XSCB);
        EXPECT_EQ(lineValue(0, "XSML"), c.XSML);
        EXPECT_EQ(lineValue(0, "ZKJE"), c.ZKJE);
        // These three are kept in the rules' sums and not on the line. With one line in the
        // document, the sum is that line's share.
        EXPECT_DOUBLE_EQ(rules->sums.rulePoints, c.rulePoints);
        EXPECT_DOUBLE_EQ(rules->sums.pointsBaseAmount, c.pointsBase);
        EXPECT_DOUBLE_EQ(rules->sums.nonDiscountAmount, c.nonDiscount);
    }
}

// The header's sums and the footers by kind: the note skips a line whose code is still empty, the
// other kinds count it; only the note keeps the saving against the retail price (negative when
// sold above it), the order and the request derive nothing, the request sums no tax.
TEST_P(SalesRulesTest, HeaderSumsAndFootersFollowTheKind)
{
    // The order of these columns is the order of the expected totals below, where "-" means that
    // the kind's header has no such column.
    const QStringList columns{"ZSL", "ZJE", "ZSE", "ZHJ", "ZZK", "ZCB", "ZML", "YHE"};
    // The note counts the first two lines: amount 5 + 12 = 17, cost 2 x 1.5 + 10 = 13, margin 17 -
    // 13 = 4. Its saving is the retail value less the amount, 2 x 3 + 10 - 17 = -1. The return
    // also takes the third line, without a code, so its amount is 24 and, as that line has no
    // cost, its margin 11.
    const struct {
        const DocumentKindDecl& kind;
        QStringList totals;
        QMap<QString, QString> footers;
    } cases[] = {
        {DeliveryNoteKind(), {"3", "17", "0.5", "17.5", "1", "13", "4", "-1"},
         {{"XS", "3.00"}, {"JE", "17.00"}, {"SE", "0.50"}, {"HJ", "17.50"}, {"ZKJE", "1.00"}, {"XSCB", "13.00"},
          {"XSML", "4.00"}, {"JS", ""}, {"SS", "2.00"}}},
        {SalesReturnKind(), {"4", "24", "0.5", "24.5", "1", "13", "11", "-"},
         {{"XS", "4.00"}, {"JE", "24.00"}, {"SE", "0.50"}, {"HJ", "24.50"}, {"ZKJE", "1.00"}, {"XSCB", "13.00"},
          {"XSML", "11.00"}, {"JS", ""}, {"SS", "2.00"}}},
        {SalesOrderKind(), {"4", "24", "0.5", "24.5", "-", "-", "-", "-"},
         {{"SL", "4.00"}, {"JE", "24.00"}, {"SE", "0.50"}, {"HJ", "24.50"}, {"JS", ""}, {"SS", "2.00"},
          {"YFSL", "1.00"}, {"WFSL", "3.00"}}},
        {ReplenishmentKind(), {"4", "24", "-", "-", "-", "-", "-", "-"},
         {{"SL", "4.00"}, {"JE", "24.00"}, {"JS", ""}, {"SS", "2.00"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind.K.toStdString());
        open(c.kind);
        // Only this line gives a discount, 2 x 3 - 5 = 1, and only this line has a value in SS.
        line(0, {{"YPBM", "Y1"}, {"SL", 2}, {"SS", 2}, {"JE", 5}, {"SE", 0.5}, {"HJ", 5.5}, {"CBJJ", 1.5}, {"YJ", 3},
                 {"ZK", 90}, {"DJ_LSJ", 3}, {"YFSL", 1}, {"WFSL", 1}});
        line(1, {{"YPBM", "Y2"}, {"SL", 1}, {"JE", 12}, {"SE", 0}, {"HJ", 12}, {"CBJJ", 10}, {"YJ", 12}, {"ZK", 100},
                 {"DJ_LSJ", 10}, {"WFSL", 1}});
        // The line without a code has a retail price of 100, so counting it by mistake in the note
        // would move the saving far from -1.
        line(2, {{"YPBM", ""}, {"SL", 1}, {"JE", 7}, {"HJ", 7}, {"DJ_LSJ", 100}, {"WFSL", 1}});
        doc->Totals(nullptr);
        QStringList totals;
        for (const QString& column : columns)
            totals << header(column);
        EXPECT_EQ(totals, c.totals);
        // The footers are built from the sums of the totals run just before, as texts with two
        // decimals. A sum of zero shows as an empty text, as JS does here.
        EXPECT_EQ(SalesFooters(c.kind.K, rules->sums, 2), c.footers);
    }
    // An empty order totals 0 and shows empty footers.
    open(SalesOrderKind());
    // The order has no lines at all. The header is read as a number here, so a null would pass for
    // 0 as well.
    doc->Totals(nullptr);
    EXPECT_EQ(doc->headerValue("ZHJ").toDouble(), 0);
    for (const QString& f : SalesFooters("XDD", rules->sums, 2))
        EXPECT_TRUE(f.isEmpty());
}

// After a line edit the note applies the line's gift, spend-tier and bundle rules, then the daily
// limit; a refusing limit leaves every total as it was. The totals alone run none of them, and
// the request sums nothing while its guard is off.
// The settlement fields hear of every totals run, the total changed or not, so that a deduction
// typed since is taken up by the next line edit; and the due date is the document's own day when
// the term is empty.
TEST_P(SalesRulesTest, EveryTotalsRunReachesTheSettlementFieldsAndAnEmptyTermIsNoDays)
{
    int heard = 0;
    rules->lineRules.totalChanged = [&](GoodsDocument&, QWidget*) { ++heard; };
    open(DeliveryNoteKind());
    line(0, {{"YPBM", "Y1"}, {"SL", 2}, {"JE", 10}, {"HJ", 10}});
    doc->Totals(nullptr, 0);
    // Writes the value that is already there, so the second run ends with the same total of 10. It
    // must still be heard, which makes two calls.
    doc->lines().setValue(0, "SL", 2);
    doc->Totals(nullptr, 0);
    EXPECT_EQ(header("ZHJ"), "10");
    EXPECT_EQ(heard, 2);

    doc->setHeaderValue("SKQX", QVariant());
    // The due date starts 30 days off, so the check below fails unless preparing the header really
    // sets it again.
    doc->setHeaderValue("SKQZ", QDateTime(kDay.addDays(30), QTime()));
    // The step is called directly, without a save, to see the due date alone: an empty term gives
    // the document's own day, a term of 7 the day a week later.
    doc->kind().prepareHeader(*doc);
    EXPECT_EQ(doc->headerValue("SKQZ").toDateTime().date(), kDay);
    doc->setHeaderValue("SKQX", 7);
    doc->kind().prepareHeader(*doc);
    EXPECT_EQ(doc->headerValue("SKQZ").toDateTime().date(), kDay.addDays(7));
}

TEST_P(SalesRulesTest, LineRulesRunFirstAndARefusingLimitKeepsTheTotals)
{
    // Each rule notes its call here, which makes the order of the calls part of what is tested.
    // The gift rule also notes the row it was given.
    QStringList ran;
    bool limitPasses = true;
    rules->lineRules.giftPromotion = [&](GoodsDocument&, int row, QWidget*) { ran << "gift" + QString::number(row); };
    rules->lineRules.amountPromotion = [&](GoodsDocument&, int, QWidget*) { ran << "tier"; };
    rules->lineRules.bundle = [&](GoodsDocument&, int, QWidget*) { ran << "bundle"; };
    // The only one of the four that answers: false ends the run before the sums are taken.
    rules->lineRules.dailyLimit = [&](GoodsDocument&, int, QWidget*) {
        ran << "limit";
        return limitPasses;
    };
    open(DeliveryNoteKind());
    line(0, {{"YPBM", "Y1"}, {"SL", 2}, {"JE", 10}, {"HJ", 10}});
    doc->Totals(nullptr, 0);
    EXPECT_EQ(ran, QStringList({"gift0", "tier", "bundle", "limit"}));
    EXPECT_EQ(header("ZHJ"), "10");
    limitPasses = false;
    // The line now holds 30, but the limit refuses, so the header must keep the 10 of the run
    // before and the line its earlier margin.
    doc->lines().setValue(0, "HJ", 30);
    doc->Totals(nullptr, 0);
    EXPECT_EQ(header("ZHJ"), "10") << "refused: the totals as they were";
    EXPECT_EQ(lineValue(0, "XSML"), "10");
    ran.clear();
    // The limit would still refuse, yet a run without a row does not ask it, and the 30 reaches
    // the header.
    doc->Totals(nullptr);
    EXPECT_TRUE(ran.isEmpty());
    EXPECT_EQ(header("ZHJ"), "30");

    open(ReplenishmentKind());
    line(0, {{"YPBM", "Y1"}, {"SL", 2}, {"JE", 10}});
    // With the guard off the header's sum stays null, not 0. Switching it on again has no effect
    // by itself; the next run fills the sum.
    doc->calcEnabled = false;
    doc->Totals(nullptr);
    EXPECT_EQ(header("ZJE"), "");
    doc->calcEnabled = true;
    doc->Totals(nullptr);
    EXPECT_EQ(header("ZJE"), "10");
}

// What a save of each kind refuses on a line, by the save's mode: the basic findings always, the
// note's expiry, price, cost and review findings only before an approval; a question answered No
// stops without another message, Yes goes on.
TEST_P(SalesRulesTest, LineChecksByModeAndFinding)
{
    using Mode = DocSaveMode;
    // A null date has to be given explicitly, because the common values below set an expiry a year
    // ahead.
    const QVariant noDate;
    const QString below = QStringLiteral("当前行药品的售价低于成本均价，您确信要落单吗？");
    // Each case names only what differs from a line that passes. The price is judged as amount by
    // quantity, not by DJ: 19.99 / 2 = 9.995 is under the lowest price of 10 although DJ still
    // says 10. An expiry ten days after the document's day is announced as 11 days. Selling below
    // cost is refused without the right, asked about with the right and the question switched on,
    // and passes with the right alone.
    const struct {
        const char* name;
        const DocumentKindDecl& kind;
        Mode mode;
        QVariantMap line;
        QList<int> answers;
        QStringList prompts;  // "saved": the button's success notice
        bool ok;
        bool mayBelowCost = false, askBelowCost = false, traceCodes = false, review = false;
    } cases[] = {
        {"warehouse", DeliveryNoteKind(), Mode::Button, {{"CKBM", ""}}, {}, {"当前行的[仓库]还没有填写呢！"}, false},
        {"quantity", DeliveryNoteKind(), Mode::Button, {{"SL", 0}, {"JE", 0}}, {}, {"当前行的[数量]还没有填写呢！"}, false},
        {"gift without quantity", DeliveryNoteKind(), Mode::Button, {{"SL", 0}, {"JE", 0}, {"ZP", "T"}}, {}, {"saved"}, true},
        {"not stocked", DeliveryNoteKind(), Mode::Button, {{"CB", "N"}, {"CKBM", ""}, {"SCPH", ""}, {"SL", 0}}, {}, {"saved"}, true},
        {"batch", DeliveryNoteKind(), Mode::Button, {{"SCPH", ""}}, {}, {"当前行的[生产批号]还没有填写呢！"}, false},
        {"trace code", DeliveryNoteKind(), Mode::Button, {{"JG", "T"}}, {}, {"当前行的[追溯码]还没有填写呢！"}, false,
         false, false, true},
        {"trace code not required", DeliveryNoteKind(), Mode::Button, {{"JG", "T"}}, {}, {"saved"}, true},
        {"expired, saved", DeliveryNoteKind(), Mode::Button, {{"YXQZ", kDay.addDays(-1)}}, {}, {"saved"}, true},
        {"expired, approving", DeliveryNoteKind(), Mode::Approve, {{"YXQZ", kDay.addDays(-1)}}, {}, {"当前行的药品已过期！！"}, false},
        {"expires on the day", DeliveryNoteKind(), Mode::Approve, {{"YXQZ", kDay}, {"JXQX", 0}}, {}, {}, true},
        {"no expiry", DeliveryNoteKind(), Mode::Approve, {{"YXQZ", noDate}}, {}, {"当前行的[有效期至]还没有填写呢！"}, false},
        {"near expiry, No", DeliveryNoteKind(), Mode::Approve, {{"YXQZ", kDay.addDays(10)}}, {mb::IdNo},
         {"当前行的药品11天后即将过期！，您确信要落单吗？"}, false},
        {"near expiry, Yes", DeliveryNoteKind(), Mode::Approve, {{"YXQZ", kDay.addDays(10)}}, {mb::IdYes},
         {"当前行的药品11天后即将过期！，您确信要落单吗？"}, true},
        {"near expiry, printing", DeliveryNoteKind(), Mode::Print, {{"YXQZ", kDay.addDays(10)}}, {}, {}, true},
        {"at the lowest price", DeliveryNoteKind(), Mode::Approve, {{"DJ_ZDJ", 10}}, {}, {}, true},
        {"a cent below it", DeliveryNoteKind(), Mode::Approve, {{"DJ_ZDJ", 10}, {"JE", 19.99}}, {},
         {"当前行的当前行药品的售价低于最低售价(10)！！"}, false},
        {"above the highest", DeliveryNoteKind(), Mode::Approve, {{"DJ_ZGJ", 9.5}}, {},
         {"当前行的当前行药品的售价高于最高售价(9.5)！！"}, false},
        {"below cost without the right", DeliveryNoteKind(), Mode::Approve, {{"CBJJ", 12}}, {},
         {"当前行的当前行药品的售价低于成本均价！！"}, false},
        {"below cost, asked, No", DeliveryNoteKind(), Mode::Approve, {{"CBJJ", 12}}, {mb::IdNo}, {below}, false, true, true},
        {"below cost, asked, Yes", DeliveryNoteKind(), Mode::Approve, {{"CBJJ", 12}}, {mb::IdYes}, {below}, true, true, true},
        {"below cost, not asked", DeliveryNoteKind(), Mode::Approve, {{"CBJJ", 12}}, {}, {}, true, true, false},
        {"a gift below cost", DeliveryNoteKind(), Mode::Approve, {{"CBJJ", 12}, {"ZP", "T"}}, {}, {}, true},
        {"below cost, saved", DeliveryNoteKind(), Mode::Button, {{"CBJJ", 12}}, {}, {"saved"}, true},
        {"review field", DeliveryNoteKind(), Mode::Approve, {{"BZQK", ""}, {"FHJL", ""}}, {}, {"当前行的[包装情况]还没有填写呢！"},
         false, false, false, false, true},
        {"review conclusion", DeliveryNoteKind(), Mode::Approve, {{"FHJL", ""}}, {}, {"当前行的[复核结论]还没有填写呢！"}, false,
         false, false, false, true},
        {"review field, saved", DeliveryNoteKind(), Mode::Button, {{"FHJL", ""}}, {}, {"saved"}, true, false, false, false, true},
        {"no medicine", DeliveryNoteKind(), Mode::Button, {{"YPBM", ""}}, {}, {"还没有填写药品明细呢！"}, false},
        {"return without expiry", SalesReturnKind(), Mode::Button, {{"YXQZ", noDate}}, {}, {"当前行的[有效期至]还没有填写呢！"}, false},
        {"return of an expired batch", SalesReturnKind(), Mode::Approve, {{"YXQZ", kDay.addDays(-1)}, {"CBJJ", 12}}, {}, {}, true},
        {"return's acceptance", SalesReturnKind(), Mode::Approve, {{"YSJL", ""}}, {}, {"当前行的[验收结论]还没有填写呢！"},
         false, false, false, false, true},
        {"return's warehouse", SalesReturnKind(), Mode::Button, {{"CKBM", ""}}, {}, {"当前行的[仓库]还没有填写呢！"}, false},
        {"order without quantity", SalesOrderKind(), Mode::Button, {{"SL", 0}}, {}, {"当前行的[数量(必须大于零)]还没有填写呢！"}, false},
        {"request without quantity", ReplenishmentKind(), Mode::Button, {{"SL", 0}}, {}, {"当前行的[数量(必须大于零)]还没有填写呢！"}, false},
        {"order", SalesOrderKind(), Mode::Button, {}, {}, {"saved"}, true},
    };
    // Gives each case its own document number. The cases that pass store their document, and the
    // same number could not be opened as new again.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // All four options are set for each case, as the rules object is shared and would keep the
        // previous case's values.
        rules->options.mayBelowCost = c.mayBelowCost;
        rules->options.askBelowCost = c.askBelowCost;
        rules->options.traceCodesRequired = c.traceCodes;
        rules->options.reviewMode = c.review;
        open(c.kind, QStringLiteral("C%1").arg(++n));
        // A line that passes each check: two pieces at 10 with cost 5, the expiry a year away and
        // the notice period 30 days. The columns of both the note's review and the return's
        // acceptance are filled.
        QVariantMap values{{"YPBM", "Y1"}, {"YPMC", "阿莫西林"}, {"CB", "A"}, {"CKBM", "W1"}, {"SCPH", "B1"}, {"SL", 2},
                           {"DJ", 10}, {"JE", 20}, {"CBJJ", 5}, {"ZP", "F"}, {"YXQX", 24}, {"JXQX", 30},
                           {"YXQZ", kDay.addYears(1)}, {"FHJL", "合格"}, {"ZLZK", "合格"}, {"BZQK", "合格"}, {"YSJL", "合格"}};
        // The case's own values go in last and replace the common ones of the same name.
        for (auto it = c.line.cbegin(); it != c.line.cend(); ++it)
            values.insert(it.key(), it.value());
        line(0, values);
        prompter.clear();
        // Answers are queued before the save, which puts its questions while it runs.
        for (int a : c.answers)
            prompter.answer(a);
        const DocResult r = doc->Save(c.mode, nullptr);
        QStringList expected = c.prompts;
        // Only a save by the button reports success; saving for print or for approval passes
        // without a message, and those cases expect an empty list.
        expected.replaceInStrings(QRegularExpression("^saved$"), "保存成功！");
        EXPECT_EQ(prompter.texts(), expected);
        EXPECT_EQ(r.ok, c.ok);
        // Each refusal of a line, a question answered No included, must point to that line. The
        // message about missing details concerns the whole document, so no row is expected for it.
        if (!c.ok && !c.prompts.isEmpty() && c.prompts.first() != "还没有填写药品明细呢！") {
            EXPECT_EQ(r.focusRow, 0);
        }
    }
}

// The header checks after customer, department and handler: the settlement method, the
// stored-value card for members only (note and return), the open amount of the return and the
// order; each refusal stands on its field.
TEST_P(SalesRulesTest, HeaderChecksByKind)
{
    // The order takes the stored-value card from anyone, while the note and the return want a
    // member. For the return an open amount of -0.01 is refused and 0 passes, so the limit lies
    // exactly at zero.
    const struct {
        const DocumentKindDecl& kind;
        QVariantMap header;
        bool member;
        QString prompt;  // empty: saved
        QString focus;
    } cases[] = {
        {DeliveryNoteKind(), {{"DWBM", ""}}, false, "请先填写[客户]！", "DWBM"},
        {DeliveryNoteKind(), {{"JSFSBM", ""}}, false, "请先填写[结算方式]！", "JSFSBM"},
        {DeliveryNoteKind(), {{"JSFSBM", "02"}}, false, "普通客户不能使用[储值卡]结算方式！", "JSFSBM"},
        {DeliveryNoteKind(), {{"JSFSBM", "02"}}, true, "", ""},
        {SalesReturnKind(), {{"JSFSBM", "02"}}, false, "普通客户不能使用[储值卡]结算方式！", "JSFSBM"},
        {SalesReturnKind(), {{"WJS", -0.01}}, false, "[本次现付]不能大于[应付]！", "XJS"},
        {SalesReturnKind(), {{"WJS", 0}}, false, "", ""},
        {SalesOrderKind(), {{"WJS", -5}}, false, "[预收]不能大于[总合计]！", "YJS"},
        {SalesOrderKind(), {{"JSFSBM", ""}}, false, "请先填写[结算方式]！", "JSFSBM"},
        {SalesOrderKind(), {{"JSFSBM", "02"}}, false, "", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE((c.kind.K + " " + c.prompt).toStdString());
        member = c.member;
        open(c.kind, QStringLiteral("H%1").arg(++n));
        // A line that is not kept in stock needs no warehouse or batch, so the line checks stay
        // quiet and the one message seen comes from the header.
        line(0, {{"YPBM", "Y1"}, {"CB", "N"}, {"SL", 1}, {"JE", 1}});
        // Written after the defaults from open, and after the line, so that the case's values are
        // the ones the save finds.
        for (auto it = c.header.cbegin(); it != c.header.cend(); ++it)
            doc->setHeaderValue(it.key(), it.value());
        prompter.clear();
        const DocResult r = doc->Save(DocSaveMode::Button, nullptr);
        EXPECT_EQ(prompter.texts(), QStringList({c.prompt.isEmpty() ? QStringLiteral("保存成功！") : c.prompt}));
        EXPECT_EQ(r.ok, c.prompt.isEmpty());
        // On success the field is empty, as the case's own entry is.
        EXPECT_EQ(r.focusField, c.focus);
    }
}

// The settlement check: points-to-cash and stored value for members only, the points each way,
// the note's vouchers; the points a note earns from its base (less what points and vouchers
// paid), its rule points, and the whole-store multiple or the double-points flag.
TEST_P(SalesRulesTest, SettlementLinesGiveThePointsAndTheRedemption)
{
    // One settlement row. The defaults leave it without a number and with null points, so the
    // check must derive them.
    struct Pay {
        int LX;
        double JSJE;
        const char* PH = "";
        QVariant DXJF = {};
    };
    const QString nonMemberCash = QStringLiteral("普通客户不能使用[积分兑现金]结算方式！");
    // The line is worth 200 and each 10 gives a point. With a voucher of 20 the base is 180, hence
    // 18 points and doubled 36; when vouchers earn too, it is 200, hence 40. A store multiple of 3
    // gives 20 x 3 = 60 in place of the doubling, not on top of it, and the return ignores it.
    // Paying 50 by points at 100 points per unit of cash takes 5000 points and leaves 150 to earn
    // 15. Points already entered, like the 300, are kept.
    const struct {
        const char* name;
        const DocumentKindDecl& kind;
        bool member, doubled;
        double multiple;
        bool vouchersEarn;
        double DX;
        QList<Pay> pays;
        QString prompt;  // empty: saved
        const char* BCJF;
        const char* DXJF;
        const char* CZJE;
        QStringList vouchers;
        const char* lineDXJF = "";
    } cases[] = {
        {"voucher, doubled", DeliveryNoteKind(), true, true, 1, false, 0, {{4, 20, "Q1"}, {0, 180}}, "", "36", "0", "0", {"Q1"}},
        {"vouchers earn", DeliveryNoteKind(), true, true, 1, true, 0, {{4, 20, "Q1"}, {0, 180}}, "", "40", "0", "0", {"Q1"}},
        {"store multiple", DeliveryNoteKind(), true, true, 3, false, 0, {{0, 200}}, "", "60", "0", "0", {}},
        {"return: no multiple", SalesReturnKind(), true, true, 3, false, 0, {{4, 20, "Q1"}, {0, 180}}, "", "36", "0", "0", {}},
        {"ordinary customer", DeliveryNoteKind(), false, true, 1, false, 0, {{0, 200}}, "", "0", "0", "0", {}},
        {"points to cash", DeliveryNoteKind(), true, false, 1, false, 100, {{8, 50}, {0, 150}}, "", "15", "5000", "0", {}, "5000"},
        {"points kept", DeliveryNoteKind(), true, false, 1, false, 100, {{8, 50, "", 300}, {0, 150}}, "", "15", "300", "0", {}, "300"},
        {"return's points to cash", SalesReturnKind(), true, false, 1, false, 100, {{8, 50}, {0, 150}}, "", "15", "5000", "0", {}, "-"},
        {"points to cash, ordinary", DeliveryNoteKind(), false, false, 1, false, 100, {{8, 50}}, nonMemberCash, "", "", "", {}},
        {"points to cash without a rate", DeliveryNoteKind(), true, false, 1, false, 0, {{8, 50}},
         "系统中没有设置积分兑现金的比例，不能使用[积分兑现金]结算方式！", "", "", "", {}},
        {"nothing by points", DeliveryNoteKind(), false, false, 1, false, 0, {{8, 0}, {0, 200}}, "", "0", "0", "0", {}},
        {"stored value", DeliveryNoteKind(), true, false, 1, false, 0, {{2, 30}, {0, 170}}, "", "20", "0", "30", {}},
        {"stored value, ordinary", SalesReturnKind(), false, false, 1, false, 0, {{2, 30}}, "普通客户不能使用[储值卡]结算方式！", "",
         "", "", {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        member = c.member;
        doublePoints = c.doubled;
        // Copied so that the function can hold it by value; the rules keep that function after
        // this round of the loop has ended.
        const double multiple = c.multiple;
        rules->storePointsMultiple = [multiple] { return multiple; };
        rules->options.vouchersEarnPoints = c.vouchersEarn;
        rules->options.pointsPerCash = c.DX;
        rules->options.amountPerPoint = 10;
        open(c.kind, QStringLiteral("J%1").arg(++n));
        // JF is T and no rule is given, so the whole amount becomes the base for the points.
        line(0, {{"YPBM", "Y1"}, {"CB", "N"}, {"SL", 1}, {"JE", 200}, {"JF", "T"}});
        for (int i = 0; i < c.pays.size(); ++i)
            settle(i, c.pays[i].LX, c.pays[i].JSJE, QString::fromLatin1(c.pays[i].PH), c.pays[i].DXJF);
        // The totals run first because the settlement check takes the base for the points from the
        // sums that this call leaves in the rules.
        doc->Totals(nullptr);
        prompter.clear();
        const DocResult r = doc->Save(DocSaveMode::Button, nullptr);
        EXPECT_EQ(prompter.texts(), QStringList({c.prompt.isEmpty() ? QStringLiteral("保存成功！") : c.prompt}));
        EXPECT_EQ(r.ok, c.prompt.isEmpty());
        // After a refusal only the message and the result count. The point columns are not
        // compared, and their expected texts are left empty.
        if (!r.ok)
            continue;
        EXPECT_EQ(header("BCJF"), c.BCJF);
        EXPECT_EQ(header("DXJF"), c.DXJF);
        EXPECT_EQ(header("CZJE"), c.CZJE);
        // Only the note collects voucher numbers. The return with a voucher above still subtracts
        // it from the base.
        if (c.kind.K == "XSD") {
            EXPECT_EQ(rules->vouchers, c.vouchers);
        }
        // An empty expectation means that the row's points are not looked at in this case; "-"
        // expects the column to be missing.
        if (QString(c.lineDXJF) != "") {
            EXPECT_EQ(shown(doc->side(0), 0, "DXJF"), c.lineDXJF);
        }
        EXPECT_EQ(db::scalar(conn(), "select count(*) from " + c.kind.K + "_ZB where ID=:id", {{"id", doc->currentId()}}).toInt(), 1);
    }
    // A line's own points rule adds to the note's points (and is doubled with them).
    member = true;
    doublePoints = true;
    // Takes away the multiple left by the last case, so that the double-points flag alone decides.
    rules->storePointsMultiple = nullptr;
    rules->options.pointsDecimals = 1;
    open(DeliveryNoteKind(), "J99");
    line(0, {{"YPBM", "Y1"}, {"CB", "N"}, {"SL", 1}, {"JE", 200}, {"JF", "T"}});
    line(1, {{"YPBM", "Y2"}, {"CB", "N"}, {"SL", 1}, {"JE", 95}, {"JF", "T"}, {"JFGZ", "1-10"}});
    doc->Totals(nullptr);
    ASSERT_TRUE(doc->Save(DocSaveMode::Print, nullptr).ok);
    EXPECT_EQ(header("BCJF"), "59");
}

// A note made from a prescription lists its lines in its content text, written afresh by every
// save; the first line names the summary.
TEST_P(SalesRulesTest, APrescriptionNoteListsItsLines)
{
    // The rules read this variable at each save, so clearing it later turns the same document into
    // one without a prescription.
    QString prescription = "CF1";
    rules->prescription = [&] { return prescription; };
    open(DeliveryNoteKind());
    line(0, {{"YPBM", "Y1"}, {"YPMC", "阿莫西林"}, {"CB", "N"}, {"SL", 2}, {"JLDW", "盒"}, {"SCPH", "B1"}, {"YXQZ", QDate(2026, 3, 1)}});
    line(1, {{"YPBM", "Y2"}, {"YPMC", "棉签"}, {"CB", "N"}, {"SL", 1.5}, {"JLDW", "包"}, {"SCPH", ""}});
    ASSERT_TRUE(doc->Save(DocSaveMode::Print, nullptr).ok);
    // The second save shows that the text is built anew; adding to the stored text would list each
    // medicine twice.
    ASSERT_TRUE(doc->Save(DocSaveMode::Print, nullptr).ok);
    // Each entry is name, quantity with unit, batch and expiry, divided by blanks. The second line
    // has neither batch nor expiry, yet its two blanks stay.
    EXPECT_EQ(doc->headerValue("NR").toString(), "阿莫西林 2盒 B1 2026-03-01;棉签 1.5包  ");
    prescription.clear();
    // Without a prescription number the save empties the text and does not leave the former list
    // standing.
    ASSERT_TRUE(doc->Save(DocSaveMode::Print, nullptr).ok);
    EXPECT_EQ(doc->headerValue("NR").toString(), "");
}

}  // namespace

// The note's limit of the edited line: a member's medicine by its XGSL over the note alone; the
// ephedrine class for every buyer at 2 a day (a member's at its own XGSL) over the note's lines of
// the class and the identity number's approved sales of today. Past it: the message once, the dose
// count cleared, even when the note's other lines of the class still pass the limit without it.
TEST_P(SalesRulesTest, TheDailyLimitOfAMemberAndTheEphedrineCapOfEveryBuyer)
{
    const QString A = "110105199001021238", B = "110108198507090032";
    // This test works with the real current day and not with the fixed one, since the limit looks
    // up what was sold today.
    const QDateTime now = QDateTime::currentDateTime();
    // Only H1 counts for the first buyer: H2 is from yesterday, H3 is not approved and H5 is not
    // of the class. That makes 1 for the first buyer. H4 makes 2 for the second, with a different
    // medicine of the same class.
    const struct {
        const char* id;
        QDateTime rq;
        QString sfzh;
        const char *sh, *ypbm, *tsfl;
        double sl;
    } sold[] = {
        {"H1", now, A, "T", "Y1", "含麻黄碱类复方制剂", 1},  {"H2", now.addDays(-1), A, "T", "Y1", "含麻黄碱类复方制剂", 5},
        {"H3", now, A, "F", "Y1", "含麻黄碱类复方制剂", 5},  {"H4", now, B, "T", "Y9", "含麻黄碱类复方制剂", 2},
        {"H5", now, A, "T", "Y2", "", 5},
    };
    // Runs on through all the notes, so no two of the stored lines share an XH.
    int xh = 900000;
    for (const auto& h : sold) {
        db::exec(conn(), "insert into XSD_ZB (ID, RQ, SFZH, SH) values (:id, :rq, :sfzh, :sh)",
                 {{"id", h.id}, {"rq", h.rq}, {"sfzh", h.sfzh}, {"sh", h.sh}});
        db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, SL, TSFL) values (:id, 1, :xh, :yp, :sl, :tsfl)",
                 {{"id", h.id}, {"xh", ++xh}, {"yp", h.ypbm}, {"sl", h.sl}, {"tsfl", QString::fromUtf8(h.tsfl)}});
    }
    struct Line {
        const char *ypbm, *ypmc, *tsfl;
        double xgsl, sl;
    };
    // Patterns for the cases, with quantity 0 until one is given. The first two differ in medicine
    // but share the class; the third has no class and a limit of 5 of its own.
    const Line ephedrine{"Y1", "新康泰克", "含麻黄碱类复方制剂", 0, 0};
    const Line other{"Y9", "白加黑", "含麻黄碱类复方制剂", 0, 0};
    const Line limited{"Y2", "阿司匹林", "", 5, 0};
    // Takes the pattern by value, so each case changes its own copy.
    const auto with = [](Line l, double sl) {
        l.sl = sl;
        return l;
    };
    const QString head = "[新康泰克]属于含麻黄碱类复方制剂,每日\r限购2盒，";
    // For the class, bought today plus the note's lines may reach 2: 1 + 3 = 4 is refused, and 2 -
    // 1 = 1 is still allowed. With nothing left, as for the second buyer, the message says so and
    // gives no number. XGSL looks at the note alone: 3 + 3 = 6 passes 5, while 5 is accepted
    // although the buyer already bought 5 today. In the last case 1 + 3 on the other line is over
    // 2 already, and the edited line must be cleared all the same.
    const struct {
        const char* name;
        bool member;
        QString sfzh;
        QList<Line> lines;  // the last one is edited
        QString message;    // empty: passes
    } cases[] = {
        {"1 bought today and 3 now", true, A, {with(ephedrine, 3)},
         head + "实际购买4盒。\r其中：本日购买1盒，本次购买3盒。\r本次最多允许购买1盒。"},
        {"1 bought today and 1 now", true, A, {with(ephedrine, 1)}, {}},
        {"2 bought today", true, B, {with(ephedrine, 1)},
         head + "实际购买3盒。\r其中：本日购买2盒，本次购买1盒。\r本日已不能再购买该药品。"},
        {"a walk-in is capped too", false, "", {with(ephedrine, 3)},
         head + "实际购买3盒。\r其中：本日购买0盒，本次购买3盒。\r本次最多允许购买2盒。"},
        {"the class counts together", true, "", {with(other, 1.5), with(ephedrine, 1)},
         head + "实际购买2.5盒。\r其中：本日购买0盒，本次购买2.5盒。\r本次最多允许购买2盒。"},
        {"its own limit", true, A, {[&] { Line l = with(ephedrine, 3); l.xgsl = 4; return l; }()}, {}},
        {"XGSL 5 over the note's lines", true, A, {with(limited, 3), with(limited, 3)},
         "[阿司匹林]限购5盒，实际购买6盒。\r其中：本日购买0盒，本次购买6盒。\r本次最多允许购买5盒。"},
        {"XGSL 5 looks at no other day", true, A, {with(limited, 5)}, {}},
        {"XGSL is a member's", false, A, {with(limited, 6)}, {}},
        {"a member's ephedrine line at its XGSL 5", true, A, {[&] { Line l = with(ephedrine, 3); l.xgsl = 5; return l; }()}, {}},
        {"a walk-in's ephedrine line at 2 whatever its XGSL", false, A,
         {[&] { Line l = with(ephedrine, 3); l.xgsl = 5; return l; }()},
         head + "实际购买4盒。\r其中：本日购买1盒，本次购买3盒。\r本次最多允许购买1盒。"},
        {"past the limit without the edited line", true, A, {with(other, 3), with(ephedrine, 3)},
         head + "实际购买7盒。\r其中：本日购买1盒，本次购买6盒。\r本次最多允许购买1盒。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // As the note's window runs it: inside the totals, which its refusal runs again.
        rules->lineRules.dailyLimit = [&c](GoodsDocument& d, int row, QWidget* owner) {
            // The member flag comes from the case and not from the fixture's field, which the
            // limit does not use here.
            return CheckLimitQty(d, row, c.member, owner);
        };
        // Nothing is saved in this test, so the same number can be opened as new for each case.
        open(DeliveryNoteKind(), "N1");
        doc->setHeaderValue("SFZH", c.sfzh);
        // Dose count and quantity start out equal, so that a change in either shows after a
        // refusal.
        for (int i = 0; i < c.lines.size(); ++i)
            line(i, {{"YPBM", c.lines[i].ypbm}, {"YPMC", QString::fromUtf8(c.lines[i].ypmc)}, {"JLDW", "盒"},
                     {"TSFL", QString::fromUtf8(c.lines[i].tsfl)}, {"XGSL", c.lines[i].xgsl}, {"SL", c.lines[i].sl},
                     {"XS", c.lines[i].sl}, {"DJ", 10}});
        const int edited = int(c.lines.size()) - 1;
        prompter.clear();
        // The check is called directly. A refusal clears the dose count, which can bring the same
        // check up again through the totals, and the list below still expects the message just
        // once.
        EXPECT_EQ(CheckLimitQty(*doc, edited, c.member, nullptr), c.message.isEmpty());
        EXPECT_EQ(prompter.texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message});
        if (!c.message.isEmpty()) {
            EXPECT_EQ(prompter.last().caption, "提示：");
            EXPECT_EQ(prompter.last().flags, unsigned(mb::IconWarning));
        }
        // A refused line ends with a null dose count, shown as an empty text, while an accepted
        // one keeps the quantity it was given.
        EXPECT_EQ(lineValue(edited, "XS"), c.message.isEmpty() ? QString::number(c.lines.back().sl) : QString());
        if (!c.message.isEmpty()) {
            EXPECT_EQ(lineValue(edited, "SL"), "0") << "the quantity follows the emptied dose count";
        }
    }
}

// GoogleTest runs a TEST_P body only for parameters that are instantiated, so the tests above
// depend on this line.
INSTANTIATE_BOTH_KINDS(SalesRulesTest);
