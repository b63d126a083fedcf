#include "SalesKinds.h"
#include "SalesLines.h"
#include "SalesWindows.h"
#include "XS_BHDForm.h"
#include "XS_DHDForm.h"
#include "XS_THDForm.h"
#include "XS_XSDForm.h"

#include "DataModuleTest.h"
#include "SellerLogin.h"
#include "Modal.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "ui/InputQueryForm.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using namespace sales;

// The sales windows on a set with two stores, a clinic section of the first, a salesperson in
// each store, a customer, a settlement method and a medicine; the login is 张三 (E0) of store S1.
class SalesWindowsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        LogInAsSeller(*dm);
        dm->Settings.JSFS = "01";
        dm->Settings.DEFAULT_KH = "K1";
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values "
                         "('S1', '一店', '*', 0, '自营', 'T', ''), ('S2', '二店', '*', 0, '自营', 'T', ''), "
                         "('S101', '一店诊室', 'S1', 1, '科室', 'T', '')");
        db::exec(conn(), "insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗'), "
                         "('E1', '李四', 'T', 'S2', '销售岗'), ('E2', '王五', 'T', 'S101', '销售岗')");
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('K1', '甲客户', 2, 'T', '', '')");
        db::exec(conn(), "insert into BM_JSFS (BM, MC, LX, QY_FLAG, KMBM, KMQC, KM1BM) values "
                         "('01', '现金', 0, 'T', '1001', '库存现金', '1001'), ('05', '支付宝', 5, 'T', '', '', '')");
        db::exec(conn(), "insert into BM_YP (BM, MC, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG) values "
                         "('Y1', '阿莫西林', 'T', 15, 10, 0, 10, 'A')");
    }

    // A window of the kind (the request's window without its dialog).
    std::unique_ptr<TSalesDocumentForm> window(const QString& kind)
    {
        if (kind == "XSD")
            return std::make_unique<TFormXS_XSD>(nullptr, *dm, false);
        if (kind == "XTD")
            return std::make_unique<TFormXS_THD>(nullptr, *dm, false);
        if (kind == "XDD")
            return std::make_unique<TFormXS_DHD>(nullptr, *dm, false);
        return std::make_unique<TReplenishmentForm>(nullptr, *dm, QString());
    }
    void open(TSalesDocumentForm& w, const QString& id)
    {
        w.Edit_ID->setText(id);
        w.Edit_IDExit();
    }
    // A document with one line of Y1, its header filled as the save needs.
    void fill(TSalesDocumentForm& w, double quantity = 2)
    {
        GoodsDocument& d = w.document();
        if (d.header().columnIndex("DWBM") >= 0)
            d.setHeaderValue("DWBM", "K1");
        d.setHeaderValue("BMBM", "S1");
        d.setHeaderValue("JBRBM", "E0");
        d.lines().setValue(0, "YPBM", "Y1");
        d.lines().setValue(0, "YPMC", "阿莫西林");
        d.lines().setValue(0, "SL", quantity);
        // A stocked line of the note and the return is saved from its warehouse.
        if (d.lines().columnIndex("CKBM") >= 0)
            d.lines().setValue(0, "CKBM", "W1");
    }
    QVariant stored(const QString& sql, const QString& id)
    {
        return db::scalar(conn(), sql, {{"id", id}});
    }
    static QStringList kinds() { return {"XSD", "XTD", "XDD", "BHD"}; }
};

}  // namespace

// Loading by number: a number without a document starts one under it with the Add right, and a
// document of another maker needs SEE_ALL_DJ; a refusal leaves the number box empty.
TEST_P(SalesWindowsTest, EachKindLoadsByItsRights)
{
    dm->LoginName = "zs";
    for (const QString& k : kinds()) {
        SCOPED_TRACE(k.toStdString());
        db::exec(conn(), QStringLiteral("insert into %1_ZB (ID, ZDR, SH, BMBM) values ('THEIRS', '李四', 'F', 'S1')").arg(k));
        const struct {
            const char* id;
            QString bills;
            QString others;
            bool loaded;
        } cases[] = {
            {"NEW1", "'" + k + "1','" + k + "2'", "", true},
            {"NEW2", "'" + k + "1'", "", false},
            {"THEIRS", "'" + k + "1'", "'SEE_ALL_DJ'", true},
            {"THEIRS", "'" + k + "1','" + k + "2'", "", false},
        };
        auto w = window(k);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.id);
            dm->BillRights = c.bills;
            dm->OtherRights = c.others;
            w->Edit_ID->clear();
            prompter.clear();
            open(*w, c.id);
            EXPECT_EQ(w->document().isOpen(), c.loaded);
            EXPECT_EQ(w->Edit_ID->text(), c.loaded ? QString(c.id) : QString());
            EXPECT_EQ(!prompter.texts().isEmpty(), !c.loaded) << "a refusal says why";
            if (c.loaded) {
                EXPECT_EQ(w->document().isNew(), QString(c.id) != "THEIRS");
            }
        }
    }
}

// A new document of each kind: its defaults, two saves (the day's counter stored by the first,
// the second re-reading nothing new), and the due date from the term.
TEST_P(SalesWindowsTest, EachKindStartsSavesTwiceAndKeepsItsCounter)
{
    for (const QString& k : kinds()) {
        SCOPED_TRACE(k.toStdString());
        auto w = window(k);
        w->tbADDClick();
        GoodsDocument& d = w->document();
        ASSERT_TRUE(d.isNew());
        const QString id = d.currentId();
        EXPECT_TRUE(id.endsWith("0001")) << id.toStdString();
        EXPECT_EQ(d.lines().count(), 1);
        EXPECT_EQ(d.headerValue("ZDR").toString(), "张三");
        EXPECT_EQ(d.headerValue("BMBM").toString(), "S1") << "the operator's department";
        EXPECT_EQ(d.headerValue("JBRBM").toString(), "E0");
        if (k != "BHD") {
            EXPECT_EQ(d.headerValue("DWBM").toString(), "K1") << "the default customer";
            EXPECT_EQ(d.headerValue("ZDZK").toDouble(), 100);
            EXPECT_EQ(d.headerValue("JSFSBM").toString(), "01");
            EXPECT_EQ(d.headerValue("LX").toString(), "零售");
        }
        if (k == "XSD" || k == "XTD") {
            EXPECT_EQ(d.headerValue("FS").toDouble(), 1);
            EXPECT_EQ(d.headerValue("JQH").toString(), dm->ComputerName);
        }
        fill(*w);
        if (k == "XSD") {
            w->cbTerm->setEditText("30");
            w->DateRQ->setDate(QDate(2024, 1, 31));
        }
        prompter.clear();
        w->tbSaveClick();
        EXPECT_EQ(prompter.texts(), QStringList({"保存成功！"}));
        EXPECT_EQ(stored(QStringLiteral("select count(*) from %1_MX where ID=:id").arg(k), id).toInt(), 1);
        EXPECT_EQ(db::scalar(conn(), "select LSH from GG_LSH where DJLX=:k", {{"k", k}}).toInt(), 1);
        if (k == "XSD") {
            EXPECT_EQ(stored("select SKQZ from XSD_ZB where ID=:id", id).toDate(), QDate(2024, 3, 1));
        }
        w->Edit_BZ->setText("第二次");
        prompter.clear();
        w->tbSaveClick();
        EXPECT_EQ(prompter.texts(), QStringList({"保存成功！"}));
        EXPECT_EQ(stored(QStringLiteral("select BZ from %1_ZB where ID=:id").arg(k), id).toString(), "第二次");
        EXPECT_EQ(db::scalar(conn(), "select LSH from GG_LSH where DJLX=:k", {{"k", k}}).toInt(), 1);
        // The next number follows the stored counter.
        w->tbADDClick();
        EXPECT_TRUE(w->document().currentId().endsWith("0002")) << w->document().currentId().toStdString();
    }
}

// Nine lines with the second removed keep their numbers until the save numbers them 1 … 8.
TEST_P(SalesWindowsTest, RemovedLinesKeepTheOthersNumbersUntilTheSave)
{
    auto w = window("XSD");
    open(*w, "N9");
    fill(*w);
    for (int i = 1; i < 9; ++i) {
        const int r = w->document().AppendLine();
        w->document().lines().setValue(r, "YPBM", "Y1");
        w->document().lines().setValue(r, "SL", 1);
        w->document().lines().setValue(r, "CKBM", "W1");
    }
    w->setCurrentLine(1);
    w->navDeleteClick();
    QList<int> numbers;
    for (int r = 0; r < w->document().lines().count(); ++r)
        numbers << w->document().lines().value(r, "NB").toInt();
    EXPECT_EQ(numbers, QList<int>({1, 3, 4, 5, 6, 7, 8, 9}));
    w->tbSaveClick();
    numbers.clear();
    db::Query q(conn(), "select NB from XSD_MX where ID='N9' order by NB");
    for (q.exec(); q.next();)
        numbers << q.value(0).toInt();
    EXPECT_EQ(numbers, QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));
}

// A new line passes the review unless quality control is on; a removed line takes its trace codes
// with it; an approved document keeps its lines.
TEST_P(SalesWindowsTest, LinesComeWithTheirPresetsAndGoWithTheirCodes)
{
    for (const bool gsp : {false, true}) {
        dm->Settings.GspCheck = gsp;
        auto note = window("XSD");
        open(*note, gsp ? "L2" : "L1");
        EXPECT_EQ(note->document().lines().value(0, "FHJL").toString(), gsp ? "" : "合格");
        EXPECT_EQ(note->document().lines().value(0, "BZQK").toString(), gsp ? "" : "合格");
        auto ret = window("XTD");
        open(*ret, gsp ? "L2" : "L1");
        EXPECT_EQ(ret->document().lines().value(0, "YSJL").toString(), gsp ? "" : "合格");
        EXPECT_EQ(ret->document().lines().value(0, "YSRQ").toDate().isValid(), !gsp);
    }
    dm->Settings.GspCheck = false;
    auto w = window("XSD");
    open(*w, "L3");
    fill(*w);
    const int second = w->document().AppendLine();
    w->document().lines().setValue(second, "YPBM", "Y1");
    w->document().lines().setValue(second, "SL", 1);
    w->document().lines().setValue(second, "CKBM", "W1");
    w->document().lines().setValue(second, "UID", "u2");
    RowSet& codes = w->document().side(2);
    for (const char* uid : {"u2", "u9"}) {
        const int r = codes.Append();
        codes.setValue(r, "DJLX", "XSD");
        codes.setValue(r, "DJID", "L3");
        codes.setValue(r, "UID", uid);
        codes.setValue(r, "CODE", QStringLiteral("8123456789012345678%1").arg(uid));
        codes.setValue(r, "NB", r + 1);
    }
    w->tbSaveClick();
    ASSERT_EQ(db::scalar(conn(), "select count(*) from JG_JGDTB where DJID='L3'").toInt(), 2);
    w->setCurrentLine(1);
    w->navDeleteClick();
    w->tbSaveClick();
    EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_MX where ID='L3'").toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "select UID from JG_JGDTB where DJID='L3'").toString(), "u9");

    db::exec(conn(), "update XSD_ZB set SH='T' where ID='L3'");
    w->OpenNumber("L3");
    w->setCurrentLine(0);
    w->navDeleteClick();
    w->navInsertClick();
    EXPECT_EQ(w->document().lines().count(), 1);
}

// Deleting: an approved document stays; an unapproved one goes with its trace codes, settlement
// lines and lines; one that has an insurance settlement stays whole, the record with it.
TEST_P(SalesWindowsTest, DeletesTakeTheDocumentWholeOrNothing)
{
    for (const QString& k : kinds()) {
        SCOPED_TRACE(k.toStdString());
        auto w = window(k);
        open(*w, "D1");
        fill(*w);
        ASSERT_TRUE(w->document().Save(GoodsDocument::SaveMode::Print, w.get()).ok);
        const bool hasSettlement = k != "BHD";
        const bool hasCodes = k == "XSD" || k == "XTD";
        if (hasSettlement) {
            // One settlement row of its own (a new note stores those of its default method).
            db::exec(conn(), QStringLiteral("delete from %1_JS where ID='D1'").arg(k));
            db::exec(conn(), QStringLiteral("insert into %1_JS (ID, XH, BM, JSJE) values ('D1', 1, '01', 30)").arg(k));
        }
        if (hasCodes)
            db::exec(conn(), "insert into JG_JGDTB (DJLX, DJID, UID, CODE, NB) values (:k, 'D1', 'u1', '81234567890123456789', 1)",
                     {{"k", k}});
        auto count = [&](const QString& table) {
            return db::scalar(conn(), QStringLiteral("select count(*) from %1 where ID='D1'").arg(table)).toInt();
        };

        // Approved meanwhile: refused, nothing deleted.
        db::exec(conn(), QStringLiteral("update %1_ZB set SH='T' where ID='D1'").arg(k));
        w->OpenNumber("D1");
        prompter.clear();
        w->tbDeleteClick();
        EXPECT_EQ(prompter.texts(), QStringList({"该单已审核通过，不能删除！"}));
        EXPECT_EQ(count(k + "_ZB"), 1);
        db::exec(conn(), QStringLiteral("update %1_ZB set SH='F' where ID='D1'").arg(k));

        if (hasCodes) {
            // An insurance settlement keeps the document.
            db::exec(conn(), "insert into YB_JSXX (DJLX, DJID, OS) values (:k, 'D1', 1)", {{"k", k}});
            w->OpenNumber("D1");
            prompter.clear();
            prompter.answerYes();
            w->tbDeleteClick();
            EXPECT_EQ(prompter.texts().last(), kInsuranceKeepsDocument);
            EXPECT_EQ(count(k + "_ZB"), 1);
            EXPECT_EQ(count(k + "_MX"), 1);
            EXPECT_EQ(count(k + "_JS"), 1);
            EXPECT_EQ(db::scalar(conn(), "select count(*) from JG_JGDTB where DJID='D1'").toInt(), 1);
            db::exec(conn(), "delete from YB_JSXX");
        }

        w->OpenNumber("D1");
        prompter.clear();
        prompter.answerYes();
        w->tbDeleteClick();
        EXPECT_EQ(prompter.texts(), QStringList({"您确信要删除该单吗?", "删除成功！"}));
        EXPECT_EQ(count(k + "_ZB"), 0);
        EXPECT_EQ(count(k + "_MX"), 0);
        if (hasSettlement) {
            EXPECT_EQ(count(k + "_JS"), 0);
        }
        EXPECT_EQ(db::scalar(conn(), "select count(*) from JG_JGDTB where DJID='D1'").toInt(), 0);
        EXPECT_TRUE(w->Edit_ID->text().isEmpty());
    }
}

// A save after another workstation approved the document writes nothing, for every kind (the
// order and the request too, which do not re-read their state first).
TEST_P(SalesWindowsTest, ASaveLosesToAnApprovalMadeMeanwhile)
{
    for (const QString& k : kinds()) {
        SCOPED_TRACE(k.toStdString());
        auto w = window(k);
        open(*w, "A1");
        fill(*w);
        ASSERT_TRUE(w->document().Save(GoodsDocument::SaveMode::Print, w.get()).ok);
        auto other = database().connect();
        db::exec(*other, QStringLiteral("update %1_ZB set SH='T' where ID='A1'").arg(k));
        w->Edit_BZ->setText("迟到的修改");
        w->document().lines().setValue(0, "SL", 9);
        prompter.clear();
        w->tbSaveClick();
        ASSERT_FALSE(prompter.texts().isEmpty());
        EXPECT_NE(prompter.texts().last(), "保存成功！");
        EXPECT_TRUE(stored(QStringLiteral("select BZ from %1_ZB where ID=:id").arg(k), "A1").isNull());
        EXPECT_EQ(stored(QStringLiteral("select SL from %1_MX where ID=:id").arg(k), "A1").toDouble(), 2);
    }
}

// The rights shape the controls: HY_SG the customer box, CanUsePFJ the sale type, SJTZ the price
// columns and the last-price box, JETJ the reduction (and the note's amount due), ALLOW_FKC the
// note's batch dates and warehouse; GspCheck keeps approval in the approval centre.
TEST_P(SalesWindowsTest, TheRightsShapeTheControls)
{
    dm->LoginName = "zs";
    dm->BillRights = "'XSD1','XSD2','XTD1','XTD2','XDD1','XDD2'";
    dm->OtherRights = "";
    dm->Settings.ALLOW_FKC = false;
    {
        TFormXS_XSD w(nullptr, *dm, false);
        open(w, "R1");
        EXPECT_TRUE(w.Edit_DWBM->isReadOnly());
        EXPECT_EQ(w.Edit_DWBM->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(w.cbLX->isEnabled());
        EXPECT_EQ(w.document().headerValue("LX").toString(), "零售");
        EXPECT_TRUE(w.CheckBox_DJ->isHidden());
        EXPECT_TRUE(w.amountBox("TJE")->isReadOnly());
        EXPECT_TRUE(w.amountBox("YJS")->isReadOnly());
        EXPECT_TRUE(w.LowPriceRefused);
        DataGrid& g = w.grid();
        EXPECT_TRUE(g.columns()[g.columnOf("DJ")].readOnly);
        EXPECT_TRUE(g.columns()[g.columnOf("YXQZ")].readOnly);
    }
    {
        TFormXS_THD w(nullptr, *dm, false);
        open(w, "R2");
        EXPECT_TRUE(w.amountBox("TJE")->isReadOnly());
        EXPECT_FALSE(w.amountBox("YJS")->isReadOnly()) << "the return locks the reduction only";
    }
    {
        TFormXS_DHD w(nullptr, *dm, false);
        open(w, "R4");
        EXPECT_FALSE(w.Edit_DWBM->isReadOnly()) << "the order knows no HY_SG";
    }
    {
        // A stored wholesale note does not make new notes wholesale without CanUsePFJ.
        db::exec(conn(), "insert into XSD_ZB (ID, ZDR, SH, LX, DWBM, BMBM, JBRBM) values ('W1', '张三', 'F', '批发', 'K1', 'S1', 'E0')");
        db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, SL) values ('W1', 1, 1, 'Y1', 1)");
        TFormXS_XSD w(nullptr, *dm, false);
        open(w, "W1");
        EXPECT_EQ(w.cbLX->currentText(), "批发");
        w.tbSaveClick();
        open(w, "W2");
        EXPECT_EQ(w.document().headerValue("LX").toString(), "零售");
    }
    dm->OtherRights = "'HY_SG','CanUsePFJ','SJTZ','JETJ','CanLowPrice'";
    dm->Settings.ALLOW_FKC = true;
    dm->IniDefault->WriteString("XSD", "LX", "批发");
    {
        TFormXS_XSD w(nullptr, *dm, false);
        open(w, "R3");
        EXPECT_FALSE(w.Edit_DWBM->isReadOnly());
        EXPECT_TRUE(w.cbLX->isEnabled());
        EXPECT_EQ(w.document().headerValue("LX").toString(), "批发") << "the remembered sale type";
        EXPECT_FALSE(w.CheckBox_DJ->isHidden());
        EXPECT_FALSE(w.amountBox("TJE")->isReadOnly());
        EXPECT_FALSE(w.LowPriceRefused);
        DataGrid& g = w.grid();
        EXPECT_FALSE(g.columns()[g.columnOf("DJ")].readOnly);
        EXPECT_FALSE(g.columns()[g.columnOf("YXQZ")].readOnly) << "negative stock allowed";
        // The note posts: its approve button is on (the right is asked at the click).
        EXPECT_TRUE(w.btOK->isEnabled());
    }
}

// Operators who may not see costs still see a sale's prices; a stored document with empty header
// columns closes unasked when nothing was touched.
TEST_P(SalesWindowsTest, PricesAreNoCostsAndNullsAreNoChanges)
{
    dm->Settings.HideCost = true;
    db::exec(conn(), "insert into XSD_ZB (ID, ZDR, SH, DWBM, BMBM, JBRBM, ZSL, RQ) values ('N1', '张三', 'F', 'K1', 'S1', 'E0', 1, '2024-05-06 09:30:00')");
    db::exec(conn(), "insert into XSD_MX (ID, NB, XH, YPBM, SL) values ('N1', 1, 1, 'Y1', 1)");
    for (const QString& k : kinds()) {
        SCOPED_TRACE(k.toStdString());
        auto w = window(k);
        DataGrid& g = w->grid();
        EXPECT_TRUE(g.columns()[g.columnOf("DJ")].visible);
    }
    TFormXS_XSD w(nullptr, *dm, false);
    open(w, "N1");
    ASSERT_TRUE(w.document().isOpen());
    prompter.clear();
    EXPECT_TRUE(w.close());
    EXPECT_EQ(prompter.count(), 0);
}

// The options of each window are read when it opens and written when it closes.
TEST_P(SalesWindowsTest, OptionsSurviveReopening)
{
    {
        TFormXS_XSD w(nullptr, *dm, false);
        EXPECT_FALSE(w.CheckBox_FL->isChecked());
        w.CheckBox_FL->setChecked(true);
        w.CheckBox_DJ->setChecked(true);
        open(w, "O1");
        w.cbPJLX->setCurrentIndex(2);
        w.cbLX->setCurrentIndex(w.cbLX->findText("批发"));
        fill(w);
        w.tbSaveClick();
        EXPECT_TRUE(w.close());
    }
    {
        TFormXS_XSD w(nullptr, *dm, false);
        EXPECT_TRUE(w.CheckBox_FL->isChecked());
        EXPECT_TRUE(w.CheckBox_DJ->isChecked());
        EXPECT_EQ(w.cbPJLX->currentIndex(), 2);
        open(w, "O2");
        EXPECT_EQ(w.document().headerValue("LX").toString(), "批发");
        // A stored invoice kind that is no number shows the first kind.
        db::exec(conn(), "update XSD_ZB set PJLX='x' where ID='O1'");
        open(w, "O1");
        EXPECT_EQ(w.cbPJLX->currentIndex(), 0);
    }
    {
        TFormXS_DHD w(nullptr, *dm, false);
        EXPECT_TRUE(w.CheckBox_XSJL->isChecked()) << "on by default";
        w.CheckBox_XSJL->setChecked(false);
        EXPECT_TRUE(w.close());
        TFormXS_DHD again(nullptr, *dm, false);
        EXPECT_FALSE(again.CheckBox_XSJL->isChecked());
    }
    {
        TReplenishmentForm w(nullptr, *dm, QString());
        w.CheckBox_KCSL->setChecked(true);
        EXPECT_TRUE(w.close());
        TReplenishmentForm again(nullptr, *dm, QString());
        EXPECT_TRUE(again.CheckBox_KCSL->isChecked());
        EXPECT_FALSE(again.CheckBox_CGJL->isChecked());
    }
}

// The department: a clinic section sells from its store's stock while the header keeps the
// section; a change clears the handler (also one who works in both) and gives the lines the new
// department's warehouse.
TEST_P(SalesWindowsTest, TheDepartmentDecidesStockWarehouseAndHandlers)
{
    db::exec(conn(), "insert into BM_CK (BM, MC, BMBM, QY_FLAG) values ('S201', '二店仓', 'S2', 'T')");
    auto w = window("XSD");
    open(*w, "B1");
    fill(*w);
    EXPECT_EQ(w->StockDept, "S1");
    w->cbBM->setCurrentIndex(w->cbBM->findData("S101"));
    w->DepartmentChosen();
    EXPECT_EQ(w->document().headerValue("BMBM").toString(), "S101");
    EXPECT_EQ(w->document().headerValue("BMMC").toString(), "一店诊室");
    EXPECT_EQ(w->StockDept, "S1") << "the section's store";
    EXPECT_TRUE(w->document().headerValue("JBRBM").toString().isEmpty());
    w->cbYG->setCurrentIndex(w->cbYG->findData("E2"));
    w->HandlerChosen();
    EXPECT_EQ(w->document().headerValue("JBRMC").toString(), "王五");

    w->cbBM->setCurrentIndex(w->cbBM->findData("S2"));
    w->DepartmentChosen();
    EXPECT_EQ(w->StockDept, "S2");
    EXPECT_TRUE(w->document().headerValue("JBRBM").toString().isEmpty());
    EXPECT_TRUE(w->document().headerValue("JBRMC").toString().isEmpty());
    EXPECT_EQ(w->document().lines().value(0, "CKBM").toString(), "S201");
    EXPECT_EQ(w->document().lines().value(0, "CKMC").toString(), "二店仓");
}

// The hot keys, command by kind: each focus command reaches its kind's control and does nothing
// where the kind has none ("—"); an approved document answers only the commands of any state, and
// the review window none.
TEST_P(SalesWindowsTest, HotKeysFollowTheKindAndTheState)
{
    const struct {
        int command;
        const char* kind;
        const char* control;  // object name of the focused control, or empty: the focus stays
    } cases[] = {
        {111, "XSD", "DBLookupComboboxEh_BM"}, {111, "BHD", "DBLookupComboboxEh_BM"},
        {121, "XDD", "DBEdit_DWBM"},           {121, "BHD", ""},
        {161, "BHD", "DBLookupComboboxEh_JBR"}, {171, "XDD", "DBComboBox_LX"},
        {171, "BHD", ""},                      {181, "XTD", "DBComboBox_FKQX"},
        {181, "XSD", ""},                      {182, "XSD", "DBComboBox_SKQX"},
        {182, "XTD", ""},                      {191, "XTD", "ComboBox_PJLX"},
        {191, "XDD", ""},                      {311, "XSD", "DBEdit_TJE"},
        {311, "XDD", ""},                      {312, "XSD", "DBEdit_SK"},
        {312, "XTD", ""},                      {312, "XDD", ""},
        {316, "XDD", "DBEdit_YJS"},            {316, "XSD", ""},
        {322, "XTD", "DBEdit_XJS"},            {322, "XSD", ""},
        {341, "XDD", "DBLookupComboboxEh_JSFS"}, {341, "BHD", ""},
        {352, "BHD", "DBMemo_BZ"},             {102, "XTD", "DateRQ"},
    };
    std::map<QString, std::unique_ptr<TSalesDocumentForm>> windows;
    for (const QString& k : kinds()) {
        windows[k] = window(k);
        windows[k]->show();
        open(*windows[k], "H1");
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.command) + " " + c.kind);
        TSalesDocumentForm& w = *windows[QString::fromLatin1(c.kind)];
        w.Edit_ID->setFocus();
        w.RunCommand(c.command);
        EXPECT_EQ(w.focusWidget() ? w.focusWidget()->objectName() : QString(),
                  *c.control ? QString::fromLatin1(c.control) : QStringLiteral("Edit_ID"));
    }

    // The shipped keys reach the commands: Ctrl+Y the sale type, Ctrl+E the note's received money
    // and the order's advance, F2 the number.
    const struct {
        const char* kind;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* control;
    } keys[] = {
        {"XSD", Qt::Key_Y, Qt::ControlModifier, "DBComboBox_LX"},
        {"XSD", Qt::Key_E, Qt::ControlModifier, "DBEdit_SK"},
        {"XDD", Qt::Key_E, Qt::ControlModifier, "DBEdit_YJS"},
        {"XTD", Qt::Key_E, Qt::ControlModifier, "DBEdit_XJS"},
        {"BHD", Qt::Key_B, Qt::ControlModifier, "DBLookupComboboxEh_BM"},
        {"BHD", Qt::Key_F2, Qt::NoModifier, "Edit_ID"},
    };
    for (const auto& c : keys) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.control);
        TSalesDocumentForm& w = *windows[QString::fromLatin1(c.kind)];
        w.Edit_BZ->setFocus();
        QTest::keyClick(w.Edit_BZ, c.key, c.modifiers);
        EXPECT_EQ(w.focusWidget() ? w.focusWidget()->objectName() : QString(), QString::fromLatin1(c.control));
    }

    // Approved: editing commands do nothing; the number box, the format and navigation still work.
    TSalesDocumentForm& note = *windows["XSD"];
    fill(note);
    ASSERT_TRUE(note.document().Save(GoodsDocument::SaveMode::Print, &note).ok);
    db::exec(conn(), "update XSD_ZB set SH='T' where ID='H1'");
    note.OpenNumber("H1");
    ASSERT_TRUE(note.document().approved());
    note.Edit_BZ->setFocus();
    prompter.clear();
    EXPECT_FALSE(note.RunCommand(111));
    EXPECT_FALSE(note.RunCommand(801));
    EXPECT_FALSE(note.RunCommand(406));
    EXPECT_EQ(note.document().lines().count(), 1);
    EXPECT_TRUE(note.RunCommand(101));
    EXPECT_EQ(note.focusWidget(), note.Edit_ID);

    // The review window answers none.
    std::unique_ptr<TFormXS_XSD> review(TFormXS_XSD::CreateForCheck(nullptr, *dm, "H1"));
    EXPECT_TRUE(review->windowTitle().endsWith("复核 ( 单号: H1 )")) << review->windowTitle().toStdString();
    EXPECT_FALSE(review->RunCommand(101));
    EXPECT_FALSE(review->RunCommand(801));
    EXPECT_EQ(review->btDYPZ->text(), "打印凭证(&D)");
    EXPECT_TRUE(review->toolbar->isHidden());
    EXPECT_FALSE(review->Edit_BZ->isEnabled());
}

// The prompts: the document discount ("abc" gives 100; the note and return need SJTZ) and the
// doses ("0.5" gives 1; 3 triples the lines' quantities).
TEST_P(SalesWindowsTest, TheDiscountAndDosesPromptsTakeOnlyNumbers)
{
    auto answer = [](const QString& caption, const QString& text) {
        testkit::onNextModal([caption, text](QWidget* dialog) {
            auto* q = qobject_cast<TFormInputQuery*>(dialog);
            ASSERT_NE(q, nullptr);
            EXPECT_EQ(q->windowTitle(), caption);
            q->Edit1->setText(text);
            q->accept();
        });
    };
    auto w = window("XSD");
    open(*w, "P1");
    fill(*w);
    w->document().lines().setValue(0, "XS", 2);
    answer("整单折扣", "85");
    w->RunCommand(406);
    EXPECT_EQ(w->document().headerValue("ZDZK").toDouble(), 85);
    EXPECT_EQ(w->DocDiscount, 85);
    answer("整单折扣", "abc");
    w->RunCommand(406);
    EXPECT_EQ(w->document().headerValue("ZDZK").toDouble(), 100);
    answer("付(副)数", "3");
    w->RunCommand(407);
    EXPECT_EQ(w->Doses, 3);
    EXPECT_EQ(w->document().headerValue("FS").toDouble(), 3);
    EXPECT_EQ(w->document().lines().value(0, "SL").toDouble(), 6) << "2 a dose";
    answer("付(副)数", "0.5");
    w->RunCommand(407);
    EXPECT_EQ(w->Doses, 1);
    EXPECT_EQ(w->document().lines().value(0, "SL").toDouble(), 2);

    // Without SJTZ the note's discount key is inert; the order asks no right.
    dm->LoginName = "zs";
    dm->BillRights = "'XSD1','XSD2','XDD1','XDD2'";
    dm->OtherRights = "";
    prompter.clear();
    w->RunCommand(406);
    EXPECT_EQ(prompter.count(), 0) << "silent without the right";
    EXPECT_EQ(w->document().headerValue("ZDZK").toDouble(), 100);
    auto order = window("XDD");
    open(*order, "P2");
    answer("整单折扣", "90");
    order->RunCommand(406);
    EXPECT_EQ(order->document().headerValue("ZDZK").toDouble(), 90);
}

// Every field edit recomputes the line as its kind says: the note's quantity per dose, the
// order's undelivered quantity, the request's amount (also with the guard off), a gift line's
// zero amounts, a total with no quantity, packages only for a medicine that has them.
TEST_P(SalesWindowsTest, LineFieldsFollowTheirKind)
{
    auto edit = [](TSalesDocumentForm& w, const char* field, const QVariant& v) {
        w.document().lines().setValue(0, field, v);
        w.document().LineFieldChanged(0, field, &w);
    };
    auto value = [](TSalesDocumentForm& w, const char* field) { return w.document().lines().value(0, field).toDouble(); };

    auto note = window("XSD");
    open(*note, "F1");
    fill(*note, 0);
    note->document().lines().setValue(0, "MJSL", 10);
    edit(*note, "DJ", 2.5);
    note->document().setHeaderValue("FS", 3);
    edit(*note, "XS", 2);
    EXPECT_EQ(value(*note, "SL"), 6) << "2 a dose, 3 doses";
    EXPECT_EQ(value(*note, "JE"), 15);
    EXPECT_EQ(note->document().headerValue("ZJE").toDouble(), 15) << "the totals follow";
    sales::RecalculateDoses(note->document(), 2, note.get());
    EXPECT_EQ(value(*note, "SL"), 4);
    EXPECT_EQ(value(*note, "JE"), 10);
    EXPECT_EQ(sales::QuantityCaption(2), "数量\r(2付)");
    EXPECT_EQ(sales::QuantityCaption(1), "数量");
    edit(*note, "ZP", "T");
    EXPECT_EQ(value(*note, "JE"), 0) << "a gift line";
    EXPECT_EQ(value(*note, "HJ"), 0);
    edit(*note, "ZP", "F");
    note->document().setHeaderValue("FS", 1);
    edit(*note, "XS", 0);
    edit(*note, "RT", 10);
    const double priceWithTax = value(*note, "DJ_HS");
    edit(*note, "HJ", 33);
    EXPECT_EQ(value(*note, "SL"), 0);
    EXPECT_DOUBLE_EQ(value(*note, "DJ_HS"), priceWithTax) << "the price with tax kept";
    EXPECT_DOUBLE_EQ(value(*note, "JE") + value(*note, "SE"), 33);

    auto order = window("XDD");
    open(*order, "F2");
    fill(*order, 0);
    edit(*order, "DJ", 4);
    edit(*order, "SL", 5);
    EXPECT_EQ(value(*order, "WFSL"), 5) << "all still to deliver";
    EXPECT_EQ(value(*order, "JE"), 20);

    auto request = window("BHD");
    open(*request, "F3");
    fill(*request, 3);
    request->document().calcEnabled = false;
    edit(*request, "DJ", 1.5);
    request->document().calcEnabled = true;
    EXPECT_EQ(value(*request, "JE"), 4.5) << "the amount follows even with the guard off";

    // Packages on a medicine without pieces per package: the typed value is dropped silently.
    note->document().lines().setValue(0, "MJSL", 0);
    prompter.clear();
    QAbstractItemModel* m = note->grid().view()->model();
    const int js = note->document().lines().columnIndex("JS");
    EXPECT_FALSE(m->setData(m->index(0, js), "2"));
    EXPECT_EQ(prompter.count(), 0);
}

// The note's typed quantity needs a medicine first.
TEST_P(SalesWindowsTest, AQuantityWithoutMedicineIsRefused)
{
    auto note = window("XSD");
    open(*note, "Q1");
    QAbstractItemModel* m = note->grid().view()->model();
    const int xs = note->document().lines().columnIndex("XS");
    prompter.clear();
    EXPECT_FALSE(m->setData(m->index(0, xs), "2"));
    EXPECT_EQ(prompter.texts(), QStringList({"请先填写[药品编码]！"}));
    EXPECT_EQ(note->document().lines().value(0, "XS").toDouble(), 0);
    fill(*note, 0);
    prompter.clear();
    EXPECT_TRUE(m->setData(m->index(0, xs), "2"));
    EXPECT_EQ(note->document().lines().value(0, "SL").toDouble(), 2);
}

// The customer typed into the note's box: the header, the department the customer belongs to,
// the price column and the balances follow; text matching nobody changes nothing; the sale type
// change reprices the lines.
TEST_P(SalesWindowsTest, TheCustomerBoxTakesACustomer)
{
    db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR, SYZK, SYJG, YUSYE, DH, JP) values "
                     "('M1', '乙会员', 3, 'T', 'S2', 'E1', 90, '会员价', 50, '13900000000', 'YHY')");
    db::exec(conn(), "insert into BM_CK (BM, MC, BMBM, QY_FLAG) values ('S201', '二店仓', 'S2', 'T')");
    auto w = window("XSD");
    open(*w, "U1");
    ASSERT_EQ(w->document().headerValue("DWBM").toString(), "K1");
    w->document().lines().setValue(0, "YPBM", "Y1");
    w->document().lines().setValue(0, "CKBM", "S101");
    w->Edit_DWBM->setText("YHY");
    w->Edit_DWBMExit();
    GoodsDocument& d = w->document();
    EXPECT_EQ(d.headerValue("DWBM").toString(), "M1");
    EXPECT_EQ(d.headerValue("DWMC").toString(), "乙会员");
    EXPECT_EQ(d.headerValue("BMBM").toString(), "S2");
    EXPECT_EQ(d.headerValue("JBRBM").toString(), "E1");
    EXPECT_EQ(w->StockDept, "S2");
    EXPECT_EQ(d.lines().value(0, "CKBM").toString(), "S201") << "the lines follow the customer's department";
    EXPECT_EQ(w->PriceField, "HYJ");
    EXPECT_FALSE(w->stYUSYE->text().isEmpty());
    EXPECT_EQ(w->Edit_DWMC->text(), "乙会员");

    prompter.clear();
    w->Edit_DWBM->setText("NOBODY");
    w->Edit_DWBMExit();
    EXPECT_EQ(prompter.texts(), QStringList({"无符合条件的客户！"}));
    EXPECT_EQ(d.headerValue("DWBM").toString(), "M1") << "the header stays";
    EXPECT_EQ(w->Edit_DWBM->text(), "M1");

    // A non-member's note sold wholesale reprices from PFJ.
    db::exec(conn(), "update BM_YP set PFJ=12 where BM='Y1'");
    w->Edit_DWBM->setText("K1");
    w->Edit_DWBMExit();
    fill(*w, 1);
    w->document().lines().setValue(0, "XS", 1);
    w->cbLX->setCurrentIndex(w->cbLX->findText("批发"));
    w->saleTypeChosen();
    EXPECT_EQ(d.headerValue("LX").toString(), "批发");
    EXPECT_EQ(w->PriceField, "PFJ");
    EXPECT_DOUBLE_EQ(d.lines().value(0, "DJ").toDouble(), 12);
}

// The request as a dialog: made for a sales order it starts a new request in the order's
// department, naming the order; CurrentID is what it loaded.
TEST_P(SalesWindowsTest, TheRequestDialogStartsFromItsOrder)
{
    db::exec(conn(), "insert into XDD_ZB (ID, BMBM, SH, ZDR) values ('XO1', 'S2', 'T', '张三')");
    std::unique_ptr<TFormXS_BHD> d(TFormXS_BHD::CreateFor(nullptr, *dm, QString(), "XO1"));
    GoodsDocument& doc = d->form().document();
    ASSERT_TRUE(doc.isNew());
    EXPECT_EQ(doc.headerValue("BMBM").toString(), "S2");
    EXPECT_EQ(doc.headerValue("ID_XDD").toString(), "XO1");
    EXPECT_EQ(doc.headerValue("JBRBM").toString(), "E0");
    EXPECT_EQ(d->property("CurrentID").toString(), doc.currentId());
    std::unique_ptr<TFormXS_BHD> empty(TFormXS_BHD::CreateFor(nullptr, *dm, QString(), QString()));
    EXPECT_FALSE(empty->form().document().isOpen()) << "no number, no order: the operator presses 新增";
}

// Closing a review window: the note's closes unasked and writes nothing; the return's and the
// order's save what the review changed, silently.
TEST_P(SalesWindowsTest, ReviewWindowsCloseUnaskedSavingOnlyReturnsAndOrders)
{
    for (const QString& k : {QStringLiteral("XSD"), QStringLiteral("XTD"), QStringLiteral("XDD")}) {
        SCOPED_TRACE(k.toStdString());
        auto w = window(k);
        open(*w, "V1");
        fill(*w);
        ASSERT_TRUE(w->document().Save(GoodsDocument::SaveMode::Print, w.get()).ok);
        std::unique_ptr<TSalesDocumentForm> review;
        if (k == "XSD")
            review.reset(TFormXS_XSD::CreateForCheck(nullptr, *dm, "V1"));
        else if (k == "XTD")
            review.reset(TFormXS_THD::CreateForCheck(nullptr, *dm, "V1"));
        else
            review.reset(TFormXS_DHD::CreateForCheck(nullptr, *dm, "V1"));
        ASSERT_TRUE(review->document().isOpen());
        EXPECT_TRUE(review->btOK->isEnabled()) << "every kind posts";
        EXPECT_FALSE(review->Edit_BZ->isEnabled()) << "read-only, though not approved";
        EXPECT_FALSE(review->cbBM->isEnabled());
        EXPECT_FALSE(review->DateRQ->isEnabled());
        review->document().lines().setValue(0, "YPMC", "复核后");
        prompter.clear();
        EXPECT_TRUE(review->close());
        EXPECT_EQ(prompter.count(), 0);
        EXPECT_EQ(stored(QStringLiteral("select YPMC from %1_MX where ID=:id").arg(k), "V1").toString(),
                  k == "XSD" ? "阿莫西林" : "复核后");
    }
}

INSTANTIATE_BOTH_KINDS(SalesWindowsTest);
