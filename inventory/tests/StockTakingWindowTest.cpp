#include "InventoryWindows.h"
#include "KC_PDDForm.h"

#include "DataModuleTest.h"
#include "FakeInsurance.h"
#include "FakePickers.h"
#include "Modal.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace inventory;

namespace {

// A store D1 with its one warehouse K1 and keeper E0, and a second store D2 with K2 and K3; Y1 by
// batch ("A") in two batches, Y2 moving average ("M"), Y3 not stocked ("N").
class StockTakingWindowTest : public testkit::DataModuleTest {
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
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T'), "
                         "('D2', '二店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_CK (BM, MC, BMBM, QY_FLAG) values ('K1', '常温库', 'D1', 'T'), "
                         "('K2', '阴凉库', 'D2', 'T'), ('K3', '冷库', 'D2', 'T')");
        db::exec(conn(), "insert into BM_YG (BM, MC, BMBM, QY_FLAG) values ('E0', '张三', 'D1', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, MC, JP, LB, QY_FLAG, YXQX, CB_FLAG, JJ) values "
                         "('Y1', '阿莫西林', 'AMXL', '01', 'T', 360, 'A', 8), ('Y2', '阿司匹林', 'ASPL', '01', 'T', 0, 'M', 5), "
                         "('Y3', '棉签', 'MQ', '02', 'T', 0, 'N', 1)");
        stock("Y1", "A", 2, 7, QDate(2025, 1, 1));
        stock("Y1", "B", 5, 9, QDate(2026, 1, 1));
        stock("Y2", "", 10, 5, QDate());
    }
    void stock(const char* drug, const char* batch, double kcsl, double cbjj, const QDate& expires)
    {
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, YXQZ, HWBH) "
                         "values ('D1', 'K1', '常温库', :yp, :ph, '', :sl, :sl, :je, :cb, :yx, 'S-1')",
                 {{"yp", drug}, {"ph", batch}, {"sl", kcsl}, {"je", kcsl * cbjj}, {"cb", cbjj},
                  {"yx", expires.isValid() ? QVariant(QDateTime(expires, QTime(0, 0))) : QVariant()}});
    }
    void type(TFormKC_PDD& w, int row, const char* field, const QString& text)
    {
        auto* model = w.grid().view()->model();
        const int c = w.document().lines().columnIndex(field);
        model->setData(model->index(row, c), text, Qt::EditRole);
    }
    void open(TFormKC_PDD& w, const QString& id)
    {
        w.Edit_ID->setText(id);
        w.Edit_IDExit();
    }
    // Each line as "medicine batch ZMSL/SPSL/SL JE FLAG".
    static QStringList lines(TFormKC_PDD& w)
    {
        const RowSet& l = w.document().lines();
        QStringList out;
        const auto n = [](const QVariant& v) { return v.isNull() ? QString("-") : QString::number(v.toDouble()); };
        for (int r = 0; r < l.count(); ++r)
            out << QString("%1 %2 %3/%4/%5 %6 %7")
                       .arg(l.value(r, "YPBM").toString(), l.value(r, "SCPH").toString(), n(l.value(r, "ZMSL")),
                            n(l.value(r, "SPSL")), n(l.value(r, "SL")), n(l.value(r, "JE")), l.value(r, "FLAG").toString());
        return out;
    }
    QString footer(TFormKC_PDD& w, const char* field) { return w.grid().columns()[w.grid().columnOf(field)].footer.trimmed(); }
    QString stockOf(const char* drug, const char* batch)
    {
        return QString::number(
            db::scalar(conn(), "select KCSL from KC_KCDTB where YPBM=:yp and SCPH=:ph", {{"yp", drug}, {"ph", batch}}).toDouble());
    }
};

}  // namespace

// A new document takes the operator's department and its only warehouse; the book stock comes
// in unselected, a typed count selects its line and the totals follow the selected lines; 全撤,
// 全选 and 实盘数量置为零 act on every line; approval posts only the selected counts.
TEST_P(StockTakingWindowTest, BookStockCountedAndApproved)
{
    TFormKC_PDD w(nullptr, *dm, false);
    open(w, "P1");
    EXPECT_EQ(w.document().headerValue("BMBM").toString(), "D1");
    EXPECT_EQ(w.document().headerValue("CKBM").toString(), "K1");
    EXPECT_EQ(w.cbCK->currentData().toString(), "K1");
    EXPECT_TRUE(w.chkYZ->isChecked());

    w.btFromStockClick();
    EXPECT_EQ(lines(w), (QStringList{"Y1 A 2/2/- - F", "Y1 B 5/5/- - F", "Y2  10/10/- - F"}));
    type(w, 1, "SPSL", "3");
    EXPECT_EQ(lines(w)[1], "Y1 B 5/3/-2 -18 T");
    EXPECT_EQ(footer(w, "SL"), "-2.00");
    EXPECT_EQ(footer(w, "JE"), "-18.00");
    EXPECT_EQ(w.document().headerValue("ZJE").toDouble(), -18);

    w.Choice(true);
    EXPECT_EQ(w.document().headerValue("ZJE").toDouble(), -18) << "the other lines differ by nothing";
    w.Choice(false);
    EXPECT_EQ(footer(w, "JE"), "");
    prompter.answerNo();
    w.btZeroClick();
    EXPECT_EQ(lines(w)[0], "Y1 A 2/2/- - F");
    prompter.answerYes();
    w.btZeroClick();
    EXPECT_EQ(lines(w), (QStringList{"Y1 A 2/0/-2 -14 T", "Y1 B 5/0/-5 -45 T", "Y2  10/0/-10 -50 T"}));
    EXPECT_EQ(prompter.texts(), (QStringList{"您确信要将实盘数量全部置为零吗?", "您确信要将实盘数量全部置为零吗?"}));

    // Only the count of B stays selected.
    w.Choice(false);
    type(w, 1, "SPSL", "4");
    prompter.clear();
    w.btOK->click();
    EXPECT_EQ(w.document().headerValue("SH").toString(), "T") << prompter.texts().join('|').toStdString();
    EXPECT_EQ(lines(w), QStringList{"Y1 B 5/4/-1 -9 T"});
    EXPECT_EQ(stockOf("Y1", "B"), "4");
    EXPECT_EQ(stockOf("Y1", "A"), "2");
    EXPECT_TRUE(w.btNotOK->isEnabled());
    EXPECT_TRUE(w.btDYPZ->isEnabled());
    EXPECT_FALSE(w.btFromStock->isEnabled());
}

// Book stock approved uncounted leaves no line: the silent save refuses, and the lines are gone.
TEST_P(StockTakingWindowTest, BookStockApprovedUncountedHasNoLines)
{
    TFormKC_PDD w(nullptr, *dm, false);
    open(w, "P2");
    w.btFromStockClick();
    ASSERT_EQ(w.document().lines().count(), 3);
    prompter.clear();
    w.btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList{"还没有填写盘点药品明细呢！"});
    EXPECT_EQ(w.document().lines().count(), 0);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from PDD_ZB").toInt(), 0);
}

// The list's generator asks before it replaces lines and congratulates when nothing differs; the
// missed-items list needs a stored document.
TEST_P(StockTakingWindowTest, TheListGeneratorAsksAndCongratulates)
{
    db::exec(conn(), "insert into PDD_FB (CKBM, NB, XH, YPBM, YPMC, CB, SPSL) values ('K1', 1, 1, 'Y1', 'Y1', 'A', 7), "
                     "('K1', 2, 2, 'Y2', 'Y2', 'M', 10)");
    TFormKC_PDD w(nullptr, *dm, false);
    open(w, "P3");
    w.btMissedClick();
    EXPECT_EQ(prompter.texts(), QStringList{"该先保存盘点单！"});
    prompter.clear();
    w.btFromListClick();
    EXPECT_EQ(prompter.texts(), QStringList{"盘点准备表中所有药品的实盘数量与帐面数量相同，恭喜你，盘点顺利完成！"});
    EXPECT_EQ(w.document().lines().count(), 0);

    db::exec(conn(), "update PDD_FB set SPSL=6 where YPBM='Y1'");
    prompter.clear();
    w.btFromListClick();
    EXPECT_EQ(lines(w), (QStringList{"Y1 A 2/2/- - T", "Y1 B 5/4/-1 -9 T"}));
    EXPECT_EQ(prompter.count(), 0);
    prompter.answerNo();
    db::exec(conn(), "update PDD_FB set SPSL=1 where YPBM='Y1'");
    w.btFromListClick();
    EXPECT_EQ(prompter.texts(), QStringList{"您确信要重新生成该盘点单明细吗?"});
    EXPECT_EQ(lines(w)[1], "Y1 B 5/4/-1 -9 T") << "No keeps the lines";
}

// Entering by hand offers "M" and "A" medicines only; a medicine with several batches opens the
// batch picker, one with a single row takes it; changing the warehouse removes every line.
TEST_P(StockTakingWindowTest, HandEntryAndTheWarehouseChange)
{
    testkit::PickerScript batches("TFormChoiceSCPH");
    batches.result = {{"SCPH", "B"}, {"RKPH", ""}};
    TFormKC_PDD w(nullptr, *dm, false);
    open(w, "P4");
    w.navInsertClick();
    ASSERT_EQ(w.document().lines().count(), 1);
    type(w, 0, "YPBM", "MQ");
    EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的药品！"});
    type(w, 0, "YPBM", "AMXL");
    EXPECT_EQ(batches.runs, 1);
    EXPECT_EQ(batches.args.value("DrugCode").toString(), "Y1");
    EXPECT_EQ(lines(w), QStringList{"Y1 B 5/5/- 0 T"});
    type(w, 0, "SPSL", "6");
    EXPECT_EQ(lines(w), QStringList{"Y1 B 5/6/1 9 T"});
    const int row = w.document().AppendLine();
    w.setCurrentLine(row);
    type(w, row, "YPBM", "Y2");
    EXPECT_EQ(batches.runs, 1);
    EXPECT_EQ(lines(w)[1], "Y2  10/10/- 0 T");
    EXPECT_EQ(w.document().lines().value(1, "DJ").toDouble(), 5);

    // Another department's two warehouses: none is taken, the lines go.
    w.cbBM->setCurrentIndex(w.cbBM->findData("D2"));
    Q_EMIT w.cbBM->activated(w.cbBM->currentIndex());
    EXPECT_EQ(w.document().headerValue("CKBM").toString(), "");
    EXPECT_EQ(w.document().lines().count(), 0);
    EXPECT_EQ(w.StockDept, "D2");
    EXPECT_EQ(w.cbCK->count(), 2);
    prompter.clear();
    w.btFromStockClick();
    EXPECT_EQ(prompter.texts(), QStringList{"请先填写[仓库]！"});
}

// A refused upload of the regional platform stops the approval before anything is written; the
// Save button never uploads.
TEST_P(StockTakingWindowTest, ARefusedUploadWritesNothing)
{
    testkit::FakeInsurance fake("易联众");
    fake.script.watched = &dm->MainConnection;
    dm->Settings.InsuranceVendor = "易联众";
    dm->StartInsuranceModule();
    TFormKC_PDD w(nullptr, *dm, false);
    open(w, "P5");
    w.btFromStockClick();
    type(w, 2, "SPSL", "12");
    fake.script.answers["SyncStocktake"] = false;
    w.btOK->click();
    EXPECT_EQ(fake.script.calls, QStringList{"SyncStocktake"});
    EXPECT_EQ(db::scalar(conn(), "select count(*) from PDD_ZB").toInt(), 0);
    EXPECT_EQ(stockOf("Y2", ""), "10");
    w.tbSaveClick();
    EXPECT_EQ(fake.script.calls, QStringList{"SyncStocktake"}) << "the Save button does not upload";
    // The refused approval's line check had already dropped the unselected lines.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from PDD_MX").toInt(), 1);
    fake.script.answers["SyncStocktake"] = true;
    w.btOK->click();
    EXPECT_EQ(fake.script.calls, QStringList({"SyncStocktake", "SyncStocktake"}));
    EXPECT_EQ(stockOf("Y2", ""), "12");
    EXPECT_EQ(db::scalar(conn(), "select count(*) from PDD_MX").toInt(), 1);
}

INSTANTIATE_BOTH_KINDS(StockTakingWindowTest);
