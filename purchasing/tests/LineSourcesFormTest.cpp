#include "CG_DHDForm.h"
#include "CG_SHDForm.h"
#include "CX_SK_CKDForm.h"
#include "CX_UperBillForm.h"
#include "BLL_3.h"
#include "BuyerLogin.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "FakeWebPeer.h"
#include "Modal.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/RefDocumentQuery.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QColor>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextEdit>
#include <QPushButton>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QLineEdit>
#include <QMenu>

namespace {

using purchasing::TFormCG_DHD;
using purchasing::TFormCG_SHD;

// The order's and the receipt's line sources on a set with a purchasing department, a buyer
// who receives too, two suppliers, a medicine kept by batch with a package of 10 (no tracking
// price) and one by moving average with a tracking price and its own tax rate.
class LineSourcesFormTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsBuyer(*dm);
        dm->Settings.QtyDecimals = 0;
        dm->Settings.RT = 13;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values "
                         "('PD1', '采购部', '*', 0, '自营', 'T', ''), ('PD2', '二店', '*', 0, '自营', 'T', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'PD1', '采购岗,收货岗')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, JP, DWLX, QY_FLAG, LLBM, LLR, JYFW) values "
                         "('G1', '甲供货商', 'JGHS', 1, 'T', '', '', ''), ('G2', '乙供货商', 'YGHS', 1, 'T', '', '', '')");
        db::exec(conn(), "insert into BM_YP (BM, MC, TM, JP, GG, QY_FLAG, JJ, GZJ, RT, SY_FLAG, LB, MJSL, YXQX, CB_FLAG, "
                         "PFJ, LSJ, HYJ, JYFL, PWXQ, GHSBM, GHSMC) values "
                         "('Y1', '阿莫西林', '690001', 'AMXL', '0.25g', 'T', 10, 0, 0, 'F', '02', 10, 360, 'A', 12, 15, 14, "
                         "'', '', 'G9', '旧供货商'), "
                         "('Y2', '阿司匹林', '690002', 'ASPL', '', 'T', 10, 8, 13, 'F', '01', 0, 0, 'M', 9, 11, 10, '', '', "
                         "'G2', '乙供货商')");
    }
    template <class W>
    void open(W& w, const QString& id)
    {
        w.Edit_ID->setText(id);
        w.Edit_IDExit();
    }
    template <class W>
    QString line(W& w, int row, std::initializer_list<const char*> fields)
    {
        QStringList values;
        for (const char* f : fields) {
            const QVariant v = w.document().lines().value(row, f);
            values << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString().trimmed());
        }
        return values.join('/');
    }
    template <class W>
    void type(W& w, int row, const char* field, const QString& text)
    {
        auto* model = w.grid().view()->model();
        model->setData(model->index(row, w.document().lines().columnIndex(field)), text, Qt::EditRole);
    }
    // An approved order of G1 in PD1: Y1 4 at 10 (3 still to come), Y2 2 at 5 (all delivered).
    void storeOrder(const QString& id)
    {
        db::exec(conn(), "insert into DHD_ZB (ID, RQ, DWBM, DWMC, BMBM, BMMC, SH, YY) values (:id, '2024-05-06 09:00:00', "
                         "'G1', '甲供货商', 'PD1', '采购部', 'T', 'F')",
                 {{"id", id}});
        db::exec(conn(), "insert into DHD_MX (ID, XH, NB, YPBM, YPTM, YPMC, JLDW, MJSL, SL, YDSL, WDSL, YJ, ZK, DJ, DJ_HS, "
                         "JE, RT, SE, HJ, CB, PFJ, LSJ, HYJ, DWBM, DWMC) values "
                         "(:id, 101, 1, 'Y1', '690001', '阿莫西林', '盒', 10, 4, 1, 3, 10, 100, 10, 10, 40, 0, 0, 40, 'A', 1, 2, 3, "
                         "'G1', '甲供货商'), "
                         "(:id, 102, 2, 'Y2', '690002', '阿司匹林', '盒', 0, 2, 2, 0, 5, 100, 5, 5, 10, 0, 0, 10, 'M', 4, 5, 6, "
                         "'G1', '甲供货商')",
                 {{"id", id}});
    }
    QVariant stored(const char* sql, const QString& id)
    {
        return db::scalar(conn(), sql, {{"id", id}});
    }
};

// The heading and text of the next text dialog into 'shown'; the dialog closed.
void readNextTextDialog(QString& shown)
{
    testkit::onNextModal([&shown](QWidget* d) {
        for (QWidget* child : d->findChildren<QWidget*>())
            if (auto* edit = qobject_cast<QTextEdit*>(child))
                shown += edit->toPlainText();
            else if (auto* label = qobject_cast<QLabel*>(child))
                shown += label->text();
        static_cast<QDialog*>(d)->accept();
    });
}

// The import dialog's stand-in: the sheet's rows appended to the rows behind the grid.
struct SheetImport {
    testkit::PickerScript dialog{"TFormImportData"};
    QList<QVariantMap> sheet;
    SheetImport()
    {
        dialog.act = [this](Pickers::Request& r) {
            auto* grid = qobject_cast<DataGrid*>(r.args.value("Grid").value<QObject*>());
            ASSERT_NE(grid, nullptr);
            RowSet& rows = grid->model()->rowSet();
            for (const QVariantMap& values : sheet) {
                const int row = rows.Append();
                for (auto it = values.cbegin(); it != values.cend(); ++it)
                    rows.setValue(row, it.key(), it.value());
            }
            grid->model()->refresh();
        };
    }
};

}  // namespace

// An order copied into a new order reuses its empty line and appends on a second copy: the
// source's quantity as SL and WDSL, its prices, the medicine's current sale prices and supplier;
// nothing is saved. A request with 10 and 5 of one medicine gives one line of 15 at the tracking
// price (else JJ), discount 100, the default rate for a medicine without one; a transfer is
// picked by its sending department.
TEST_P(LineSourcesFormTest, OrderCopiesOrdersRequestsAndTransfers)
{
    storeOrder("O1");
    db::exec(conn(), "insert into BHD_ZB (ID, RQ, BMBM, BMMC, SH) values ('B1', '2024-05-07 00:00:00', 'PD2', '二店', 'T')");
    db::exec(conn(), "insert into BHD_MX (ID, XH, NB, YPBM, SL) values ('B1', 1, 1, 'Y2', 3), ('B1', 2, 2, 'Y1', 10), "
                     "('B1', 3, 3, 'Y1', 5)");
    db::exec(conn(), "insert into DBD_ZB (ID, RQ, DCBMBM, DCBMMC, DRBMBM, DRBMMC, SH) values "
                     "('T1', '2024-05-07 00:00:00', 'PD1', '采购部', 'PD2', '二店', 'T')");
    db::exec(conn(), "insert into DBD_MX (ID, XH, NB, YPBM, SL) values ('T1', 1, 1, 'Y2', 2)");
    testkit::PickerScript picker("TFormCX_CKDJ");
    TFormCG_DHD w(nullptr, *dm, false);
    EXPECT_EQ(w.PopupMenu1_DBD->text(), "调拨单(&T)");
    open(w, "N1");
    w.document().setHeaderValue("DWBM", "G1");
    RowSet& lines = w.document().lines();
    ASSERT_EQ(lines.count(), 1);

    // Amounts typed apart from quantity × price come as they stand.
    db::exec(conn(), "update DHD_MX set JE=39.99, HJ=39.99 where ID='O1' and YPBM='Y1'");
    picker.result = {{"ID", "O1"}};
    w.PopupMenu1_DHD->trigger();
    const RefPickRequest asked = picker.args.value("Request").value<RefPickRequest>();
    EXPECT_EQ(asked.deptCode, "PD1");
    EXPECT_EQ(asked.partnerCode, "G1");
    EXPECT_EQ(asked.source, RefSource::DHD);
    EXPECT_EQ(asked.mode, RefPickMode::Plain);
    ASSERT_EQ(lines.count(), 2) << "the empty line reused";
    EXPECT_EQ(line(w, 0, {"YPBM", "YPMC", "SL", "WDSL", "JS", "SS", "DJ", "JE", "HJ", "PFJ", "LSJ", "HYJ", "DWBM", "DWMC", "CB"}),
              "Y1/阿莫西林/4/4/0/4/10/39.99/39.99/12/15/14/G9/旧供货商/A");
    EXPECT_EQ(line(w, 1, {"YPBM", "SL", "WDSL", "DJ", "JE", "DWBM"}), "Y2/2/2/5/10/G2");
    w.PopupMenu1_DHD->trigger();
    ASSERT_EQ(lines.count(), 4) << "a second copy appends";
    EXPECT_EQ(line(w, 2, {"YPBM", "SL"}), "Y1/4");
    EXPECT_EQ(w.document().headerValue("ZSL").toDouble(), 12);
    EXPECT_EQ(w.document().headerValue("ZJE").toDouble(), 99.98);
    EXPECT_TRUE(w.document().calcEnabled);
    EXPECT_EQ(w.currentLine(), 0);

    picker.result = {{"ID", "B1"}};
    w.PopupMenu1_BHD->trigger();
    const RefPickRequest request = picker.args.value("Request").value<RefPickRequest>();
    EXPECT_EQ(request.source, RefSource::BHD);
    EXPECT_TRUE(request.partnerCode.isEmpty()) << "no supplier limit";
    ASSERT_EQ(lines.count(), 6);
    // Category then code: Y2 (01) before Y1 (02).
    EXPECT_EQ(line(w, 4, {"YPBM", "SL", "WDSL", "ZK", "DJ", "RT", "DWBM", "PFJ"}), "Y2/3/3/100/8/13/G2/9");
    EXPECT_EQ(line(w, 5, {"YPBM", "YPGG", "SL", "WDSL", "JS", "SS", "ZK", "DJ", "RT", "CB"}), "Y1/0.25g/15/15/1/5/100/10/13/A");
    EXPECT_EQ(lines.value(5, "JE").toDouble(), 150);
    EXPECT_GT(lines.value(5, "HJ").toDouble(), 150) << "priced with the rate";

    picker.result = {{"ID", "T1"}};
    w.PopupMenu1_DBD->trigger();
    EXPECT_EQ(picker.args.value("Request").value<RefPickRequest>().source, RefSource::DBD);
    ASSERT_EQ(lines.count(), 7);
    EXPECT_EQ(line(w, 6, {"YPBM", "SL", "WDSL"}), "Y2/2/2");
    EXPECT_EQ(stored("select count(*) from DHD_ZB where ID=:id", "N1").toInt(), 0) << "nothing saved";

    // Nothing chosen, no department, or an approved order: nothing happens.
    picker.result = {};
    w.PopupMenu1_DHD->trigger();
    EXPECT_EQ(lines.count(), 7);
    const int runs = picker.runs;
    w.document().setHeaderValue("BMBM", QString());
    w.cbBM->setCurrentIndex(-1);
    prompter.clear();
    w.PopupMenu1_BHD->trigger();
    EXPECT_EQ(picker.runs, runs);
    EXPECT_EQ(prompter.count(), 1);
    open(w, "O1");
    w.PopupMenu1_DHD->trigger();
    EXPECT_EQ(picker.runs, runs);
}

// The order's import: no row leaves the lines as they were; a row with only a barcode is
// completed from its medicine and priced at JJ with discount 100; packages make SL; a row with
// price and amount keeps them and gets HJ = JE + SE.
TEST_P(LineSourcesFormTest, OrderImportCompletesTheSheetsRows)
{
    SheetImport import;
    TFormCG_DHD w(nullptr, *dm, false);
    open(w, "N1");
    RowSet& lines = w.document().lines();
    w.tbImport->trigger();
    EXPECT_EQ(import.dialog.runs, 1);
    EXPECT_EQ(import.dialog.args.value("Key").toString(), "DHD");
    EXPECT_EQ(lines.count(), 1);
    EXPECT_TRUE(w.document().calcEnabled);

    import.sheet = {{{"YPTM", "690001"}, {"SL", 5}},
                    {{"YPBM", "Y2"}, {"SL", 0}, {"JS", 2}, {"SS", 3}, {"MJSL", 10}},
                    {{"YPBM", "Y2"}, {"YPMC", "表里的名称"}, {"SL", 2}, {"DJ", 7}, {"JE", 14}, {"SE", 1}}};
    w.tbImport->trigger();
    ASSERT_EQ(lines.count(), 4);
    EXPECT_EQ(line(w, 1, {"YPBM", "YPMC", "YPGG", "DWBM", "DWMC", "CB", "SL", "ZK", "DJ", "JE", "HJ"}),
              "Y1/阿莫西林/0.25g/G9/旧供货商/A/5/100/10/50/50");
    EXPECT_EQ(line(w, 2, {"YPBM", "SL", "DJ", "JE"}), "Y2/23/8/184");
    EXPECT_EQ(line(w, 3, {"YPMC", "SL", "DJ", "JE", "SE", "HJ"}), "表里的名称/2/7/14/1/15");
    EXPECT_EQ(line(w, 3, {"ID", "NB"}), "N1/4");
    EXPECT_EQ(w.document().headerValue("ZJE").toDouble(), 50 + 184 + 14);
    EXPECT_TRUE(w.document().calcEnabled);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
}

// Under GspCheck hand entry on a receipt waits for a copy from an order, in every way of entry;
// after the copy it is open, and another number closes it again.
TEST_P(LineSourcesFormTest, ReceiptHandEntryWaitsForAnOrderUnderGsp)
{
    storeOrder("O1");
    testkit::PickerScript drugs("TFormChoiceYP");
    drugs.act = [](Pickers::Request& r) { *r.codes = QStringList{"Y2"}; };
    testkit::PickerScript picker("TFormCX_CKDJ");
    const QString refusal = "根据GSP要求，必须先采购才能收货！\r正确的操作方法是：点击[参考]，选择相应的[采购订货单]。";
    TFormCG_SHD w(nullptr, *dm, false);
    open(w, "N1");
    w.document().setHeaderValue("DWBM", "G1");
    dm->Settings.GspCheck = true;
    const auto scan = [&](const QString& text) {
        w.Edit_TM->setText(text);
        w.EntryBoxEnter();
    };
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"grid", [&] { type(w, 0, "YPBM", "Y2"); }},
        {"picker", [&] { w.PickMedicinesClick(); }},
        {"code box", [&] { scan("690002"); }},
        {"trace code", [&] { scan("81234560000000000001"); }},
    };
    for (const auto& [what, enter] : ways) {
        SCOPED_TRACE(what);
        prompter.clear();
        enter();
        EXPECT_EQ(prompter.texts(), QStringList{refusal});
        EXPECT_EQ(prompter.last().caption, "提示：");
        EXPECT_EQ(w.document().lines().count(), 1);
        EXPECT_TRUE(line(w, 0, {"YPBM"}).isEmpty());
    }
    EXPECT_EQ(drugs.runs, 0);

    picker.result = {{"ID", "O1"}};
    w.PopupMenu1_DHD->trigger();
    ASSERT_EQ(w.document().lines().count(), 2);
    prompter.clear();
    type(w, 1, "YPBM", "Y2");
    EXPECT_EQ(line(w, 1, {"YPBM"}), "Y2");
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();

    dm->Settings.GspCheck = false;
    open(w, "N2");
    dm->Settings.GspCheck = true;
    prompter.clear();
    type(w, 0, "YPBM", "Y2");
    EXPECT_EQ(prompter.texts(), QStringList{refusal});
}

// A receipt copies an approved order of its department in the unreferenced-only mode: the
// order's supplier, every line with what is still to come (0 too) and the order line's prices;
// the save that would store a stocked line of quantity 0 is refused, and a saved receipt claims
// the order.
TEST_P(LineSourcesFormTest, ReceiptCopiesAnOrdersOpenQuantities)
{
    storeOrder("O1");
    testkit::PickerScript picker("TFormCX_CKDJ");
    picker.result = {{"ID", "O1"}, {"CopyMark", true}};
    TFormCG_SHD w(nullptr, *dm, false);
    EXPECT_TRUE(w.PopupMenu1_DHD->isEnabled());
    EXPECT_TRUE(w.tbImport->isEnabled());
    open(w, "N1");
    w.document().setHeaderValue("DWBM", "G2");
    w.PopupMenu1_DHD->trigger();
    const RefPickRequest asked = picker.args.value("Request").value<RefPickRequest>();
    EXPECT_EQ(asked.source, RefSource::DHD);
    EXPECT_EQ(asked.mode, RefPickMode::Unreferenced);
    EXPECT_EQ(asked.partnerCode, "G2");
    EXPECT_EQ(asked.deptCode, "PD1");
    EXPECT_TRUE(w.LinesFromSource);
    EXPECT_EQ(w.document().headerValue("DWBM").toString(), "G1");
    EXPECT_EQ(w.Edit_DWBM->text(), "G1");
    RowSet& lines = w.document().lines();
    ASSERT_EQ(lines.count(), 2);
    EXPECT_EQ(line(w, 0, {"YPBM", "SL", "JS", "SS", "DJ", "JE", "PFJ", "LSJ", "HYJ", "CB", "SCPH"}), "Y1/3/0/3/10/30/1/2/3/A/");
    EXPECT_EQ(line(w, 1, {"YPBM", "SL", "JE"}), "Y2/0/0");
    EXPECT_EQ(w.document().headerValue("ZJE").toDouble(), 30);

    // Still offered until the save claims it, the same order is refused a second time: its
    // quantities would count twice.
    prompter.clear();
    w.PopupMenu1_DHD->trigger();
    EXPECT_EQ(prompter.texts(), QStringList{"该单据已经参考过！"});
    EXPECT_EQ(lines.count(), 2);
    EXPECT_EQ(w.document().headerValue("ZJE").toDouble(), 30);

    // The fully delivered line is refused by the save: nothing stored, the order not claimed.
    lines.setValue(0, "SCPH", "B1");
    lines.setValue(0, "YXQZ", QDateTime(QDate(2027, 1, 1), QTime()));
    prompter.clear();
    EXPECT_FALSE(w.document().Save(GoodsDocument::SaveMode::Button, &w).ok);
    EXPECT_EQ(prompter.texts(), QStringList{"当前行的[数量]还没有填写呢！"});
    EXPECT_EQ(stored("select count(*) from SHD_ZB where ID=:id", "N1").toInt(), 0);
    EXPECT_EQ(stored("select YY from DHD_ZB where ID=:id", "O1").toString(), "F");
    w.document().RemoveLine(1, &w);
    prompter.clear();
    ASSERT_TRUE(w.document().Save(GoodsDocument::SaveMode::Button, &w).ok) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(stored("select YY from DHD_ZB where ID=:id", "O1").toString(), "T");
    EXPECT_EQ(stored("select SL from SHD_MX where ID=:id", "N1").toDouble(), 3);
}

// The receipt's import completes lines with a code from their medicine (empty fields only),
// discount 100 and the default rate; a sheet of no rows changes nothing.
TEST_P(LineSourcesFormTest, ReceiptImportCompletesByCode)
{
    SheetImport import;
    TFormCG_SHD w(nullptr, *dm, false);
    open(w, "N1");
    RowSet& lines = w.document().lines();
    w.tbImport->trigger();
    EXPECT_EQ(import.dialog.args.value("Key").toString(), "SHD");
    EXPECT_EQ(lines.count(), 1);
    import.sheet = {{{"YPBM", "Y1"}, {"SL", 12}}, {{"YPTM", "690002"}, {"SL", 1}}};
    w.tbImport->trigger();
    ASSERT_EQ(lines.count(), 3);
    EXPECT_EQ(line(w, 1, {"YPMC", "YXQX", "MJSL", "CB", "SL", "JS", "SS", "ZK", "RT", "DJ", "JE"}),
              "阿莫西林/360/10/A/12/1/2/100/13/10/120");
    EXPECT_EQ(line(w, 2, {"YPBM", "YPMC", "DJ"}), "//") << "the receipt completes by code only";
    EXPECT_EQ(w.document().headerValue("ZJE").toDouble(), 120);
    EXPECT_TRUE(w.document().calcEnabled);
}

INSTANTIATE_BOTH_KINDS(LineSourcesFormTest);

// Hand entry on a receipt: only the supplier is required; a filled line is one loose piece at
// the tracking price (else JJ) with discount 100 and no batch; a trace code typed into the code
// cell finds its medicine by the code's first 7 characters within gtin and takes the platform's
// batch; in the code box +12 is a quantity, 3.5 a price and 35 a barcode. A batch typed on a
// line kept by moving average is dropped, an expiry only taken with a shelf life, and a
// production date fills the expiry from it.
TEST_P(LineSourcesFormTest, ReceiptHandEntryFillsAndTypingRules)
{
    db::exec(conn(), "update BM_YP set gtin='8123456' where BM='Y1'");
    db::exec(conn(), "update BM_YP set TM='35' where BM='Y2'");
    testkit::FakeWebPeer peer;
    useFakeCloud(peer);
    peer.answerJson("/api/DrugTrace/GetDrugInfo",
                    R"({"code":200,"data":{"batch_no":"P1","produce_date":"2024-01-01","expiry_date":"2026-01-01"}})");
    TFormCG_SHD w(nullptr, *dm, false);
    open(w, "N1");
    w.document().setHeaderValue("DWBM", "G1");
    w.document().setHeaderValue("BMBM", QString());
    RowSet& lines = w.document().lines();
    prompter.clear();
    type(w, 0, "YPBM", "81234560000000000001");
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(line(w, 0, {"YPBM", "SL", "SS", "ZK", "DJ", "JE", "SCPH"}), "Y1/1/1/100/10/10/P1");
    EXPECT_EQ(lines.value(0, "YXQZ").toDate(), QDate(2026, 1, 1));

    const auto scan = [&](const QString& text) {
        w.Edit_TM->setText(text);
        w.EntryBoxEnter();
    };
    scan("+12");
    EXPECT_EQ(line(w, 0, {"SL", "JE"}), "12/120");
    scan("3.5");
    EXPECT_EQ(line(w, 0, {"DJ", "JE"}), "3.5/42");
    scan("35");
    ASSERT_EQ(lines.count(), 2);
    EXPECT_EQ(line(w, 1, {"YPBM", "SL", "SS", "ZK", "DJ"}), "Y2/1/1/100/8");

    type(w, 1, "SCPH", "M1");
    EXPECT_TRUE(line(w, 1, {"SCPH"}).isEmpty()) << "no batch on a moving-average line";
    type(w, 1, "YXQZ", "2027-01-01");
    EXPECT_TRUE(lines.value(1, "YXQZ").isNull()) << "no shelf life, no expiry";
    type(w, 0, "SCPH", "B7");
    EXPECT_EQ(line(w, 0, {"SCPH"}), "B7");
    lines.setValue(0, "YXQZ", QVariant());
    type(w, 0, "SCRQ", "2024-03-01");
    EXPECT_EQ(lines.value(0, "YXQZ").toDate(), QDate(2025, 2, 24)) << "360 days on";
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
}

// The order's side panel follows the current line's medicine: moving between two lines of one
// medicine reads nothing again, a line without medicine leaves the panel as it was. The history
// lists the latest stock-ins within the operator's departments (prices hidden without the cost
// right); the stock and the sales are of the stock department when per department is ticked,
// else of all; a days box of "0" or no number shows no sales.
TEST_P(LineSourcesFormTest, OrderSidePanelFollowsTheCurrentMedicine)
{
    db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL) values "
                     "('PD1', 'K1', 'Y1', 'B1', 'R1', 5, 5), ('PD1', 'K2', 'Y1', 'B2', 'R2', 9, 7), "
                     "('PD2', 'K3', 'Y1', 'B3', 'R3', 100, 100)");
    db::exec(conn(), "insert into RKD_ZB (ID, RQ, BMBM, DWMC, JBRMC, SH) values "
                     "('R1', '2024-04-01 00:00:00', 'PD1', '甲供货商', '张三', 'T'), "
                     "('R2', '2024-05-01 00:00:00', 'PD2', '乙供货商', '李四', 'F'), "
                     "('R3', '2024-05-02 00:00:00', 'PD9', '别家', '王五', 'T')");
    db::exec(conn(), "insert into RKD_MX (ID, XH, NB, YPBM, SL, DJ, JE) values ('R1', 1, 1, 'Y1', 10, 9, 90), "
                     "('R2', 2, 1, 'Y1', 20, 8, 160), ('R3', 3, 1, 'Y1', 30, 7, 210)");
    db::exec(conn(), "insert into XSD_ZB (ID, RQ, BMBM, SH) values ('X1', '2024-05-06 15:00:00', 'PD1', 'F'), "
                     "('X2', '2024-04-06 00:00:00', 'PD1', 'T'), ('X3', '2024-04-05 00:00:00', 'PD1', 'T'), "
                     "('X4', '2024-05-01 00:00:00', 'PD2', 'T'), ('X5', '2024-05-01 00:00:00', 'PD9', 'T')");
    db::exec(conn(), "insert into XSD_MX (ID, XH, NB, YPBM, SL) values ('X1', 1, 1, 'Y1', 2), ('X2', 2, 1, 'Y1', 3), "
                     "('X3', 3, 1, 'Y1', 50), ('X4', 4, 1, 'Y1', 4), ('X5', 5, 1, 'Y1', 60)");
    TFormCG_DHD w(nullptr, *dm, false);
    w.CheckBox_CGJL->setChecked(true);
    w.CheckBox_KCSL->setChecked(true);
    w.Edit_Days1->setText("30");
    open(w, "N1");
    // The panel reads as an operator of two departments.
    const QString login = dm->LoginName;
    dm->LoginName = "buyer";
    dm->DeptRights = "'PD1','PD2'";
    RowSet& lines = w.document().lines();
    ASSERT_EQ(lines.count(), 1);
    lines.setValue(0, "YPBM", "Y1");
    lines.setValue(w.document().AppendLine(), "YPBM", "Y1");
    w.document().AppendLine();
    w.setCurrentLine(0);
    w.RefreshSidePanel(true);
    EXPECT_EQ(w.Edit_KCSL->text(), "12") << "PD1's available stock";
    EXPECT_EQ(w.Edit_XSSL->text(), "5") << "today and 30 days back, approved or not";
    const RowSet& history = static_cast<RowSetModel*>(w.DBGridEh_CGJL->model())->rowSet();
    ASSERT_EQ(history.count(), 2) << "not the other department's";
    EXPECT_EQ(history.value(0, "ID").toString(), "R2");
    EXPECT_EQ(history.value(1, "DWMC").toString(), "甲供货商");
    EXPECT_TRUE(history.columns()[history.columnIndex("DJ")].display.visible);

    const int reads = w.SidePanelReads;
    w.setCurrentLine(1);
    EXPECT_EQ(w.SidePanelReads, reads) << "the same medicine";
    w.setCurrentLine(2);
    EXPECT_EQ(w.SidePanelReads, reads) << "no medicine reads nothing";
    EXPECT_EQ(static_cast<RowSetModel*>(w.DBGridEh_CGJL->model())->rowSet().count(), 0) << "and shows no history";
    EXPECT_EQ(w.Edit_KCSL->text(), "12") << "the boxes keep what they showed";
    w.setCurrentLine(0);
    EXPECT_EQ(w.SidePanelReads, reads + 1) << "back on the medicine: read again";
    EXPECT_EQ(static_cast<RowSetModel*>(w.DBGridEh_CGJL->model())->rowSet().count(), 2);

    w.CheckBox_KCSL->setChecked(false);
    EXPECT_EQ(w.Edit_KCSL->text(), "112");
    EXPECT_EQ(w.Edit_XSSL->text(), "9") << "every permitted department's sales";
    for (const char* days : {"0", "x", ""}) {
        SCOPED_TRACE(days);
        w.Edit_Days1->setText(days);
        w.RefreshSidePanel(true);
        EXPECT_TRUE(w.Edit_XSSL->text().isEmpty());
    }
    w.CheckBox_CGJL->setChecked(false);
    EXPECT_EQ(static_cast<RowSetModel*>(w.DBGridEh_CGJL->model())->rowCount(), 0);

    dm->LoginName = login;
    dm->Settings.HideCost = true;
    TFormCG_DHD hidden(nullptr, *dm, false);
    hidden.CheckBox_CGJL->setChecked(true);
    open(hidden, "N2");
    hidden.document().lines().setValue(0, "YPBM", "Y1");
    hidden.RefreshSidePanel(true);
    const RowSet& shown = static_cast<RowSetModel*>(hidden.DBGridEh_CGJL->model())->rowSet();
    ASSERT_GT(shown.count(), 0);
    EXPECT_FALSE(shown.columns()[shown.columnIndex("DJ")].display.visible);
    EXPECT_FALSE(shown.columns()[shown.columnIndex("JE")].display.visible);
}

// The wholesaler's stock at the fake peer: a medicine with a wholesaler code gets its stock, one
// without -1 (blue), a line with 0 is red; a failed call is unknown, not 0: the line keeps its
// value and no colour, and one message names the failure. The fetched stock is stored with the
// next save. Submitting an order that is not approved does nothing; an approved one is sent.
TEST_P(LineSourcesFormTest, WholesalerStockAndSubmit)
{
    testkit::FakeWebPeer peer;
    peer.route(QStringLiteral(".test"));
    dm->IniDefault->WriteString("SK", "ServerAddr", "sk.test");
    db::exec(conn(), "update BM_YP set SKBM='SK1' where BM='Y1'");
    db::exec(conn(), "update BM_BM set DWBH='KH01' where BM='PD1'");
    db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG, KMBM, KMQC, KM1BM) values "
                     "('01', '现金', 0, 'T', '1001', '库存现金', '1001')");
    dm->Settings.JSFS = "01";
    TFormCG_DHD w(nullptr, *dm, false);
    ASSERT_TRUE(w.btSkStock->isEnabled());
    open(w, "N1");
    RowSet& lines = w.document().lines();
    lines.setValue(0, "YPBM", "Y1");
    lines.setValue(0, "SL", 2);
    const int other = w.document().AppendLine();
    lines.setValue(other, "YPBM", "Y2");
    lines.setValue(other, "SL", 1);
    const auto colour = [&](int row) {
        const QVariant c = w.grid().model()->data(w.grid().model()->index(row, 0), Qt::ForegroundRole);
        return c.isValid() ? c.value<QColor>().name() : QString("none");
    };
    EXPECT_EQ(colour(0), "none") << "not coloured before a fetch";

    peer.answer("/webService/GetString", {200, "7"});
    w.btSkStock->click();
    EXPECT_EQ(line(w, 0, {"KCSL"}), "7");
    EXPECT_EQ(line(w, 1, {"KCSL"}), "-1");
    EXPECT_EQ(colour(0), "none");
    EXPECT_EQ(colour(1), QColor(Qt::blue).name());
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
    const int added = w.document().AppendLine();
    EXPECT_EQ(colour(added), QColor(Qt::red).name()) << "an empty KCSL counts as 0";
    w.document().RemoveLine(added, &w);

    peer.answer("/webService/GetString", {200, "0"});
    w.btSkStock->click();
    EXPECT_EQ(colour(0), QColor(Qt::red).name());

    peer.answer("/webService/GetString", {200, "abc"});
    w.btSkStock->click();
    EXPECT_EQ(line(w, 0, {"KCSL"}), "0") << "unchanged";
    EXPECT_EQ(colour(0), "none") << "unknown, not out of stock";
    EXPECT_EQ(colour(1), QColor(Qt::blue).name());
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("获取上游企业库存数量失败！"));

    peer.answer("/webService/GetString", {200, "5"});
    w.btSkStock->click();
    prompter.clear();
    w.btSkSubmit->click();
    EXPECT_EQ(prompter.count(), 0) << "not approved: nothing";
    const int calls = int(peer.requests().size());
    ASSERT_TRUE(w.document().Save(GoodsDocument::SaveMode::Approve, &w).ok) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(stored("select KCSL from DHD_MX where ID=:id and YPBM='Y1'", "N1").toDouble(), 5);
    w.btOKClick();
    ASSERT_TRUE(w.document().approved()) << prompter.texts().join("|").toStdString();
    peer.answer("/webService/ExecSave", {200, R"({"code":1,"message":"ok"})"});
    prompter.clear();
    w.btSkSubmit->click();
    EXPECT_EQ(prompter.texts(), QStringList{"提交成功！"});
    EXPECT_EQ(int(peer.requests().size()), calls + 1);
    peer.answer("/webService/ExecSave", {200, R"({"code":0,"message":"库存不足"})"});
    prompter.clear();
    w.btSkSubmit->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains("库存不足"));
}

// The wholesaler's bill picker at the fake peer: bills of one date in bill-number order, a
// second fetch replacing the rows, an empty answer keeping them, a department without customer
// number told plainly; Esc returns nothing, Ctrl+Enter the current bill.
TEST_P(LineSourcesFormTest, WholesalerBillPickerFetchesReplacesAndChooses)
{
    testkit::FakeWebPeer peer;
    peer.route(QStringLiteral(".test"));
    dm->IniDefault->WriteString("SK", "ServerAddr", "sk.test");
    ASSERT_TRUE(BLL_3::HasSkServerAddr(*dm->IniDefault));
    db::exec(conn(), "update BM_BM set DWBH='KH01' where BM='PD1'");
    purchasing::TFormCX_SK_CKD w(nullptr, *dm, "PD1");
    EXPECT_EQ(w.windowTitle(), "参考时空软件上游企业出库单");
    const auto shown = [&] {
        QStringList ids;
        for (int r = 0; r < w.bills().count(); ++r)
            ids << w.bills().value(r, "RQ").toString() + " " + w.bills().value(r, "ID").toString();
        return ids.join('|');
    };
    peer.answer("/webService/GetAll", {200, R"([{"djbh":"CK2","rq":"2024-05-02"},{"djbh":"CK9","rq":"2024-05-01"},)"
                                            R"({"djbh":"CK1","rq":"2024-05-02"}])"});
    w.tbHZ->click();
    EXPECT_EQ(shown(), "2024-05-01 CK9|2024-05-02 CK1|2024-05-02 CK2");
    EXPECT_TRUE(QJsonDocument::fromJson(peer.last().body).object().value("limit").toString().contains("'KH01'"));
    peer.answer("/webService/GetAll", {200, R"([{"djbh":"CK5","rq":"2024-05-03"}])"});
    w.tbHZ->click();
    EXPECT_EQ(shown(), "2024-05-03 CK5") << "replaced, not appended";
    peer.answer("/webService/GetAll", {200, ""});
    w.tbHZ->click();
    EXPECT_EQ(shown(), "2024-05-03 CK5") << "an empty answer keeps the list";
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join("|").toStdString();
    peer.answer("/webService/GetAll", {200, "not json"});
    w.tbHZ->click();
    EXPECT_EQ(shown(), "2024-05-03 CK5") << "an unreadable answer keeps the list";
    EXPECT_EQ(prompter.texts(), QStringList{"上游企业出库单列表的返回内容无法识别！"});
    prompter.clear();

    testkit::onNextModal([](QWidget* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(w.exec(), QDialog::Rejected);
    EXPECT_TRUE(w.ChosenBillNo.isEmpty());
    testkit::onNextModal([&](QWidget*) { QTest::keyClick(w.DBGridEh1->view(), Qt::Key_Return, Qt::ControlModifier); });
    EXPECT_EQ(w.exec(), QDialog::Accepted);
    EXPECT_EQ(w.ChosenBillNo, "CK5");

    purchasing::TFormCX_SK_CKD other(nullptr, *dm, "PD2");
    other.tbHZ->click();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains("PD2")) << prompter.last().text.toStdString();
    EXPECT_EQ(other.bills().count(), 0);
}

// The trace platform's bill picker: the bills of the supplier's platform id; the platform's
// refusal (its own message) leaves an empty list; choosing gives the number and the sender.
TEST_P(LineSourcesFormTest, TraceBillPickerEmptiesOnRefusal)
{
    testkit::FakeWebPeer peer;
    useFakeCloud(peer);
    peer.answerJson("/api/DrugTrace/GetUpoutBills",
                    R"({"code":200,"data":[{"bill_no":"U2","bill_date":"2024-05-02","from_user_id":"S1","from_user_name":"甲"},)"
                    R"({"bill_no":"U1","bill_date":"2024-05-02","from_user_id":"S1","from_user_name":"甲"}]})");
    purchasing::TFormCX_UperBill w(nullptr, *dm, "S1");
    EXPECT_EQ(w.windowTitle(), "<<码上放心>>上游企业出库单");
    w.tbHZ->click();
    ASSERT_EQ(w.bills().count(), 2);
    EXPECT_EQ(w.bills().value(0, "bill_no").toString(), "U1");
    EXPECT_TRUE(peer.last().query.contains("from_user_id=S1"));
    w.tbChoiceClick();
    EXPECT_EQ(w.ChosenBillNo, "U1");
    EXPECT_EQ(w.ChosenFromUserId, "S1");
    EXPECT_EQ(w.result(), QDialog::Accepted);

    peer.answerJson("/api/DrugTrace/GetUpoutBills", R"({"code":500,"msg":"无权限"})");
    w.tbHZ->click();
    EXPECT_EQ(w.bills().count(), 0);
    EXPECT_EQ(prompter.count(), 1) << "the platform's message only";
}

// The receipt's copy of a wholesaler bill at the fake peer: the bill picked for the stock
// department, its elements matched by SKBM; the batch only on an "A" line and the dates only
// with a shelf life, the price "dj" priced with discount 100; an element matching no medicine
// adds no line and is listed after the copy; the supplier stays.
TEST_P(LineSourcesFormTest, ReceiptCopiesAWholesalerBill)
{
    testkit::FakeWebPeer peer;
    peer.route(QStringLiteral(".test"));
    dm->IniDefault->WriteString("SK", "ServerAddr", "sk.test");
    db::exec(conn(), "update BM_YP set SKBM='SK1' where BM='Y1'");
    db::exec(conn(), "update BM_YP set SKBM='SK2' where BM='Y2'");
    testkit::PickerScript picker("TFormCX_SK_CKD");
    picker.result = {{"ID", "CK1"}};
    TFormCG_SHD w(nullptr, *dm, false);
    ASSERT_TRUE(w.PopupMenu1_SK_CKD->isEnabled());
    open(w, "N1");
    w.document().setHeaderValue("DWBM", "G2");
    peer.answer("/webService/GetAll",
                {200, R"([{"spid":"SK1","pihao":"P7","baozhiqi":"2024-01-02","sxrq":"2026-01-01","shl":"4","dj":"9.5"},)"
                      R"({"spid":"SK9","pihao":"","shl":"1","dj":"1"},)"
                      R"({"spid":"SK2","pihao":"P8","baozhiqi":"2024-01-02","sxrq":"2026-01-01","shl":3,"dj":2}])"});
    QString listed;
    readNextTextDialog(listed);
    w.PopupMenu1_SK_CKD->trigger();
    EXPECT_EQ(picker.args.value("Dept").toString(), "PD1");
    EXPECT_TRUE(QJsonDocument::fromJson(peer.last().body).object().value("limit").toString().contains("CK1"));
    RowSet& lines = w.document().lines();
    ASSERT_EQ(lines.count(), 2);
    EXPECT_EQ(line(w, 0, {"YPBM", "CB", "SCPH", "SL", "ZK", "DJ", "JE", "PFJ", "LSJ"}), "Y1/A/P7/4/100/9.5/38/12/15");
    EXPECT_EQ(lines.value(0, "YXQZ").toDate(), QDate(2026, 1, 1));
    EXPECT_EQ(line(w, 1, {"YPBM", "CB", "SCPH", "SL", "DJ", "JE"}), "Y2/M//3/2/6");
    EXPECT_TRUE(lines.value(1, "YXQZ").isNull()) << "no shelf life";
    EXPECT_TRUE(listed.contains("药品编码：SK9")) << listed.toStdString();
    EXPECT_EQ(w.document().headerValue("DWBM").toString(), "G2");
    EXPECT_EQ(w.document().headerValue("ZJE").toDouble(), 44);

    // An answer that is not the promised array copies nothing and says so.
    peer.answer("/webService/GetAll", {200, R"({"oops":1})"});
    prompter.clear();
    w.PopupMenu1_SK_CKD->trigger();
    EXPECT_EQ(lines.count(), 2);
    EXPECT_EQ(prompter.texts(), QStringList{"上游企业出库单的返回内容无法识别，未复制任何药品！"});
}

// The receipt's copy of a trace-platform bill: the supplier's platform id asked for, each
// element's medicine by approval number and trace-code prefix; the second element's medicine is
// missing, so the third adds no line although found, and the second is listed; the sender
// becomes the supplier.
TEST_P(LineSourcesFormTest, ReceiptCopiesATraceBillUpToTheFirstMissingMedicine)
{
    db::exec(conn(), "update BM_YP set PZWH='H1', gtin='8123456' where BM='Y1'");
    db::exec(conn(), "update BM_YP set PZWH='H2', gtin='' where BM='Y2'");
    db::exec(conn(), "update BM_WLDW set DWBH='S-1' where BM='G1'");
    db::exec(conn(), "update BM_WLDW set DWBH='S-2' where BM='G2'");
    testkit::FakeWebPeer peer;
    useFakeCloud(peer);
    peer.answerJson("/api/DrugTrace/GetUpoutDetail",
                    R"({"code":200,"data":[)"
                    R"({"approvalNo":"H1","prodName":"阿莫西林","produceBatchNo":"T1","produceDate":"2024-01-01",)"
                    R"("validEndDate":"2026-06-30","leastPkgAmount":20,"codeInfoListDtoList":[{"code":"81234560000000000009"}]},)"
                    R"({"approvalNo":"H9","prodName":"无此药","codeInfoListDtoList":[{"code":"99999990000000000001"}]},)"
                    R"({"approvalNo":"H2","prodName":"阿司匹林","leastPkgAmount":5,"codeInfoListDtoList":[]}]})");
    testkit::PickerScript picker("TFormCX_UperBill");
    picker.result = {{"BillNo", "U1"}, {"FromUserId", "S-1"}};
    TFormCG_SHD w(nullptr, *dm, false);
    open(w, "N1");
    w.document().setHeaderValue("DWBM", "G2");
    QString listed;
    readNextTextDialog(listed);
    w.PopupMenu1_UP_CKD->trigger();
    EXPECT_EQ(picker.args.value("SupplierId").toString(), "S-2");
    EXPECT_TRUE(peer.last().query.contains("from_user_id=S-1"));
    RowSet& lines = w.document().lines();
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(line(w, 0, {"YPBM", "SCPH", "SL", "JS", "SS", "ZK", "RT", "DJ", "JE"}), "Y1/T1/20/2/0/100/13/10/200");
    EXPECT_EQ(lines.value(0, "YXQZ").toDate(), QDate(2026, 6, 30));
    EXPECT_TRUE(listed.contains("未在[药品资料]中找到以下追溯码对应的药品信息："));
    EXPECT_TRUE(listed.contains("无此药"));
    EXPECT_TRUE(listed.contains("9999999"));
    EXPECT_FALSE(listed.contains("阿司匹林"));
    EXPECT_EQ(w.document().headerValue("DWBM").toString(), "G1") << "the sender's partner";

    // The supplier's platform id cannot be read: told like a failed read, the picker stays shut.
    db::exec(conn(), "drop table BM_WLDW");
    const int runs = picker.runs;
    prompter.clear();
    w.PopupMenu1_UP_CKD->trigger();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("读取参考单据失败！")) << prompter.last().text.toStdString();
    EXPECT_EQ(picker.runs, runs);
    EXPECT_EQ(lines.count(), 1);
}
