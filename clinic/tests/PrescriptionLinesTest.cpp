#include "PrescriptionLines.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "GoodsDocument.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"

#include <memory>

namespace {

using clinic::PrescriptionLines;

const QString kNone = QStringLiteral("无符合条件的药品！");

// The prescription as the lines need it: header CFD_ZB, lines CFD_MX.
DocKind prescriptionKind()
{
    DocKind k;
    k.K = QStringLiteral("CFD");
    k.caption = QStringLiteral("处方单");
    k.headerTable = "CFD_ZB";
    k.linesTable = "CFD_MX";
    k.positiveQuantity = false;
    return k;
}

// Medicines of department D1's stock:
//   Y1 阿莫西林 (initials AMXL, barcode 6901, gtin 1234567, usage "口服,tid,2,片"), 5 in D1, 2.5 in D2;
//   Y2 阿莫西林颗粒 (AMXLKL), no stock;  Y3 维生素C, not kept in stock (CB_FLAG "N");
//   Y4 阿莫西林胶囊 (AMXLJN), disabled, 9 in D1;  Y5 板蓝根, 3 and -3 in D1 (0 in all);
//   Y6 感冒灵, only -1 in D1;  Y7 布洛芬, stock only in D2.
class PrescriptionLinesTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->Settings.QtyDecimals = 2;
        sql("insert into BM_YP (BM, MC, JP, TM, gtin, GG, JXMC, CDMC, SCCJ, JLDW, LB, QY_FLAG, CB_FLAG, YFYL, LSJ) values "
            "('Y1', '阿莫西林', 'AMXL', '6901', '1234567', '0.25g*24', '胶囊剂', '广东', '联邦制药', '盒', '01', 'T', 'M', "
            "'口服,tid,2,片', 10), "
            "('Y2', '阿莫西林颗粒', 'AMXLKL', '6902', '', '0.125g', '颗粒剂', '', '', '袋', '01', 'T', 'M', '', 8), "
            "('Y3', '维生素C', 'WSSC', '6903', '7654321', '0.1g', '片剂', '', '', '瓶', '02', 'T', 'N', '', 3), "
            "('Y4', '阿莫西林胶囊', 'AMXLJN', '6904', '', '', '', '', '', '盒', '01', 'F', 'M', '', 9), "
            "('Y5', '板蓝根', 'BLG', '6905', '', '', '', '', '', '袋', '03', 'T', 'M', '', 5), "
            "('Y6', '感冒灵', 'GML', '6906', '', '', '', '', '', '袋', '03', 'T', 'M', '', 5), "
            "('Y7', '布洛芬', 'BLF', '6907', '', '', '', '', '', '盒', '03', 'T', 'M', '', 5)");
        stock("D1", "Y1", 5);
        stock("D2", "Y1", 2.5);
        stock("D1", "Y4", 9);
        stock("D1", "Y5", 3, "P1");
        stock("D1", "Y5", -3, "P2");
        stock("D1", "Y6", -1);
        stock("D2", "Y7", 4);
        sql("insert into YP_YPDM (YPTM, YPBM, MAIN) values ('BC-Y1', 'Y1', 'F')");
        pairs = std::make_unique<RowSet>(dm->MainConnection);
    }
    void TearDown() override
    {
        lines.reset();
        doc.reset();
        pairs.reset();
        DataModuleTest::TearDown();
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {})
    {
        db::exec(conn(), statement, params);
    }
    void stock(const char* dept, const char* code, double kysl, const char* batch = "B1")
    {
        sql("insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL) values (:bm, 'W1', :yp, :ph, :ph, :sl, :sl)",
            {{"bm", dept}, {"yp", code}, {"ph", batch}, {"sl", kysl}});
    }

    // A new prescription (one empty line) and its lines logic on department D1.
    PrescriptionLines& open(const QString& id = QStringLiteral("CF1"))
    {
        lines.reset();
        DocumentContext ctx = MakeDocumentContext(*dm, nullptr);
        ctx.billRightMissing = [](const QString&, const QString&) { return false; };
        ctx.otherRightMissing = [](const QString&) { return false; };
        doc = std::make_unique<GoodsDocument>(ctx, prescriptionKind());
        EXPECT_EQ(doc->Load(id), GoodsDocument::LoadResult::Created);
        lines = std::make_unique<PrescriptionLines>(clinic::LineContext{*dm, *doc, nullptr, pairs.get(), QStringLiteral("D1")});
        return *lines;
    }
    QString value(int row, const char* column) const
    {
        const QVariant v = doc->lines().value(row, QLatin1String(column));
        return v.isNull() ? QString() : v.toString();
    }
    double zl(int row) const { return doc->lines().value(row, "ZL").toDouble(); }
    QStringList codes() const
    {
        QStringList c;
        for (int r = 0; r < doc->lines().count(); ++r)
            c << value(r, "YPBM");
        return c;
    }

    std::unique_ptr<GoodsDocument> doc;
    std::unique_ptr<PrescriptionLines> lines;
    std::unique_ptr<RowSet> pairs;
};

}  // namespace

// Which medicines each lookup kind finds, with and without negative stock allowed; several go
// to the match list (its choice or its cancel), none to the notice.
TEST_P(PrescriptionLinesTest, LookupFindsEnabledMedicinesOfTheStock)
{
    testkit::PickerScript matches("TFormShowYP");
    const struct {
        const char* code;
        int kind;
        bool negativeAllowed;
        const char* filled;  // empty: nothing filled
        int listed = 0;      // rows the match list offered (0: no list)
        bool cancel = false;
    } cases[] = {
        {"Y1", 1, false, "Y1"},
        {"y1", 1, false, ""},            // the code as it is
        {"Y2", 1, false, ""},            // no stock
        {"Y2", 1, true, "Y2"},
        {"Y3", 1, false, "Y3"},          // not kept in stock
        {"Y4", 1, true, ""},             // disabled
        {"Y5", 1, false, "Y5"},          // only the rows above 0 count: 3
        {"Y5", 1, true, "Y5"},
        {"Y6", 1, false, ""},            // only below 0
        {"Y6", 1, true, "Y6"},
        {"Y7", 1, false, ""},            // another department's stock
        {"6901", 2, false, "Y1"},        // the barcode
        {"6901", 1, false, ""},
        {"6901", 3, false, ""},          // kind 3 takes a medicine code
        {"Y3", 3, false, "Y3"},
        {"mxl", 2, false, "Y1"},         // initials containing it; Y2 has no stock
        {"mxl", 2, true, "Y2", 2},       // both: the list's second
        {"AMXL", 4, true, "", 2, true},    // cancelled: nothing, no notice
        {"%", 2, true, ""},              // a typed wildcard is only itself
        {"12345670000000000000", 5, false, "Y1"},  // the trace code's first seven characters
        {"76543210000000000000", 5, false, "Y3"},
        {"99999990000000000000", 5, true, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.code) + " kind " + std::to_string(c.kind) + (c.negativeAllowed ? " ALLOW_FKC" : ""));
        dm->Settings.ALLOW_FKC = c.negativeAllowed;
        matches.runs = 0;
        matches.ok = !c.cancel;
        matches.result = {{"Row", 1}};
        int listed = 0;
        matches.act = [&listed](Pickers::Request& r) { listed = r.rows->count(); };
        PrescriptionLines& l = open(QStringLiteral("L%1").arg(++n));
        prompter.clear();
        int row = 0;
        const bool filled = l.FillLineFromDrug(QString::fromLatin1(c.code), c.kind, row);
        EXPECT_EQ(filled, *c.filled != 0);
        EXPECT_EQ(codes(), QStringList({QString::fromLatin1(c.filled)}));
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(matches.runs, c.listed ? 1 : 0);
        if (*c.filled || c.cancel) {
            EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
        } else {
            ASSERT_EQ(prompter.count(), 1);
            EXPECT_EQ(prompter.last().text, kNone);
            EXPECT_EQ(prompter.last().caption, "提示：");
            EXPECT_EQ(prompter.last().flags, unsigned(mb::Ok)) << "the pharmacy's notice has no icon";
        }
    }
}

// A filled line takes the medicine's columns, ZL 1 and as much of its default usage as it gives
// (a blank separates too, quotes group); the usage's frequency and dose run the total rule.
TEST_P(PrescriptionLinesTest, FillingTakesTheMedicineAndItsUsage)
{
    PrescriptionLines& l = open();
    int row = 0;
    ASSERT_TRUE(l.FillLineFromDrug("Y1", clinic::PickedCode, row));
    EXPECT_EQ(row, 0);
    EXPECT_EQ((QStringList{value(0, "YPBM"), value(0, "YPMC"), value(0, "YPGG"), value(0, "JXMC"), value(0, "CDMC"),
                           value(0, "SCCJ"), value(0, "JLDW")}),
              (QStringList{"Y1", "阿莫西林", "0.25g*24", "胶囊剂", "广东", "联邦制药", "盒"}));
    EXPECT_EQ(zl(0), 1);

    const struct {
        const char* yfyl;
        const char* expected;  // YF|PL|YL|DW, over a line that held 外用|qod|9|袋
    } cases[] = {
        {"口服,tid,2,片", "口服|tid|2|片"},
        {"口服,tid,2", "口服|tid|2|袋"},
        {"口服 bid", "口服|bid|9|袋"},
        {"\"饭后 口服\", qd", "饭后 口服|qd|9|袋"},
        {",,3", "||3|袋"},
        {"", "外用|qod|9|袋"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.yfyl);
        sql("update BM_YP set YFYL=:y where BM='Y1'", {{"y", QString::fromUtf8(c.yfyl)}});
        PrescriptionLines& p = open();
        doc->lines().setValue(0, "YF", "外用");
        doc->lines().setValue(0, "PL", "qod");
        doc->lines().setValue(0, "YL", "9");
        doc->lines().setValue(0, "DW", "袋");
        int r = 0;
        ASSERT_TRUE(p.FillLineFromDrug("Y1", clinic::TypedCode, r));
        EXPECT_EQ(QStringList({value(0, "YF"), value(0, "PL"), value(0, "YL"), value(0, "DW")}).join('|'),
                  QString::fromUtf8(c.expected));
    }

    // Days and measure on the line: the usage's "tid" and 2 give 2 × 3 × 7 / 24 → 2, not 1.
    sql("update BM_YP set YFYL='口服,tid,2' where BM='Y1'");
    for (const bool calc : {true, false}) {
        SCOPED_TRACE(calc ? "recalculating" : "guard off");
        PrescriptionLines& p = open();
        doc->lines().setValue(0, "TS", "7");
        doc->lines().setValue(0, "JL", "24");
        doc->calcEnabled = calc;
        int r = 0;
        ASSERT_TRUE(p.FillLineFromDrug("Y1", clinic::PickedCode, r));
        EXPECT_EQ(zl(0), calc ? 2 : 1);
    }
}

// The barcode box: a barcode again raises the line's total, another medicine goes on a new line
// (the current one being filled), "+n" sets the current line's total, an empty box says so.
TEST_P(PrescriptionLinesTest, BarcodeBoxCountsRepeatedScans)
{
    PrescriptionLines& l = open();
    int row = 0;
    EXPECT_TRUE(l.BarcodeEntered("BC-Y1", row));  // a barcode of YP_YPDM
    EXPECT_TRUE(l.BarcodeEntered("BC-Y1", row));
    EXPECT_EQ(codes(), QStringList({"Y1"}));
    EXPECT_EQ(zl(0), 2);
    EXPECT_TRUE(l.BarcodeEntered("6901", row));  // the medicine's own barcode: the same line
    EXPECT_EQ(zl(0), 3);
    EXPECT_TRUE(l.BarcodeEntered("WSSC", row));  // initials: a new line
    EXPECT_EQ(codes(), QStringList({"Y1", "Y3"}));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(zl(1), 1);

    EXPECT_TRUE(l.BarcodeEntered("+3", row));
    EXPECT_EQ(zl(1), 3);
    EXPECT_EQ(zl(0), 3);
    int none = -1;
    EXPECT_TRUE(l.BarcodeEntered("+5", none));
    EXPECT_EQ(zl(0), 3);
    EXPECT_EQ(zl(1), 3);

    EXPECT_FALSE(l.BarcodeEntered("  ", row));
    EXPECT_EQ(codes(), QStringList({"Y1", "Y3"}));
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();

    // A scan finds the medicine's line whatever its case, and fills an empty current line.
    PrescriptionLines& p = open(QStringLiteral("CF2"));
    doc->lines().setValue(0, "YPBM", "y1");
    doc->lines().setValue(0, "ZL", 4);
    int r = doc->AppendLine();
    EXPECT_TRUE(p.BarcodeEntered("BC-Y1", r));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(codes(), QStringList({"y1", ""}));
    EXPECT_EQ(zl(0), 5);
    r = 1;
    EXPECT_TRUE(p.BarcodeEntered("6903", r));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(codes(), QStringList({"y1", "Y3"}));
}

// Trace codes of one medicine gather on its line; a code that would not fit the column is
// refused and changes nothing.
TEST_P(PrescriptionLinesTest, TraceCodesGatherOnTheLine)
{
    PrescriptionLines& l = open();
    const QString a = "12345670000000000001", b = "12345670000000000002";
    int row = 0;
    EXPECT_TRUE(l.BarcodeEntered(a, row));
    EXPECT_TRUE(l.BarcodeEntered(b, row));
    EXPECT_EQ(codes(), QStringList({"Y1"}));
    EXPECT_EQ(zl(0), 2);
    EXPECT_EQ(value(0, "trace_codes"), a + "," + b);

    const struct {
        int before;  // characters already on the line
        bool taken;
    } cases[] = {{234, true}, {235, false}};  // 234 + "," + 20 = 255
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        PrescriptionLines& p = open(QStringLiteral("T%1").arg(c.before));
        doc->lines().setValue(0, "YPBM", "Y1");
        doc->lines().setValue(0, "ZL", 1);
        const QString old(c.before, u'7');
        doc->lines().setValue(0, "trace_codes", old);
        prompter.clear();
        int r = 0;
        EXPECT_EQ(p.BarcodeEntered(a, r), true);
        EXPECT_EQ(zl(0), c.taken ? 2 : 1);
        EXPECT_EQ(value(0, "trace_codes"), c.taken ? old + "," + a : old);
        if (c.taken) {
            EXPECT_EQ(prompter.count(), 0);
        } else {
            ASSERT_EQ(prompter.count(), 1);
            EXPECT_EQ(prompter.last().text, "[追溯码]的长度超出允许范围[最多255个字符]，该追溯码未添加！");
        }
    }
    // Too long on its own: no line is filled either.
    PrescriptionLines& p = open(QStringLiteral("T9"));
    prompter.clear();
    int r = 0;
    EXPECT_FALSE(p.FillLineFromDrug("1234567" + QString(249, u'0'), clinic::TraceCode, r));
    EXPECT_EQ(codes(), QStringList({""}));
    EXPECT_EQ(prompter.count(), 1);
}

// The total: dose × times a day × days ÷ measure, up to the next whole unit; an unknown
// frequency, a missing value, a measure of 0 or a text that is no number leave a typed total.
TEST_P(PrescriptionLinesTest, TotalQuantityRule)
{
    const struct {
        QVariant yl;
        const char* pl;
        QVariant ts, jl;
        double zl;  // over a typed 9
    } cases[] = {
        {"2", "tid", "7", "24", 2},  // 42 / 24 = 1.75
        {"2", "tid", "7", "21", 2},  // exactly 2
        {"1", "qd", "3", "1", 3},
        {"0.5", "bid", "10", "3", 4},
        {"1", "qid", "1", "4", 1},
        {2.0, "tid", 7, 24.0, 2},    // numeric columns
        {"2", "tid", "7", "0", 9},
        {"2", "TID", "7", "24", 9},
        {"2", "每日三次", "7", "24", 9},
        {"2", "tid", "7", "abc", 9},
        {"2", "tid", "", "24", 9},
        {QVariant(), "tid", "7", "24", 9},
        {"2", "", "7", "24", 9},
    };
    PrescriptionLines& l = open();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pl) + " " + c.yl.toString().toStdString() + " " + c.ts.toString().toStdString() +
                     " " + c.jl.toString().toStdString());
        RowSet& rows = doc->lines();
        rows.setValue(0, "ZL", 9);
        rows.setValue(0, "YL", c.yl);
        rows.setValue(0, "PL", QString::fromUtf8(c.pl));
        rows.setValue(0, "TS", c.ts);
        rows.setValue(0, "JL", c.jl);
        l.CalculateZL(0);
        EXPECT_EQ(zl(0), c.zl);
    }
    EXPECT_EQ(PrescriptionLines::TotalQuantity(2.0, "tid", 7, 24.0), std::optional<double>(2));
    EXPECT_EQ(PrescriptionLines::TotalQuantity(2.0, "tid", 7, 0.0), std::nullopt);
    // The guard off (a bulk copy): nothing.
    doc->lines().setValue(0, "JL", "24");
    doc->calcEnabled = false;
    l.CalculateZL(0);
    EXPECT_EQ(zl(0), 9);
}

// The pair (Y1, Y3) of GG_PWJJ, read both ways: entering Y3 beside Y1 and Y2 warns once, naming
// Y1; entering Y1 beside Y3 names Y3; without pairs nothing is said.
TEST_P(PrescriptionLinesTest, IncompatibleMedicinesWarnOnce)
{
    sql("insert into GG_PWJJ (YPBM, JPBM, JJJB) values ('Y1', 'Y3', '禁用'), ('Y2', 'Y3', '慎用')");
    LoadIncompatiblePairs(dm->MainConnection, *pairs);
    dm->Settings.ALLOW_FKC = true;
    PrescriptionLines& l = open();
    int row = 0;
    ASSERT_TRUE(l.FillLineFromDrug("Y1", clinic::PickedCode, row));
    row = doc->AppendLine();
    ASSERT_TRUE(l.FillLineFromDrug("Y2", clinic::PickedCode, row));
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    row = doc->AppendLine();
    ASSERT_TRUE(l.FillLineFromDrug("Y3", clinic::PickedCode, row));
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, "该药品与以下药品有配伍禁忌，请注意！\rY1 | 阿莫西林 | 禁用");
    EXPECT_EQ(prompter.last().caption, "提示：");
    EXPECT_EQ(prompter.last().flags & 0xF0, mb::IconWarning);
    EXPECT_EQ(codes(), QStringList({"Y1", "Y2", "Y3"}));

    prompter.clear();
    PrescriptionLines& other = open(QStringLiteral("CF2"));
    doc->lines().setValue(0, "YPBM", "y3");
    doc->lines().setValue(0, "YPMC", "维生素C");
    row = doc->AppendLine();
    ASSERT_TRUE(other.FillLineFromDrug("Y1", clinic::PickedCode, row));
    EXPECT_EQ(prompter.texts(), QStringList({"该药品与以下药品有配伍禁忌，请注意！\ry3 | 维生素C | 禁用"}));

    // No table: no pairs, no warning.
    db::exec(dm->MainConnection, "drop table GG_PWJJ");
    LoadIncompatiblePairs(dm->MainConnection, *pairs);
    EXPECT_EQ(pairs->count(), 0);
    prompter.clear();
    PrescriptionLines& none = open(QStringLiteral("CF3"));
    doc->lines().setValue(0, "YPBM", "Y1");
    row = doc->AppendLine();
    ASSERT_TRUE(none.FillLineFromDrug("Y3", clinic::PickedCode, row));
    EXPECT_EQ(prompter.count(), 0);
}

// The stock box: the medicine's available stock in the stock department, or in all without one.
TEST_P(PrescriptionLinesTest, AvailableStockText)
{
    PrescriptionLines& l = open();
    EXPECT_EQ(l.AvailableStockText("Y1"), "5.00");
    EXPECT_EQ(l.AvailableStockText("Y5"), "");  // 3 and -3
    EXPECT_EQ(l.AvailableStockText("Y2"), "");
    EXPECT_EQ(l.AvailableStockText(""), "");
    l.context().stockDept.clear();
    EXPECT_EQ(l.AvailableStockText("Y1"), "7.50");
    EXPECT_EQ(l.AvailableStockText("Y7"), "4.00");
}

// The "…" wants the department first; then each picked code fills a line of its own.
TEST_P(PrescriptionLinesTest, StockPickerFillsALineEachCode)
{
    testkit::PickerScript stock("TFormChoiceYP_KC");
    stock.act = [](Pickers::Request& r) { *r.codes = {"Y1", "Y3"}; };
    PrescriptionLines& l = open();
    int row = 0;
    EXPECT_FALSE(l.PickFromStock(row));
    EXPECT_EQ(prompter.texts(), QStringList({"请先填写[部门]！"}));
    EXPECT_EQ(stock.runs, 0);

    doc->setHeaderValue("BMBM", "D9");  // a section whose stock is D1's
    prompter.clear();
    EXPECT_TRUE(l.PickFromStock(row));
    EXPECT_EQ(codes(), QStringList({"Y1", "Y3"}));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(stock.args.value("Dept").toString(), "D1");
    EXPECT_EQ(stock.args.value("PriceColumn").toString(), "LSJ");
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
}

INSTANTIATE_BOTH_KINDS(PrescriptionLinesTest);
