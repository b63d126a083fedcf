#include "InventoryWindows.h"
#include "KC_BSDForm.h"
#include "KC_BYDForm.h"

#include "DataModuleTest.h"
#include "FakeInsurance.h"
#include "FakePickers.h"
#include "Modal.h"
#include "PdfText.h"
#include "print/CurrentPrinter.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace inventory;

namespace {

// A store D1 with one warehouse K1 and its keeper E0; Y1 by batch ("A", purchase price 8) in two
// batches, A expiring first (2 available at cost 7) and B (5 at cost 9); Y2 moving average ("M").
class LossWindowTest : public testkit::DataModuleTest {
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
        db::exec(conn(), "insert into BM_YG (BM, MC, BMBM, QY_FLAG) values ('E0', '张三', 'D1', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, JP, QY_FLAG, YXQX, CB_FLAG, JJ) values "
                         "('Y1', '阿莫西林', 'AMXL', 'T', 360, 'A', 8), ('Y2', '阿司匹林', 'ASPL', 'T', 0, 'M', 5)");
        db::exec(conn(), "insert into BM_BSYY (BM, MC, JP) values ('01', '过期', 'GQ'), ('02', '霉变', 'MB'), "
                         "('03', '破损', 'PS'), ('04', '破损待查', 'PSDC')");
        stock("Y1", "A", 2, 7, QDate(2025, 1, 1));
        stock("Y1", "B", 5, 9, QDate(2026, 1, 1));
        stock("Y2", "", 10, 5, QDate());
    }
    void stock(const char* drug, const char* batch, double kysl, double cbjj, const QDate& expires)
    {
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, YXQZ, HWBH) "
                         "values ('D1', 'K1', '常温库', :yp, :ph, '', :sl, :sl, :je, :cb, :yx, '')",
                 {{"yp", drug}, {"ph", batch}, {"sl", kysl}, {"je", kysl * cbjj}, {"cb", cbjj},
                  {"yx", expires.isValid() ? QVariant(QDateTime(expires, QTime(0, 0))) : QVariant()}});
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
    // Each line as "medicine batch quantity×price=amount reason".
    QStringList lines(TInventoryDocumentForm& w)
    {
        const RowSet& l = w.document().lines();
        QStringList out;
        const auto n = [](const QVariant& v) { return QString::number(v.toDouble()); };
        for (int r = 0; r < l.count(); ++r)
            out << QString("%1 %2 %3x%4=%5 %6")
                       .arg(l.value(r, "YPBM").toString(), l.value(r, "SCPH").toString(), n(l.value(r, "SL")),
                            n(l.value(r, "DJ")), n(l.value(r, "JE")),
                            l.columnIndex("BSYY") >= 0 ? l.value(r, "BSYY").toString() : QString())
                       .trimmed();
        return out;
    }
    QString stockOf(const char* drug, const char* batch)
    {
        return QString::number(db::scalar(conn(), "select KYSL from KC_KCDTB where YPBM=:yp and SCPH=:ph",
                                          {{"yp", drug}, {"ph", batch}})
                                   .toDouble());
    }
};

}  // namespace

// A typed quantity of a batch line spreads over the batches by expiry: its own batch alone when
// that covers it; what no batch covers goes on a last line at the purchase price, without batch
// unless negative stock is allowed. A line of another cost method keeps the quantity as typed.
TEST_P(LossWindowTest, ATypedQuantitySpreadsOverTheBatches)
{
    struct Case {
        const char* name;
        const char* drug;
        const char* batch;  // typed into the line before the quantity (empty: the proposed one)
        const char* typed;
        bool negativeStock;
        QStringList lines;
    };
    const Case cases[] = {
        {"6 on A takes A and then B", "Y1", "", "6", false, {"Y1 A 2x7=14", "Y1 B 4x9=36"}},
        {"10 leaves 3 at the purchase price without batch", "Y1", "", "10", false,
         {"Y1 A 2x7=14", "Y1 B 5x9=45", "Y1  3x8=24"}},
        {"with negative stock the rest keeps the batch", "Y1", "", "10", true,
         {"Y1 A 2x7=14", "Y1 B 5x9=45", "Y1 A 3x8=24"}},
        {"B alone when it covers", "Y1", "B", "4", false, {"Y1 B 4x9=36"}},
        {"B short takes the batches in order", "Y1", "B", "6", false, {"Y1 A 2x7=14", "Y1 B 4x9=36"}},
        {"a scanned link keeps the batch it names", "Y1", "https://trace.example/q?ph=B", "4", false, {"Y1 B 4x9=36"}},
        {"M as typed", "Y2", "", "30", false, {"Y2  30x5=150"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dm->Settings.ALLOW_FKC = c.negativeStock;
        TFormKC_BSD w(nullptr, *dm, false);
        open(w, QString("B%1").arg(++n));
        type(w, 0, "YPBM", c.drug);
        if (*c.batch)
            type(w, 0, "SCPH", c.batch);
        type(w, 0, "SL", c.typed);
        EXPECT_EQ(lines(w), c.lines);
        double total = 0;
        for (int r = 0; r < w.document().lines().count(); ++r)
            total += w.document().lines().value(r, "JE").toDouble();
        EXPECT_EQ(w.document().headerValue("ZJE").toDouble(), total);
    }
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
}

// A typed reason code or name stores the reason's name, a text of no reason stores itself, several
// matches open the picker; the next new line starts with the reason set last.
TEST_P(LossWindowTest, ReasonsAreTypedPickedAndCarriedOn)
{
    testkit::PickerScript picker("TFormChoiceCode");
    picker.result = {{"BM", "04"}, {"MC", "破损待查"}};
    TFormKC_BSD w(nullptr, *dm, false);
    open(w, "R1");
    type(w, 0, "YPBM", "Y2");
    const struct {
        const char* typed;
        const char* stored;
        int pickerRuns;
    } cases[] = {{"02", "霉变", 0}, {"过", "过期", 0}, {"丢失", "丢失", 0}, {"破损", "破损待查", 1}, {"", "破损待查", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type(w, 0, "BSYY", c.typed);
        EXPECT_EQ(w.document().lines().value(0, "BSYY").toString(), c.stored);
        EXPECT_EQ(picker.runs, c.pickerRuns);
    }
    EXPECT_EQ(picker.args.value("SearchText").toString(), "破损");
    type(w, 0, "BSYY", "霉变");
    w.navInsertClick();
    EXPECT_EQ(w.document().lines().value(w.currentLine(), "BSYY").toString(), "霉变");
    picker.result = {{"BM", "01"}, {"MC", "过期"}};
    w.ReasonPickerClick();
    EXPECT_EQ(w.document().lines().value(w.currentLine(), "BSYY").toString(), "过期");
    EXPECT_EQ(w.LastReason, "过期");
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
}

// The expired button fills the empty current line first and appends the rest: every row with
// available stock whose expiry lies before the session day, at its whole quantity and its cost, or
// the purchase price when it has none, with the reason "过期". A batch expiring today stays.
TEST_P(LossWindowTest, TheExpiredButtonTakesOnlyWhatExpiredBeforeToday)
{
    stock("Y1", "OLD", 3, 0, QDate(2024, 2, 29));
    stock("Y1", "TODAY", 4, 6, QDate(2024, 3, 1));
    stock("Y2", "GONE", 0, 5, QDate(2023, 1, 1));  // nothing available
    db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, YXQZ) values "
                     "('D1', 'K1', '常温库', 'Y2', 'LATE', '', 2, 2, 10, 5, :yx)",
             {{"yx", QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59))}});
    // Expiries written as bare dates, without a time of day.
    for (const auto& [batch, expires] : {std::pair{"DAYOLD", QDate(2024, 2, 29)}, std::pair{"DAYTODAY", QDate(2024, 3, 1)}})
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, YXQZ) values "
                         "('D1', 'K1', '常温库', 'Y2', :ph, '', 1, 1, 5, 5, :yx)",
                 {{"ph", batch}, {"yx", expires}});
    TFormKC_BSD w(nullptr, *dm, false);
    open(w, "X1");
    ASSERT_EQ(w.document().lines().count(), 1);
    w.BitBtn1Click();
    EXPECT_EQ(lines(w), QStringList({"Y1 OLD 3x8=24 过期", "Y2 DAYOLD 1x5=5 过期", "Y2 LATE 2x5=10 过期"}));
    EXPECT_EQ(w.document().headerValue("ZJE").toDouble(), 39);
    EXPECT_EQ(w.LastReason, "过期");
    // Pressed again it adds them again, after the lines there.
    w.BitBtn1Click();
    EXPECT_EQ(w.document().lines().count(), 6);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
}

// The save names what is missing; a saved report is approved through its button, stock leaves by
// batch, and comes back with the unapproval.
TEST_P(LossWindowTest, SaveApproveAndUnapproveThroughTheButtons)
{
    TFormKC_BSD w(nullptr, *dm, false);
    open(w, "A1");
    EXPECT_EQ(w.document().headerValue("CKBM").toString(), "K1") << "the department's only warehouse";
    EXPECT_EQ(w.document().headerValue("JBRMC").toString(), "张三");
    w.document().setHeaderValue("JBRBM", "");
    prompter.clear();
    w.tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"请先填写[库管员]！"});
    w.document().setHeaderValue("JBRBM", "E0");
    prompter.clear();
    w.tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"还没有填写药品明细呢！"});

    w.document().AppendLine();
    w.setCurrentLine(0);
    type(w, 0, "YPBM", "Y1");
    type(w, 0, "SL", "3");
    ASSERT_EQ(lines(w), QStringList({"Y1 A 2x7=14", "Y1 B 1x9=9"}));
    prompter.clear();
    w.btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(stockOf("Y1", "A"), "0");
    EXPECT_EQ(stockOf("Y1", "B"), "4");
    EXPECT_TRUE(w.btNotOK->isEnabled());
    EXPECT_FALSE(w.btDYPZ->isEnabled()) << "no voucher viewer yet";
    // Lines of an approved report are neither added nor removed.
    w.navInsertClick();
    EXPECT_EQ(w.document().lines().count(), 2);
    prompter.clear();
    w.btNotOK->click();
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(stockOf("Y1", "A"), "2");
    EXPECT_EQ(stockOf("Y1", "B"), "5");
}

// Under 易联众 each silent save (approval, export, print) uploads the report once, the Save button
// never; a refusal stops the approval before anything is written. The print goes out titled with
// the kind's caption (the shipped format).
// The date columns of a loss line open only with negative stock allowed, and close again once
// the report is approved.
TEST_P(LossWindowTest, TheDateColumnsOpenOnlyWithNegativeStock)
{
    const struct {
        const char* name;
        bool negativeStock, approved, readOnly;
    } cases[] = {
        {"closed by default", false, false, true},
        {"open with negative stock", true, false, false},
        {"closed after approval", true, true, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dm->Settings.ALLOW_FKC = c.negativeStock;
        TFormKC_BSD w(nullptr, *dm, false);
        open(w, QString("F%1").arg(++n));
        if (c.approved) {
            type(w, 0, "YPBM", "Y2");
            type(w, 0, "SL", "1");
            w.btOK->click();
            ASSERT_TRUE(w.document().approved()) << prompter.texts().join('|').toStdString();
        }
        for (const char* field : {"SCRQ", "YXQZ"}) {
            SCOPED_TRACE(field);
            const QList<GridColumn>& columns = w.grid().columns();
            const auto it = std::find_if(columns.begin(), columns.end(),
                                         [&](const GridColumn& g) { return g.field.compare(field, Qt::CaseInsensitive) == 0; });
            ASSERT_NE(it, columns.end());
            EXPECT_EQ(it->readOnly, c.readOnly);
        }
    }
}

// Under the platform with no module running, the silent save is refused with the upload's own
// failure text, and nothing is written.
TEST_P(LossWindowTest, NoRegionalModuleRefusesTheSilentSave)
{
    dm->Settings.InsuranceVendor = "易联众";
    ASSERT_EQ(dm->Insurance(), nullptr);
    for (const bool loss : {true, false}) {
        SCOPED_TRACE(loss ? "loss" : "overflow");
        std::unique_ptr<TInventoryDocumentForm> w;
        if (loss)
            w = std::make_unique<TFormKC_BSD>(nullptr, *dm, false);
        else
            w = std::make_unique<TFormKC_BYD>(nullptr, *dm, false);
        const QString table = loss ? "BSD_ZB" : "BYD_ZB";
        open(*w, "N1");
        type(*w, 0, "YPBM", "Y2");
        prompter.clear();
        w->btOK->click();
        EXPECT_EQ(prompter.texts(),
                  QStringList{QString(loss ? "同步报损单失败,原因：" : "同步报溢单失败,原因：") + "医保接口没有启动"});
        EXPECT_EQ(db::scalar(conn(), "select count(*) from " + table).toInt(), 0);
    }
}

// The platform's module running without the kind's upload: the silent save is refused naming the
// upload, nothing is sent and nothing written.
TEST_P(LossWindowTest, ARegionalModuleWithoutTheUploadRefusesTheSilentSave)
{
    testkit::FakeInsurance fake("易联众");
    fake.script.offersStockUploads = false;
    dm->Settings.InsuranceVendor = "易联众";
    dm->StartInsuranceModule();
    for (const bool loss : {true, false}) {
        SCOPED_TRACE(loss ? "loss" : "overflow");
        std::unique_ptr<TInventoryDocumentForm> w;
        if (loss)
            w = std::make_unique<TFormKC_BSD>(nullptr, *dm, false);
        else
            w = std::make_unique<TFormKC_BYD>(nullptr, *dm, false);
        const QString table = loss ? "BSD_ZB" : "BYD_ZB";
        open(*w, "N2");
        type(*w, 0, "YPBM", "Y2");
        prompter.clear();
        fake.script.calls.clear();
        w->btOK->click();
        EXPECT_EQ(prompter.texts(), QStringList{QString("医保接口[易联众]不支持[") + (loss ? "同步报损单" : "同步报溢单") + "]！"});
        EXPECT_TRUE(fake.script.calls.filter("Sync").isEmpty()) << fake.script.calls.join(',').toStdString();
        EXPECT_EQ(db::scalar(conn(), "select count(*) from " + table).toInt(), 0);
    }
}

TEST_P(LossWindowTest, TheRegionalUploadComesBeforeEachSilentSave)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    report::CurrentPrinter().outputFile = pdf;
    const auto restore = qScopeGuard([] { report::CurrentPrinter() = report::PrinterChoice(); });
    // The account set's own formats (the shipped rows), printed without preview.
    db::exec(conn(), "update GG_PZ set Preview='F' where ShortName in ('BSD', 'BYD')");
    testkit::FakeInsurance fake("易联众");
    fake.script.watched = &dm->MainConnection;
    dm->Settings.InsuranceVendor = "易联众";
    dm->StartInsuranceModule();
    for (const bool loss : {true, false}) {
        SCOPED_TRACE(loss ? "loss" : "overflow");
        const QString call = loss ? "SyncLoss" : "SyncOverflow";
        fake.script.calls.clear();
        std::unique_ptr<TInventoryDocumentForm> w;
        if (loss)
            w = std::make_unique<TFormKC_BSD>(nullptr, *dm, false);
        else
            w = std::make_unique<TFormKC_BYD>(nullptr, *dm, false);
        const QString table = loss ? "BSD_ZB" : "BYD_ZB";
        open(*w, "U1");
        type(*w, 0, "YPBM", "Y2");
        fake.script.answers[call] = false;
        prompter.clear();
        w->btOK->click();
        EXPECT_EQ(fake.script.calls, QStringList{call});
        EXPECT_EQ(db::scalar(conn(), "select count(*) from " + table).toInt(), 0) << "a refusal writes nothing";
        fake.script.answers[call] = true;
        w->tbSaveClick();
        EXPECT_EQ(fake.script.calls, QStringList{call}) << "the Save button does not upload";
        testkit::onNextModal([](QWidget* dialog) { static_cast<QDialog*>(dialog)->reject(); });
        w->tbDCClick();
        EXPECT_EQ(fake.script.calls, QStringList({call, call})) << "export";
        QFile::remove(pdf);
        prompter.clear();
        (void)w->LoadPrintFormat();
        w->tbPrintClick();
        EXPECT_EQ(fake.script.calls, QStringList({call, call, call})) << "print";
        EXPECT_EQ(prompter.texts(), QStringList{"打印完成！"});
        const QString printed = testkit::PdfPageTexts(pdf).join('\n');
        EXPECT_TRUE(printed.contains(loss ? "报损单" : "报溢单")) << printed.toStdString();
        EXPECT_TRUE(printed.contains("阿司匹林")) << printed.toStdString();
        w->btOK->click();
        EXPECT_EQ(fake.script.calls, QStringList({call, call, call, call}));
        EXPECT_EQ(db::scalar(conn(), "select SH from " + table).toString(), "T");
        EXPECT_EQ(fake.script.callsInTransaction, 0);
    }
}

// The overflow offers the whole catalogue: a medicine without stock is found, priced at its
// purchase price, and a typed quantity stays as typed.
TEST_P(LossWindowTest, TheOverflowTakesCatalogueMedicinesAsTyped)
{
    db::exec(conn(), "insert into BM_YP (BM, MC, JP, QY_FLAG, YXQX, CB_FLAG, JJ) values ('Y9', '新药', 'XY', 'T', 0, 'M', 3), "
                     "('Y8', '新批药', 'XPY', 'T', 0, 'A', 8)");
    TFormKC_BYD w(nullptr, *dm, false);
    open(w, "O1");
    type(w, 0, "YPBM", "XY");
    type(w, 0, "SL", "12");
    EXPECT_EQ(lines(w), QStringList{"Y9  12x3=36"});
    // A batch line without batch is refused at save.
    w.document().AppendLine();
    w.setCurrentLine(1);
    type(w, 1, "YPBM", "Y8");
    type(w, 1, "SL", "9");
    EXPECT_EQ(lines(w).value(1), "Y8  9x8=72") << "never split";
    prompter.clear();
    w.tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"当前行的[生产批号]还没有填写呢！"});
    type(w, 1, "SCPH", "NEW1");
    prompter.clear();
    w.btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(stockOf("Y8", "NEW1"), "9");
    EXPECT_EQ(stockOf("Y9", ""), "12");
}

// The loss's typed code finds only what the warehouse holds; without a match it says so.
TEST_P(LossWindowTest, TheLossFindsOnlyStockedMedicines)
{
    db::exec(conn(), "insert into BM_YP (BM, MC, JP, QY_FLAG, YXQX, CB_FLAG, JJ) values ('Y9', '新药', 'XY', 'T', 0, 'M', 3)");
    TFormKC_BSD w(nullptr, *dm, false);
    open(w, "F1");
    type(w, 0, "YPBM", "XY");
    EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的药品！"});
    EXPECT_TRUE(w.document().lines().value(0, "YPBM").toString().isEmpty());
    prompter.clear();
    w.Edit_Codebar->setText("ASPL");
    w.Edit_CodebarKeyPress();
    EXPECT_EQ(lines(w), QStringList{"Y2  1x5=5"});
    w.Edit_Codebar->setText("+4");
    w.Edit_CodebarKeyPress();
    EXPECT_EQ(lines(w), QStringList{"Y2  4x5=20"});
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
}

// A department chosen empties the keeper and takes its stock department's only warehouse (none of
// two); a clinic section's stock is its parent's. Hot key 502 unapproves an approved report.
TEST_P(LossWindowTest, TheHeaderFollowsTheDepartment)
{
    db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D2', '二店', '*', 0, '自营', 'T'), "
                     "('C1', '内科', 'D1', 1, '科室', 'T')");
    db::exec(conn(), "insert into BM_CK (BM, MC, BMBM, QY_FLAG) values ('K2', '二店库', 'D2', 'T'), ('K3', '二店冷库', 'D2', 'T')");
    TFormKC_BSD w(nullptr, *dm, false);
    open(w, "H1");
    const auto choose = [&](const char* dept) {
        w.DBLookupComboboxEh_BM->setCurrentIndex(w.DBLookupComboboxEh_BM->findData(dept));
        w.DepartmentChosen();
    };
    const auto header = [&] {
        QStringList out;
        for (const char* c : {"BMBM", "BMMC", "CKBM", "CKMC", "JBRBM", "JBRMC"})
            out << w.document().headerValue(c).toString();
        return out.join('/') + " stock " + w.StockDept;
    };
    EXPECT_EQ(header(), "D1/门店/K1/常温库/E0/张三 stock D1");
    choose("D2");
    EXPECT_EQ(header(), "D2/二店//// stock D2");
    EXPECT_EQ(w.DBLookupComboboxEh_CK->count(), 2);
    choose("C1");
    EXPECT_EQ(header(), "C1/内科/K1/常温库// stock D1");
    w.document().setHeaderValue("JBRBM", "E0");
    type(w, 0, "YPBM", "Y2");
    prompter.clear();
    w.btOK->click();
    ASSERT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(stockOf("Y2", ""), "9") << "the parent's stock";
    prompter.clear();
    EXPECT_TRUE(w.RunCommand(502));
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(stockOf("Y2", ""), "10");
}

INSTANTIATE_BOTH_KINDS(LossWindowTest);
