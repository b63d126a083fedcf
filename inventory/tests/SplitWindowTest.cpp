/*
 * Drives the split's windows the way a user would and checks what they fill in, say, store and
 * post. The tests cover the back office form, the form that defines a package's outputs, the
 * till's dialog and the till sale that opens it, and the printout. Input goes through the edit
 * boxes, the grid's model or the form's own handlers; the outcome is read from the form's
 * document, from the messages that prompter collected and from the database. Since prompter keeps
 * adding up messages, it is cleared before each step whose messages are compared.
 */
#include "KC_CLDForm.h"
#include "SplitDefinitionForm.h"

#include "DataModuleTest.h"
#include "KeysIntoFocus.h"
#include "Modal.h"
#include "PdfText.h"
#include "print/CurrentPrinter.h"
#include "XS_XSD_POSForm.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace inventory;

namespace {

// A store D1 with warehouse K1 and its splitter E0, a clinic section C1 under it; the box P (by
// batch, JP AMXH) splits into tablets T, a cup U and leaflets V at 33.33, 33.33 and 33.34; P is
// in K1 as B1 (2 at 10, expiring first) and B2 (3 at 12). Q (one row per warehouse) splits into
// T alone; M has no definition; Z is not in stock.
class SplitWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "D1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 3, 1);
        dm->Settings.PriceDecimals = 4;
        dm->Settings.QtyDecimals = 2;
        // C1's FL is D1, which is why the till's dialog opened for C1 works on D1's stock.
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('D1', '门店', '*', 0, '自营', 'T', ''), "
                         "('C1', '诊室', 'D1', 1, '科室', 'T', '')");
        db::exec(conn(), "insert into BM_CK (BM, MC, BMBM, QY_FLAG) values ('K1', '常温库', 'D1', 'T')");
        db::exec(conn(), "insert into BM_YG (BM, MC, BMBM, QY_FLAG, GW) values ('E0', '张三', 'D1', 'T', '库管岗')");
        // JP is the short code the tests type, so AMXH finds P and AMXP finds T. CB_FLAG decides
        // how a package is held: 'A' asks for a batch, 'M' keeps one row per warehouse and locks
        // the batch box.
        db::exec(conn(), "insert into BM_YP (BM, MC, JP, TM, QY_FLAG, YXQX, CB_FLAG, JJ, JLDW, HWBH, LSJ, RT, MJSL) values "
                         "('P', '阿莫西林盒', 'AMXH', 'TM-P', 'T', 0, 'A', 9, '盒', '', 30, 0, 1), "
                         "('T', '阿莫西林片', 'AMXP', 'TM-T', 'T', 720, 'A', 1, '片', 'A-01', 1.5, 0, 1), "
                         "('U', '量杯', 'LB', 'TM-U', 'T', 0, 'A', 0, '个', '', 1, 0, 1), "
                         "('V', '说明书', 'SMS', 'TM-V', 'T', 0, 'N', 0, '张', '', 0, 0, 1), "
                         "('Q', '棉签包', 'MQB', '', 'T', 0, 'M', 0, '包', '', 5, 0, 1), "
                         "('M', '单品', 'DP', '', 'T', 0, 'A', 0, '盒', '', 5, 0, 1), "
                         "('Z', '无货', 'WH', '', 'T', 0, 'A', 0, '盒', '', 5, 0, 1)");
        define("P", {{"T", 10, 33.33}, {"U", 1, 33.33}, {"V", 2, 33.34}});
        define("Q", {{"T", 5, 100}});
        // B1 expires two years before B2, so it is the batch a newly entered package starts with,
        // although B2 holds more boxes.
        stock("P", "B1", 2, 10, "2025-01-01");
        stock("P", "B2", 3, 12, "2027-01-01");
        stock("Q", "", 4, 2, "2026-01-01");
        stock("M", "M1", 4, 2, "2026-01-01");
    }
    // Each output is a code, a quantity per package and a cost share in percent. YPMC is filled
    // with the code, so a name shown by a form from YP_SPLIT would differ from the one in BM_YP.
    void define(const char* package, const QList<std::tuple<const char*, double, double>>& outputs)
    {
        for (const auto& [code, number, share] : outputs)
            db::exec(conn(), "insert into YP_SPLIT (YPBM, SPLIT_YPBM, YPMC, JLDW, SPLIT_NUM, CBBL) "
                             "values (:p, :c, :c, '个', :n, :s)",
                     {{"p", package}, {"c", code}, {"n", number}, {"s", share}});
    }
    void stock(const char* ypbm, const char* scph, double kysl, double cbjj, const char* yxqz, const char* ck = "K1")
    {
        db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, SCRQ, YXQZ) "
                         "values ('D1', :ck, :mc, :yp, :ph, '', :sl, :sl, :je, :cb, :sc, :xq)",
                 {{"ck", ck}, {"mc", QString(ck) == "K1" ? "常温库" : "阴凉库"}, {"yp", ypbm}, {"ph", scph}, {"sl", kysl},
                  {"je", kysl * cbjj}, {"cb", cbjj}, {"sc", QDateTime(QDate(2023, 12, 1), QTime(0, 0))},
                  {"xq", QDateTime(QDate::fromString(yxqz, "yyyy-MM-dd"), QTime(0, 0))}});
    }
    static QStringList lines(TFormKC_CLD& w)
    {
        const RowSet& l = w.document().lines();
        QStringList out;
        const auto n = [](const QVariant& v) { return QString::number(v.toDouble()); };
        for (int r = 0; r < l.count(); ++r)
            out << QString("%1 %2 %3@%4=%5")
                       .arg(l.value(r, "YPBM").toString().trimmed(), l.value(r, "SCPH").toString().trimmed(),
                            n(l.value(r, "SL")), n(l.value(r, "DJ")), n(l.value(r, "JE")));
        return out;
    }
    static double header(TFormKC_CLD& w, const char* column) { return w.document().headerValue(column).toDouble(); }
    // setText() clears the modified flag and does not emit editingFinished, so both are done by
    // hand. Without them the form would not take the text for something the user typed.
    static void type(QLineEdit* box, const QString& text)
    {
        box->setText(text);
        box->setModified(true);
        Q_EMIT box->editingFinished();
    }
    // Goes through the view's model in the edit role, as a cell editor does, so that the form's
    // reaction to an edit runs. The column number comes from the row set, so the model must keep
    // the row set's column order.
    static void typeCell(TFormKC_CLD& w, int row, const char* field, const QString& text)
    {
        auto* model = w.grid().view()->model();
        model->setData(model->index(row, w.document().lines().columnIndex(field)), text, Qt::EditRole);
    }
    double stockOf(const char* drug, const char* batch, const char* ck = "K1")
    {
        return db::scalar(conn(), "select KYSL from KC_KCDTB where YPBM=:yp and SCPH=:ph and CKBM=:ck",
                          {{"yp", drug}, {"ph", batch}, {"ck", ck}})
            .toDouble();
    }
};

}  // namespace

// After 新增 the package is typed in at once, not onto the end of the new number.
TEST_P(SplitWindowTest, TypingAfterNewNamesThePackage)
{
    TFormKC_CLD w(nullptr, *dm, false);
    // Qt reports a focus widget for the active window alone, so the form has to be shown and
    // active before the focus can be checked or typed into.
    ASSERT_TRUE(testkit::ShowActive(w));
    const QString id = testkit::PressNew(w);
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(w.document().isNew());
    EXPECT_EQ(QApplication::focusWidget(), w.DBEdit_BM);
    testkit::TypeIntoFocus("AMXH", Qt::Key_Tab);
    EXPECT_EQ(w.Edit_ID->text(), id);
    EXPECT_EQ(w.document().headerValue("YPBM").toString(), "P");
    EXPECT_EQ(w.document().lines().count(), 3);
}

// The package typed fills the header from its earliest batch and the lines from its definition,
// the first output taking the remainder; the quantity multiplies everything; a typed amount
// returns and a typed price stays; another batch rebuilds the lines for the quantity; approved,
// the package leaves and the outputs enter under its batch; unapproved, all returns.
TEST_P(SplitWindowTest, ThePackageAndItsQuantityFillTheSplit)
{
    TFormKC_CLD w(nullptr, *dm, false);
    // C1 is the number of the split here, not the clinic section with the same code. The window is
    // not shown, so no focus leaves the box and its exit handler is called by hand.
    w.Edit_ID->setText("C1");
    w.Edit_IDExit();
    ASSERT_TRUE(w.document().isOpen());
    EXPECT_EQ(w.document().lines().count(), 0) << "a new split starts without lines";
    EXPECT_EQ(w.document().headerValue("CKBM").toString(), "K1");
    prompter.clear();
    type(w.DBEdit_BM, "AMXH");
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(w.document().headerValue("YPBM").toString(), "P");
    EXPECT_EQ(w.document().headerValue("SCPH").toString(), "B1");
    EXPECT_EQ(w.DBEdit_YPMC->text(), "阿莫西林盒");
    EXPECT_EQ(w.DBEdit_YXQZ->text(), "2025-01-01");
    EXPECT_FALSE(w.DBEdit_PH->isReadOnly()) << "a batch package takes a typed batch";
    // Each share of 10 rounds to 3.33, and T takes the missing 0.01. The prices come from the
    // amounts before that: 3.33 / 10 = 0.333 for T and 3.33 / 2 = 1.665 for V.
    EXPECT_EQ(lines(w), QStringList({"T B1 10@0.333=3.34", "U B1 1@3.33=3.33", "V B1 2@1.665=3.33"}));
    const RowSet& l = w.document().lines();
    EXPECT_EQ(l.value(0, "YPTM").toString(), "TM-T");
    EXPECT_EQ(l.value(0, "HWBH").toString(), "A-01");
    EXPECT_EQ(l.value(0, "YXQX").toInt(), 720);
    EXPECT_EQ(l.value(2, "CB").toString(), "N");

    // At 30 the shares are 9.999, 9.999 and 10.002, which all round to 10, so there is no
    // remainder this time and T's price is a plain 10 / 30 = 0.3333.
    type(w.DBEdit_SL, "3");
    EXPECT_EQ(header(w, "JE"), 30);
    EXPECT_EQ(lines(w), QStringList({"T B1 30@0.3333=10", "U B1 3@3.3333=10", "V B1 6@1.6667=10"}));
    typeCell(w, 1, "JE", "5");
    EXPECT_EQ(lines(w)[1], "U B1 3@3.3333=10") << "a typed amount returns to keep the total";
    typeCell(w, 2, "DJ", "2");
    EXPECT_EQ(lines(w)[2], "V B1 6@2=10") << "a typed price stays";

    // The new batch costs 12, so 3 boxes make 36 and each output 12. The quantity typed earlier is
    // kept, while the prices are worked out afresh.
    type(w.DBEdit_PH, "B2");
    EXPECT_EQ(header(w, "DJ"), 12);
    EXPECT_EQ(header(w, "JE"), 36);
    EXPECT_EQ(lines(w), QStringList({"T B2 30@0.4=12", "U B2 3@4=12", "V B2 6@2=12"}));
    prompter.clear();
    w.navDeleteClick();
    EXPECT_EQ(w.document().lines().count(), 3) << "an output line is never removed";
    // A refused quantity must not reach the document: the header keeps its 3, and the approval
    // below still moves three boxes.
    type(w.DBEdit_SL, "0");
    EXPECT_EQ(prompter.texts(), QStringList{"拆零数量必须大于零！"});
    EXPECT_EQ(header(w, "SL"), 3);

    prompter.clear();
    // The test has not saved the split itself, so the approval has to store it before posting, and
    // does so with a single message.
    w.btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(stockOf("P", "B2"), 0);
    EXPECT_EQ(stockOf("T", "B2"), 30);
    EXPECT_EQ(stockOf("V", "B2"), 6) << "an output not kept in stock is posted all the same";
    EXPECT_EQ(db::scalar(conn(), "select KCJE from KC_KCDTB where YPBM='U'").toDouble(), 12);
    prompter.clear();
    w.btNotOK->click();
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(stockOf("P", "B2"), 3);
    EXPECT_EQ(stockOf("T", "B2"), 0);
}

// The packages that fill nothing, and a package of one row per warehouse.
TEST_P(SplitWindowTest, PackagesWithoutStockOrDefinition)
{
    TFormKC_CLD w(nullptr, *dm, false);
    w.Edit_ID->setText("C2");
    w.Edit_IDExit();
    prompter.clear();
    // Z has neither stock nor a definition, and the message is about the stock, so that is looked
    // at first. M has stock and gets as far as the definition.
    w.PackageEntered("Z", true);
    EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的药品！"}) << "not in stock";
    prompter.clear();
    w.PackageEntered("M", true);
    EXPECT_EQ(prompter.texts(), QStringList{"该药品无拆零信息！"});
    EXPECT_EQ(w.document().lines().count(), 0);
    prompter.clear();
    w.tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"还没有填写拆零药品明细呢！"});
    prompter.clear();
    w.PackageEntered("Q", true);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
    EXPECT_TRUE(w.DBEdit_PH->isReadOnly()) << "a package of one row takes no batch";
    // One package costs 2 and gives 5 pieces, hence 2 / 5 = 0.4 each. The output has no batch
    // because the package has none.
    EXPECT_EQ(lines(w), QStringList{"T  5@0.4=2"});
}

// The definition: shares completed at save, a typed output keeps its share, shares over 100 and a
// row missing both refused, an empty grid saved removes the definition.
TEST_P(SplitWindowTest, TheDefinitionCompletesItsShares)
{
    // Reads the stored definition of M as "output x quantity : share", so a refused save can be
    // seen to have left the table as it was.
    auto shares = [&] {
        QStringList out;
        db::Query q(conn(), "select SPLIT_YPBM, SPLIT_NUM, CBBL from YP_SPLIT where YPBM='M' order by SPLIT_YPBM");
        q.exec();
        while (q.next())
            out << QString("%1x%2:%3").arg(q.value(0).toString()).arg(q.value(1).toDouble()).arg(q.value(2).toDouble());
        return out;
    };
    {
        auto d = TFormYPSplit::CreateFor(nullptr, *dm, "M");
        EXPECT_TRUE(d->windowTitle().startsWith("药品拆零定义 － 品名：单品 单位：盒")) << d->windowTitle().toStdString();
        ASSERT_EQ(d->rows().count(), 0);
        // The three codes resolve to T, U and V. No quantity is typed, and the stored "x1" shows
        // that choosing an output sets it to 1.
        for (const char* typed : {"AMXP", "LB", "SMS"})
            d->SetOutputText(d->rows().Append(), typed, false);
        d->rows().setValue(2, "CBBL", 20);
        d->SetOutputText(2, "SMS", false);
        EXPECT_EQ(d->rows().value(2, "CBBL").toDouble(), 20) << "choosing an output keeps the share";
        // Emptied again so that all three shares are open at the save, which then completes them
        // to 33.33, 33.33 and 33.34.
        d->rows().setValue(2, "CBBL", QVariant());
        prompter.clear();
        d->tbSaveClick();
        EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
        EXPECT_EQ(shares(), QStringList({"Tx1:33.33", "Ux1:33.33", "Vx1:33.34"}));
        prompter.clear();
        // This comes after the save and is not saved itself. The next block opens a new form and
        // has to find the three stored rows.
        d->SetOutputText(0, "none", false);
        EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的药品！"});
    }
    {
        auto d = TFormYPSplit::CreateFor(nullptr, *dm, "M");
        ASSERT_EQ(d->rows().count(), 3);
        // With the stored 33.34 the shares now add up to 153.34. None is empty, so there is
        // nothing to complete and the total is refused.
        d->rows().setValue(0, "CBBL", 60);
        d->rows().setValue(1, "CBBL", 60);
        prompter.clear();
        d->tbSaveClick();
        EXPECT_EQ(prompter.texts(), QStringList{"[分摊成本比例]的合计不等于100！"});
        d->rows().Append();
        prompter.clear();
        d->tbSaveClick();
        EXPECT_EQ(prompter.texts(), QStringList{"当前行的[药品编码]还没有填写呢！"}) << "a row missing both";
        EXPECT_EQ(shares(), QStringList({"Tx1:33.33", "Ux1:33.33", "Vx1:33.34"}));
        // Removing row 0 until none is left avoids skipping rows, as the later ones move up each
        // time.
        while (d->rows().count() > 0)
            d->rows().Remove(0);
        prompter.clear();
        d->tbSaveClick();
        EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
        EXPECT_TRUE(shares().isEmpty());
    }
}

// The till's split for a clinic section: its parent's stock, the earliest batch in another
// warehouse split there, the results only after the approval; closed unapproved, nothing.
TEST_P(SplitWindowTest, TheTillsSplitHandsBackTheFirstOutput)
{
    db::exec(conn(), "insert into BM_CK (BM, MC, BMBM, QY_FLAG) values ('K2', '阴凉库', 'D1', 'T')");
    // Expires before B1, so the dialog has to leave K1 for K2, although K1 holds more boxes of P.
    stock("P", "B0", 1, 8, "2024-06-01", "K2");
    {
        std::unique_ptr<TFormKC_CLD_POS> d(TFormKC_CLD_POS::CreateFor(nullptr, *dm, "C1", "P"));
        TFormKC_CLD& w = d->form();
        EXPECT_EQ(d->windowTitle(), "拆零单");
        ASSERT_TRUE(w.document().isOpen());
        EXPECT_EQ(w.document().headerValue("BMBM").toString(), "D1");
        EXPECT_EQ(w.document().headerValue("BMMC").toString(), "门店");
        EXPECT_EQ(w.document().headerValue("CKBM").toString(), "K2");
        EXPECT_EQ(w.document().headerValue("SCPH").toString(), "B0");
        // The remainder can be negative: each share of 8 rounds to 2.67, which makes 8.01, so T
        // gives up 0.01 and takes 2.66. Its price stays at 2.67 / 10 = 0.267.
        EXPECT_EQ(lines(w), QStringList({"T B0 10@0.267=2.66", "U B0 1@2.67=2.67", "V B0 2@1.335=2.67"}));
        EXPECT_FALSE(w.DBLookupComboboxEh_BM->isVisibleTo(&w));
        // The dialog hands its result to the caller through these properties, so they have to stay
        // empty until the approval. Otherwise a closed dialog would look like a finished split.
        EXPECT_TRUE(d->property("SourceYPBM").toString().isEmpty());
        prompter.clear();
        prompter.answerYes();
        d->reject();
        EXPECT_EQ(prompter.texts(), QStringList{"数据还没有保存，您确信要退出吗？"});
        EXPECT_TRUE(d->property("SourceYPBM").toString().isEmpty());
        EXPECT_EQ(db::scalar(conn(), "select count(*) from CLD_ZB").toInt(), 0) << "closed unapproved, nothing stays";
    }
    // The till's window keys: its own range, without the back office's department and note.
    QList<int> keys;
    for (const HotKey& k : HotKeys::LoadHotKeys(conn(), "CLD_POS"))
        keys << k.XH;
    for (const int command : {101, 402, 403, 501, 502})
        EXPECT_TRUE(keys.contains(command)) << command;
    for (const int command : {111, 161, 352})
        EXPECT_FALSE(keys.contains(command)) << command;
    // A second dialog starts from the same stock, which also shows that the one closed before it
    // took nothing out of B0.
    std::unique_ptr<TFormKC_CLD_POS> d(TFormKC_CLD_POS::CreateFor(nullptr, *dm, "C1", "P"));
    dm->ShowPostMessages = false;
    prompter.clear();
    d->form().btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"}) << "the till always tells";
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(d->property("SourceYPBM").toString(), "P");
    EXPECT_EQ(d->property("SplitYPBM").toString(), "T");
    EXPECT_EQ(d->property("SplitBatch").toString(), "B0");
    EXPECT_EQ(stockOf("P", "B0", "K2"), 0);
    EXPECT_EQ(stockOf("T", "B0", "K2"), 10);
    // The split is stored under the parent D1, although the dialog was opened for C1.
    EXPECT_EQ(db::scalar(conn(), "select BMBM from CLD_ZB").toString(), "D1");
}

// From the till sale: the box on the current line is split and its first output takes the line
// with the box's batch; another medicine on the line gets a new line; a failed approval leaves
// the sale as it was.
TEST_P(SplitWindowTest, TheTillSaleTakesTheSplitUnit)
{
    dm->BillRights = "'XSD1','XSD2','XSD5','CLD1','CLD2','CLD6'";
    dm->OtherRights = "'POS_SEE_KCSL','POS_DeleteYP'";
    dm->Settings.JSFS = "01";
    // K1 is a customer here, the one inserted into BM_WLDW below, and has nothing to do with the
    // warehouse of the same code.
    dm->Settings.DEFAULT_KH = "K1";
    dm->DeptRights = "'D1'";
    dm->SessionDate = QDate::currentDate();
    db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('K1', '甲客户', 4, 'T', '', '')");
    db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG, KMBM, KMQC, KM1BM) values "
                     "('01', '现金', 0, 'T', '1001', '库存现金', '1001')");
    db::exec(conn(), "update BM_YG set GW='销售岗'");
    // The sale opens the dialog by its class name, so a factory has to be registered under that
    // name. The second and third arguments become the department and the package.
    WindowRegistry::Register("TFormKC_CLD_POS", [&](QWidget* owner, const QStringList& a) -> QWidget* {
        return TFormKC_CLD_POS::CreateFor(owner, *dm, a.value(1), a.value(2));
    });
    // Has to be called before the click that opens the dialog: the click does not return until the
    // dialog is closed, so what is done inside must be queued beforehand.
    auto approve = [] {
        testkit::onNextModal([](QWidget* d) { static_cast<TFormKC_CLD_POS*>(d)->form().btOK->click(); });
    };
    TFormXS_XSD_POS w(nullptr, *dm);
    till::TTillSaleFrame& f = w.sale();
    f.NewSaleNumber();
    ASSERT_TRUE(f.document().isOpen());
    f.document().setHeaderValue("BMBM", "D1");
    ASSERT_TRUE(f.InputYP("P", 1));
    RowSet& lines = f.document().lines();
    ASSERT_EQ(lines.value(0, "YPBM").toString().trimmed(), "P");
    approve();
    f.tbCLClick();
    EXPECT_EQ(lines.value(0, "YPBM").toString().trimmed(), "T") << "the package's line takes the output";
    EXPECT_EQ(lines.value(0, "SCPH").toString().trimmed(), "B1");
    EXPECT_EQ(stockOf("T", "B1"), 10);
    // One of the two boxes of B1 is gone through the split alone; the sale is still open and has
    // taken nothing from stock.
    EXPECT_EQ(stockOf("P", "B1"), 1);

    // Another medicine on the current line: the output goes on a new line.
    const int before = lines.count();
    testkit::onNextModal([](QWidget* d) {
        auto* dialog = static_cast<TFormKC_CLD_POS*>(d);
        dialog->form().PackageEntered("P", true);
        dialog->form().btOK->click();
    });
    f.tbCLClick();
    ASSERT_EQ(lines.count(), before + 1);
    EXPECT_EQ(lines.value(0, "YPBM").toString().trimmed(), "T");
    EXPECT_EQ(lines.value(before, "YPBM").toString().trimmed(), "T");
    EXPECT_EQ(stockOf("P", "B1"), 0);

    // A split whose approval fails: the sale keeps its line.
    const int rows = lines.count();
    f.setCurrentLine(rows - 1);
    testkit::onNextModal([this](QWidget* d) {
        auto* dialog = static_cast<TFormKC_CLD_POS*>(d);
        // Q is entered while its 4 are still in stock, so the form fills normally. The stock is
        // emptied after that, which moves the failure to the approval.
        dialog->form().PackageEntered("Q", true);
        db::exec(conn(), "update KC_KCDTB set KCSL=0, KYSL=0 where YPBM='Q'");
        prompter.clear();
        dialog->form().btOK->click();
        EXPECT_EQ(prompter.texts(), QStringList{"审核通过失败！原因：审核通过后，拆零药品的可用库存数量(0)将为负数！"});
        EXPECT_TRUE(dialog->isVisible()) << "the window stays open";
        // The window stays open after the refusal, so the handler has to end it or the click below
        // would not return. done() is used because reject() asks about unsaved data.
        dialog->done(QDialog::Rejected);
    });
    f.tbCLClick();
    EXPECT_EQ(lines.count(), rows);
    EXPECT_EQ(lines.value(rows - 1, "YPBM").toString().trimmed(), "T");
    // The factory refers to this test's dm, so it must not stay registered once the test is over.
    WindowRegistry::Unregister("TFormKC_CLD_POS");
}

// The split prints in its shipped format, titled with its name.
TEST_P(SplitWindowTest, TheSplitPrintsInItsShippedFormat)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    report::CurrentPrinter().outputFile = pdf;
    // CurrentPrinter() is shared by the whole program, so a later test would go on printing into
    // this file. Declared after dir, the guard runs first, and the printer is reset before the
    // folder is deleted.
    const auto restore = qScopeGuard([] { report::CurrentPrinter() = report::PrinterChoice(); });
    // With the preview off, tbPrintClick() goes straight to the output file and does not stop at a
    // preview window.
    db::exec(conn(), "update GG_PZ set Preview='F' where ShortName='CLD'");
    TFormKC_CLD w(nullptr, *dm, false);
    w.Edit_ID->setText("C9");
    w.Edit_IDExit();
    w.PackageEntered("P", true);
    ASSERT_EQ(w.document().lines().count(), 3);
    (void)w.LoadPrintFormat();
    prompter.clear();
    w.tbPrintClick();
    EXPECT_EQ(prompter.texts(), QStringList{"打印完成！"});
    const QString printed = testkit::PdfPageTexts(pdf).join('\n');
    EXPECT_TRUE(printed.contains("拆零单")) << printed.toStdString();
    EXPECT_TRUE(printed.contains("C9")) << printed.toStdString();
    // The test has not saved C9 itself, so finding its summary in CLD_ZB shows that printing
    // stored the split first.
    EXPECT_EQ(db::scalar(conn(), "select ZY from CLD_ZB where ID='C9'").toString(), "拆零[阿莫西林盒]");
}

INSTANTIATE_BOTH_KINDS(SplitWindowTest);
