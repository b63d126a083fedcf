#include "InventoryWindows.h"
#include "KC_OCDForm.h"
#include "KC_ORDForm.h"
#include "OtherDocuments.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "Modal.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace inventory;

namespace {

// A store D1 with one warehouse K1 and its keeper E0, a second employee E2; the partner W1 (contact
// department D1, person E2) and the supplier S1; Y1 by batch ("A", purchase price 8) in two
// batches, A (expiring 2025-01-31, 4 available at cost 7) and B (2025-06-30, 10 at cost 9); Y2
// moving average ("M", 10 at cost 5).
class OtherDocumentsWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "D1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 3, 1);
        dm->Settings.PriceDecimals = 2;
        dm->Settings.QtyDecimals = 2;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_CK (BM, MC, BMBM, QY_FLAG) values ('K1', '常温库', 'D1', 'T')");
        db::exec(conn(), "insert into BM_YG (BM, MC, BMBM, QY_FLAG) values ('E0', '张三', 'D1', 'T'), ('E2', '李四', 'D1', 'T')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX, LLBM, LLR, QY_FLAG) values "
                         "('W1', '甲医院', 'JYY', 2, 'D1', 'E2', 'T'), ('S1', '乙医药', 'YYY', 1, '', '', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, JP, QY_FLAG, YXQX, CB_FLAG, JJ) values "
                         "('Y1', '阿莫西林', 'AMXL', 'T', 0, 'A', 8), ('Y2', '阿司匹林', 'ASPL', 'T', 0, 'M', 5)");
        stock("Y1", "A", 4, 7, QDate(2025, 1, 31));
        stock("Y1", "B", 10, 9, QDate(2025, 6, 30));
        stock("Y2", "", 10, 5, QDate());
    }
    void stock(const char* drug, const char* batch, double kysl, double cbjj, const QDate& expires)
    {
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, YXQZ) "
                         "values ('D1', 'K1', '常温库', :yp, :ph, :rk, :sl, :sl, :je, :cb, :yx)",
                 {{"yp", drug}, {"ph", batch}, {"rk", QString("R") + batch}, {"sl", kysl}, {"je", kysl * cbjj},
                  {"cb", cbjj}, {"yx", expires.isValid() ? QVariant(QDateTime(expires, QTime(0, 0))) : QVariant()}});
    }
    void type(TInventoryDocumentForm& w, int row, const char* field, const QString& text)
    {
        auto* model = w.grid().view()->model();
        const int c = w.document().lines().columnIndex(field);
        model->setData(model->index(row, c), text, Qt::EditRole);
    }
    void open(TInventoryDocumentForm& w, const QString& id)
    {
        w.Edit_ID->setText(id);
        w.Edit_IDExit();
    }
    void scan(TInventoryDocumentForm& w, const QString& text)
    {
        w.Edit_Codebar->setText(text);
        w.Edit_CodebarKeyPress();
    }
    // Each line as "medicine batch/receipt quantity×price=amount".
    QStringList lines(TInventoryDocumentForm& w)
    {
        const RowSet& l = w.document().lines();
        QStringList out;
        const auto n = [](const QVariant& v) { return QString::number(v.toDouble()); };
        for (int r = 0; r < l.count(); ++r)
            out << QString("%1 %2/%3 %4x%5=%6")
                       .arg(l.value(r, "YPBM").toString(), l.value(r, "SCPH").toString(), l.value(r, "RKPH").toString(),
                            n(l.value(r, "SL")), n(l.value(r, "DJ")), n(l.value(r, "JE")));
        return out;
    }
};

}  // namespace

// A new outbound line takes the batch of the earliest expiry at its cost; a typed quantity of a
// batch line spreads over the batches by expiry (its own batch alone when that covers it); what no
// batch covers goes on a last line at the purchase price without batch; 0 and less are ignored;
// the bar-code box's "+n" is never split.
TEST_P(OtherDocumentsWindowTest, TheOutboundSplitsATypedQuantityOverTheBatches)
{
    struct Case {
        const char* name;
        const char* batch;  // typed before the quantity (empty: the proposed one)
        const char* typed;  // typed into SL, or scanned when it starts with "+"
        QStringList lines;
    };
    const Case cases[] = {
        {"a new line", "", "", {"Y1 A/RA 1x7=7"}},
        {"6 on B stays on B", "B", "6", {"Y1 B/RB 6x9=54"}},
        {"12 on B takes A first", "B", "12", {"Y1 A/RA 4x7=28", "Y1 B/RB 8x9=72"}},
        {"20 leaves 6 without batch at JJ", "", "20", {"Y1 A/RA 4x7=28", "Y1 B/RB 10x9=90", "Y1 / 6x8=48"}},
        {"0 is ignored", "", "0", {"Y1 A/RA 1x7=7"}},
        {"-1 is ignored", "", "-1", {"Y1 A/RA 1x7=7"}},
        {"+3 is not split", "", "+3", {"Y1 A/RA 3x7=21"}},
        {"+6 not even beyond the batch", "", "+6", {"Y1 A/RA 6x7=42"}},
        {"a scanned batch link keeps its code", "https://trace.example/q?ph=B", "", {"Y1 B/RB 1x9=9"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormKC_OCD w(nullptr, *dm, false);
        open(w, QString("C%1").arg(++n));
        EXPECT_EQ(w.document().headerValue("CKBM").toString(), "K1") << "the department's one warehouse";
        type(w, 0, "YPBM", "Y1");
        if (*c.batch)
            type(w, 0, "SCPH", c.batch);
        if (QString(c.typed).startsWith('+'))
            scan(w, c.typed);
        else if (*c.typed)
            type(w, 0, "SL", c.typed);
        EXPECT_EQ(lines(w), c.lines);
        double total = 0;
        for (int r = 0; r < w.document().lines().count(); ++r)
            total += w.document().lines().value(r, "JE").toDouble();
        EXPECT_DOUBLE_EQ(w.document().headerValue("ZJE").toDouble(), total);
    }
    // A line of another cost method keeps the typed quantity, as typed.
    TFormKC_OCD w(nullptr, *dm, false);
    open(w, "CM");
    type(w, 0, "YPBM", "Y2");
    type(w, 0, "SL", "30");
    EXPECT_EQ(lines(w), QStringList{"Y2 /R 30x5=150"});
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
}

// The outbound finds only what the warehouse holds; under PH_Auto two batches open the chooser.
TEST_P(OtherDocumentsWindowTest, TheOutboundLooksUpTheStockOnly)
{
    db::exec(conn(), "insert into BM_YP (BM, MC, JP, QY_FLAG, YXQX, CB_FLAG, JJ) values ('Y9', '无货药', 'WHY', 'T', 0, 'M', 3)");
    TFormKC_OCD w(nullptr, *dm, false);
    open(w, "C1");
    prompter.clear();
    type(w, 0, "YPBM", "Y9");
    EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的药品！"});
    EXPECT_TRUE(w.document().lines().value(0, "YPBM").toString().isEmpty());

    TFormKC_ORD in(nullptr, *dm, false);
    open(in, "R1");
    type(in, 0, "YPBM", "Y9");
    EXPECT_EQ(lines(in), QStringList{"Y9 / 1x3=3"}) << "the inbound takes the whole catalogue at JJ";
}

// Borrowed goods come with no batch of the stock: a typed batch is kept on a batch line only, an
// expiry only with a shelf life; the code box sets a quantity and a price.
TEST_P(OtherDocumentsWindowTest, TheInboundTakesTypedBatchesAndTheCodeBox)
{
    TFormKC_ORD w(nullptr, *dm, false);
    open(w, "R1");
    type(w, 0, "YPBM", "Y1");
    EXPECT_EQ(lines(w), QStringList{"Y1 / 1x8=8"});
    type(w, 0, "SCPH", "https://trace.example/q?ph=NEW1");
    type(w, 0, "YXQZ", "2027-01-01");
    scan(w, "+3");
    scan(w, "12.5");
    EXPECT_EQ(lines(w), QStringList{"Y1 NEW1/ 3x12.5=37.5"});
    EXPECT_TRUE(w.document().lines().value(0, "YXQZ").isNull()) << "no shelf life, no expiry";
    scan(w, "Y2");
    ASSERT_EQ(w.document().lines().count(), 2);
    type(w, 1, "SCPH", "X");
    EXPECT_TRUE(w.document().lines().value(1, "SCPH").toString().isEmpty()) << "an M line takes no batch";
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
}

// A typed partner code or initials sets the partner and from its contacts the department (its one
// warehouse) and handler; one that matches nothing, or only a supplier the operator may not see,
// is named and leaves the header as it was; the picker's code goes the same way.
TEST_P(OtherDocumentsWindowTest, ThePartnerPresetsDepartmentAndHandler)
{
    TFormKC_ORD w(nullptr, *dm, false);
    open(w, "R1");
    const auto header = [&] {
        QStringList f;
        for (const char* c : {"DWBM", "DWMC", "BMBM", "CKBM", "JBRBM", "JBRMC"})
            f << w.document().headerValue(c).toString();
        return f.join('/');
    };
    EXPECT_EQ(header(), "//D1/K1/E0/张三") << "the operator's department and keeper";
    w.DBEdit_DW->setText("jyy");
    w.PartnerEntered(w.DBEdit_DW->text(), false);
    EXPECT_EQ(header(), "W1/甲医院/D1/K1/E2/李四");
    EXPECT_EQ(w.DBEdit_DWMC->text(), "甲医院");

    prompter.clear();
    w.PartnerEntered("NONE", false);
    EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的往来单位！"});
    EXPECT_EQ(header().left(6), "W1/甲医院") << "the header keeps its partner";
    EXPECT_EQ(w.DBEdit_DW->text(), "W1");

    dm->LoginName = "zs";
    dm->OtherRights.clear();
    prompter.clear();
    w.PartnerEntered("S1", false);
    EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的往来单位！"}) << "a supplier needs SEE_GHS";
    dm->LoginName = "admin";

    testkit::PickerScript picker("TFormChoiceWldw");
    picker.result = {{"BM", "S1"}, {"MC", "乙医药"}};
    prompter.clear();
    w.btTSClick();
    EXPECT_EQ(picker.args.value("Kind").toString(), "GHS");
    EXPECT_EQ(header(), "S1/乙医药/D1/K1/E0/张三") << "no contacts: the operator's";
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
}

// The type shown is the stored one; a new document keeps the last choice and saves it; the summary
// names it. Approved, the lines freeze but the note is still saved. Print gets the type's text.
TEST_P(OtherDocumentsWindowTest, TheTypeIsKeptAndTheApprovedNoteStillSaves)
{
    db::exec(conn(), "insert into ORD_ZB (ID, RQ, DWBM, DWMC, BMBM, CKBM, CKMC, JBRBM, ZDR, SH, LX) values "
                     "('R0', :rq, 'W1', '甲医院', 'D1', 'K1', '常温库', 'E0', '张三', 'F', '1')",
                     {{"rq", QDateTime(QDate(2024, 3, 1), QTime(0, 0))}});
    TFormKC_ORD w(nullptr, *dm, false);
    open(w, "R0");
    EXPECT_TRUE(w.RadioItem1->isChecked());
    w.tbADDClick();
    ASSERT_TRUE(w.document().isNew());
    EXPECT_TRUE(w.RadioItem1->isChecked()) << "kept for the new document";
    w.PartnerEntered("W1", false);
    type(w, 0, "YPBM", "Y2");
    type(w, 0, "SL", "2");
    prompter.clear();
    w.tbSaveClick();
    ASSERT_EQ(prompter.texts(), QStringList{"保存成功！"});
    const QString id = w.document().currentId();
    EXPECT_EQ(db::scalar(conn(), "select LX from ORD_ZB where ID=:id", {{"id", id}}).toString(), "1");
    EXPECT_EQ(db::scalar(conn(), "select ZY from ORD_ZB where ID=:id", {{"id", id}}).toString(), "其它入库[还回：阿司匹林]");

    prompter.clear();
    w.btOKClick();
    ASSERT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(db::scalar(conn(), "select sum(JCSL) from KC_KCDTB where YPBM='Y2'").toDouble(), -2);
    EXPECT_FALSE(w.RadioItem0->isEnabled());
    EXPECT_FALSE(w.RadioItem1->isEnabled());
    EXPECT_FALSE(w.DBEdit_DW->isEnabled());
    EXPECT_TRUE(w.DBMemo_BZ->isEnabled());
    const int rows = w.document().lines().count();
    w.navInsertClick();
    EXPECT_EQ(w.document().lines().count(), rows) << "no line while approved";
    w.DBMemo_BZ->setPlainText("已还");
    prompter.clear();
    w.tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(db::scalar(conn(), "select BZ from ORD_ZB where ID=:id", {{"id", id}}).toString(), "已还");

    const BillPrintValues values(BillPrintContextOf(*dm), w.document().header(), 0, &w.document().lines(), "", 0);
    const report::ReportData data = w.PrintData(values);
    EXPECT_EQ(data.variables({"LX", report::BandKind::MasterData, 0, 1, 0, 0})->toString(), "还回");
}

// Under PH_Auto two batches in stock open the chooser (the line takes the row it stands on when
// closed), one does not. With ALLOW_FKC a typed batch without stock row is priced at JJ with empty
// dates, which may then be typed.
TEST_P(OtherDocumentsWindowTest, TheChooserAndABatchWithoutStock)
{
    dm->Settings.PH_Auto = true;
    testkit::PickerScript chooser("TFormChoiceSCPH");
    int offered = 0;
    chooser.ok = false;
    chooser.act = [&](Pickers::Request& r) {
        offered = r.rows ? r.rows->count() : -1;
        *r.row = 1;
    };
    {
        TFormKC_OCD w(nullptr, *dm, false);
        open(w, "C1");
        type(w, 0, "YPBM", "Y1");
        EXPECT_EQ(chooser.runs, 1);
        EXPECT_EQ(offered, 2);
        EXPECT_EQ(chooser.args.value("DocKind").toString(), "OCD");
        EXPECT_EQ(lines(w), QStringList{"Y1 B/RB 1x9=9"});
        scan(w, "Y2");
        EXPECT_EQ(chooser.runs, 1) << "one row: no chooser";
    }
    dm->Settings.PH_Auto = false;
    dm->Settings.ALLOW_FKC = true;
    db::exec(conn(), "update BM_YP set YXQX=360 where BM='Y1'");
    TFormKC_OCD w(nullptr, *dm, false);
    open(w, "C2");
    type(w, 0, "YPBM", "Y1");
    type(w, 0, "SCPH", "NEW");
    EXPECT_EQ(lines(w), QStringList{"Y1 NEW/ 1x8=8"});
    EXPECT_TRUE(w.document().lines().value(0, "YXQZ").isNull());
    type(w, 0, "YXQZ", "2026-01-01");
    EXPECT_EQ(db::toDateTime(w.document().lines().value(0, "YXQZ")).date(), QDate(2026, 1, 1)) << "editable with ALLOW_FKC";
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
}

INSTANTIATE_BOTH_KINDS(OtherDocumentsWindowTest);
