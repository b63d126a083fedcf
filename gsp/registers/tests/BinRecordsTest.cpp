// The herbal bin filling and clearing records on both kinds: the batch a piece takes from the
// department's stock, the batch chooser with PH_Auto, the checks, the date lock and the clearing
// started from a filling, driven offscreen.
#include "GSP_ZYYPZDFHJLForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "Modal.h"
#include "db/Db.h"
#include "session/DMForm.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>

#include <gtest/gtest.h>

namespace {

using namespace gsp;

// Two departments; the piece P1 当归 (approval number 国药准字Z0001) and P2 黄芪 without stock; two
// warehouse keepers of 01.
class BinRecordsTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        // A fixed session date lets the tests name exact dates: a new filling is expected to show
        // 2026-06-01, and a later test moves the date on by one day before it starts a clearing.
        dm->SessionDate = QDate(2026, 6, 1);
        dm->OperatorDept = "01";
        dm->OperatorName = QStringLiteral("张三");
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('01', '本店', '*', 0, '自营', 'T'), "
            "('02', '二店', '*', 0, '自营', 'T')");
        // The CCTJ values 阴凉 and 常温 exist in this table and in no filling row the tests insert, so
        // a list that shows one has read it from BM_YP.
        sql("insert into BM_YP (BM, MC, TYMC, QY_FLAG, LB, TM, JP, CDMC, SCCJ, PZWH, CCTJ) values "
            "('P1', '当归片', '当归', 'T', '03', '6911', 'DGP', '甘肃', '甲饮片厂', '国药准字Z0001', '阴凉'), "
            "('P2', '黄芪片', '黄芪', 'T', '03', '6912', 'HQP', '内蒙', '乙饮片厂', '国药准字Z0002', '常温')");
        sql("insert into BM_YG (BM, MC, BMBM, GW, QY_FLAG) values ('E1', '库管甲', '01', '库管岗', 'T'), "
            "('E2', '库管乙', '01', '库管岗', 'T')");
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    // A stock row of P1: department, batch, receipt batch, expiry, stock and available quantity, supplier.
    void stock(const char* dept, const char* batch, const char* receipt, const char* expiry, double kcsl, double kysl,
               const char* supplier)
    {
        // Warehouse K1, piece P1 and ZT 0 are the same for each row, so two rows differ just in
        // what a case passes in. The expiry gets a midnight time: "2027-01-01" is passed as
        // "2027-01-01 00:00:00".
        db::exec(conn(),
                 "insert into KC_KCDTB (BMBM, CKBM, YPBM, SCPH, RKPH, KCSL, KYSL, DWMC, YXQZ, ZT) values "
                 "(:bm, 'K1', 'P1', :ph, :rk, :kc, :ky, :dw, :yx, 0)",
                 {{"bm", dept}, {"ph", batch}, {"rk", receipt}, {"kc", kcsl}, {"ky", kysl},
                  {"dw", QString::fromUtf8(supplier)}, {"yx", QString::fromLatin1(expiry) + " 00:00:00"}});
    }
    QString value(TRegisterEditForm& w, const char* column)
    {
        // The column is looked up through the table of the window's own description, so one helper
        // serves filling and clearing windows. A null field comes back as an empty string, and Qt
        // compares QString() equal to "", so a case can expect "" for a batch that was not found.
        return w.record().value(db::Name::column(conn(), w.description().table, QString::fromLatin1(column))).toString();
    }
};

TEST_P(BinRecordsTest, TheBatchIsTheEarliestExpiryThenTheLowerBatchThenTheLargerStock)
{
    struct Row {
        const char *dept, *batch, *receipt, *expiry;
        double kcsl, kysl;
        const char* supplier;
    };
    struct Case {
        const char* name;
        QList<Row> rows;
        const char *batch, *supplier;
        double quantity;
    };
    // Each case would fail under a simpler rule. B2 wins the first on expiry although B1 is the
    // lower batch. In the second, B1 is inserted last, so insertion order would give B2. In the
    // third, the row with stock 8 wins but the quantity expected is 6: the available amount is
    // taken, not the stock. The fourth has stock 3 with 0 available, which does not count as a
    // batch.
    const Case cases[] = {
        {"earlier expiry", {{"01", "B1", "R1", "2027-06-01", 5, 5, "甲"}, {"01", "B2", "R2", "2027-01-01", 4, 4, "乙"}}, "B2", "乙", 4},
        {"same expiry, lower batch", {{"01", "B2", "R1", "2027-01-01", 5, 5, "甲"}, {"01", "B1", "R2", "2027-01-01", 4, 4, "乙"}}, "B1", "乙", 4},
        {"same batch, larger stock", {{"01", "B1", "R1", "2027-01-01", 3, 3, "甲"}, {"01", "B1", "R2", "2027-01-01", 8, 6, "乙"}}, "B1", "乙", 6},
        {"nothing available", {{"01", "B1", "R1", "2027-01-01", 3, 0, "甲"}}, "", "", 0},
        {"another department's", {{"02", "B1", "R1", "2027-01-01", 3, 3, "甲"}}, "", "", 0},
    };
    for (const Case& c : cases) {
        // The cases share one database, so the rows of the case before would otherwise join the
        // choice.
        sql("delete from KC_KCDTB");
        for (const Row& r : c.rows)
            stock(r.dept, r.batch, r.receipt, r.expiry, r.kcsl, r.kysl, r.supplier);
        // A window built without a row source starts a new record, so nothing carries over from
        // the previous case except the stock table.
        TFormGSP_ZYYPZDFHJL_Add w(nullptr, *dm, nullptr);
        // A supplier held before: a piece without stock empties it.
        w.record().setValue("GJQY", QStringLiteral("旧供货"));
        prompter.clear();
        w.LookupDrug("P1", false);
        // Name and origin come from the catalogue, so they are expected in the two cases without a
        // batch as well.
        EXPECT_EQ(value(w, "YPMC"), QStringLiteral("当归片")) << c.name;
        EXPECT_EQ(value(w, "CDMC"), QStringLiteral("甘肃")) << c.name;
        EXPECT_EQ(value(w, "SCPH"), QString::fromUtf8(c.batch)) << c.name;
        EXPECT_EQ(value(w, "GJQY"), QString::fromUtf8(c.supplier)) << c.name;
        // A null quantity also reads as 0 here, so the cases without stock do not tell null from
        // zero.
        EXPECT_DOUBLE_EQ(w.record().value("ZDSL").toDouble(), c.quantity) << c.name;
        // Finding no batch is silent at this point; the missing quantity is reported when the
        // record is saved.
        EXPECT_TRUE(prompter.texts().isEmpty()) << c.name << prompter.texts().join('|').toStdString();
        // The record and its edit box are separate, so the box is checked too: a batch set in the
        // record has to reach the screen.
        EXPECT_EQ(w.edit("SCPH")->text(), QString::fromUtf8(c.batch)) << c.name;
    }
}

TEST_P(BinRecordsTest, WithPhAutoTheChooserOpensForTwoBatchesOnly)
{
    testkit::PickerScript chooser("TFormChoiceSCPH");
    // Rows count from 0, so row 1 is the second batch offered. With B1 expiring 2027-01-01 and B2
    // 2027-03-01, that is B2, which the automatic choice would not have taken; the result
    // therefore shows that the chooser's row was used.
    chooser.act = [](Pickers::Request& r) { *r.row = 1; };
    dm->Settings.PH_Auto = true;
    stock("01", "B1", "R1", "2027-01-01", 5, 5, "甲");
    {
        TFormGSP_ZYYPZDFHJL_Add w(nullptr, *dm, nullptr);
        w.LookupDrug("P1", false);
        EXPECT_EQ(chooser.runs, 0) << "one batch is taken as it is";
        EXPECT_EQ(value(w, "SCPH"), "B1");
    }
    stock("01", "B2", "R2", "2027-03-01", 2, 2, "乙");
    // The second half uses the clearing window, so the chooser is tried from both record types.
    // The script's run count is still 0 here, which is why exactly 1 is expected after the lookup.
    TFormGSP_ZYYPQDFHJL_Add w(nullptr, *dm, nullptr);
    w.LookupDrug("P1", false);
    EXPECT_EQ(chooser.runs, 1);
    EXPECT_EQ(value(w, "SCPH"), "B2") << "the row the chooser was left on";
    EXPECT_EQ(value(w, "GJQY"), QStringLiteral("乙"));
    // An index of -1 means the column is absent from the clearing's row altogether, which a check
    // for an empty value could not show.
    EXPECT_EQ(w.record().row().columnIndex("ZDSL"), -1) << "a clearing has no quantity";
}

TEST_P(BinRecordsTest, TheBatchAndSupplierButtonsAskForDepartmentAndPieceThenTakeWhatWasChosen)
{
    testkit::PickerScript batches("TFormChoiceSCPH");
    // The chooser's column names differ from the record's: DWMC has to arrive in GJQY and KYSL in
    // ZDSL, while SCPH keeps its name.
    batches.result = {{"SCPH", "B9"}, {"DWMC", QStringLiteral("丙医药")}, {"KYSL", 7}};
    testkit::PickerScript suppliers("TFormChoiceWldw");
    suppliers.result = {{"BM", "G1"}, {"MC", QStringLiteral("丁医药")}};
    TFormGSP_ZYYPZDFHJL_Add w(nullptr, *dm, nullptr);
    auto* batchButton = w.findChild<QPushButton*>("btChoiceSCPH");
    auto* supplierButton = w.findChild<QPushButton*>("btChoiceGHS");
    ASSERT_NE(batchButton, nullptr);
    ASSERT_NE(supplierButton, nullptr);
    // Tab has to pass over the batch button, so that keyboard entry runs from field to field.
    EXPECT_FALSE(batchButton->focusPolicy() & Qt::TabFocus);
    // Each refused case leaves one value empty, so its message identifies the check that stopped
    // it, and a run count of 0 shows that the chooser did not open before the check.
    const struct {
        const char* name;
        const char* department;
        const char* piece;
        QStringList said;
        int runs;
    } cases[] = {
        {"no department", "", "P1", {QStringLiteral("请先选择[部门]！")}, 0},
        {"no piece", "01", "", {QStringLiteral("请先填写[饮片编码]！")}, 0},
        {"both", "01", "P1", {}, 1},
    };
    for (const auto& c : cases) {
        // The values go straight into the record, past the boxes and the lookup, so no batch is
        // filled in before the button is clicked.
        w.record().setValue("BMBM", QString::fromLatin1(c.department));
        w.record().setValue("YPBM", QString::fromLatin1(c.piece));
        batches.runs = 0;
        prompter.clear();
        batchButton->click();
        EXPECT_EQ(prompter.texts(), c.said) << c.name;
        EXPECT_EQ(batches.runs, c.runs) << c.name;
    }
    // The arguments are those of the last case, the one that opened the chooser.
    EXPECT_EQ(batches.args.value("DeptCode").toString(), "01");
    EXPECT_EQ(batches.args.value("DrugCode").toString(), "P1");
    EXPECT_EQ(value(w, "SCPH"), "B9");
    EXPECT_EQ(value(w, "GJQY"), QStringLiteral("丙医药"));
    EXPECT_DOUBLE_EQ(w.record().value("ZDSL").toDouble(), 7);
    supplierButton->click();
    EXPECT_EQ(suppliers.args.value("Kind").toString(), "GHS");
    // The supplier chosen here replaces the one that came with the batch. Its code G1 is not what
    // lands in GJQY.
    EXPECT_EQ(value(w, "GJQY"), QStringLiteral("丁医药")) << "the name only";
}

TEST_P(BinRecordsTest, TheLookupFindsTheApprovalNumberAndTheClearingAsksForItsDepartmentFirst)
{
    stock("01", "B1", "R1", "2027-01-01", 5, 5, "甲");
    {
        TFormGSP_ZYYPZDFHJL_Add w(nullptr, *dm, nullptr);
        // "Z0001" is a part of the stored number 国药准字Z0001 and not a piece code, so finding P1
        // shows that a partial approval number is enough. The batch follows as it does for a
        // lookup by code.
        w.LookupDrug("Z0001", true);
        EXPECT_EQ(value(w, "YPBM"), "P1");
        EXPECT_EQ(value(w, "SCPH"), "B1");
        // A piece with no stock, then the save: its quantity is 0.
        w.LookupDrug("P2", false);
        // B1 was taken for P1 a moment ago. Changing to a piece without stock has to empty it, or
        // the record would pair P2 with a batch of P1.
        EXPECT_EQ(value(w, "SCPH"), QString());
        prompter.clear();
        w.btSaveClick();
        // One message and an empty table: the save stops at the quantity and writes nothing.
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("[装斗数量]不能为零！")});
        EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_ZYYPZDFHJL").toInt(), 0);
    }
    // A row without a department (the box left empty).
    auto noDepartment = [](TRegisterEditForm& w) {
        // A new record starts with a department, so it has to be removed in three places: the box,
        // the code and the name. Leaving the code behind would let the checks pass.
        w.DBLookupComboboxEh_BM->setCurrentIndex(-1);
        w.record().setValue("BMBM", QString());
        w.record().setValue("BMMC", QString());
    };
    {
        TFormGSP_ZYYPQDFHJL_Add w(nullptr, *dm, nullptr);
        noDepartment(w);
        prompter.clear();
        w.LookupDrug("P1", true);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先选择[部门]！")});
        // The department is checked before the piece is stored, so a refused lookup leaves no
        // half-filled record.
        EXPECT_EQ(value(w, "YPBM"), QString()) << "the code stays as it was";
        prompter.clear();
        w.btSaveClick();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先选择[部门]！")});
    }
    // The filling window has no such check: it finds the piece and no batch.
    TFormGSP_ZYYPZDFHJL_Add w(nullptr, *dm, nullptr);
    noDepartment(w);
    prompter.clear();
    w.LookupDrug("P1", true);
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_EQ(value(w, "YPBM"), "P1");
    // B1 is in stock, but for department 01; without a department no stock row matches.
    EXPECT_EQ(value(w, "SCPH"), QString());
}

TEST_P(BinRecordsTest, TheDateIsLockedWithoutTheRightAndTheKeepersAreOffered)
{
    // The stored date differs from the session date, 2026-05-20 against 2026-06-01, so the two
    // windows below show which of the two each one uses.
    sql("insert into GSP_ZYYPZDFHJL (BMBM, BMMC, YPBM, YPMC, ZDSL, ZDRQ, ZDR) values "
        "('01', '本店', 'P1', '当归片', 3, '2026-05-20 00:00:00', '库管甲')");
    dm->Settings.DenyChangeBillDate = true;
    TFormGSP_ZYYPZDFHJL_List list(nullptr, *dm);
    // The period has to begin before 2026-05-20 for the row to be listed.
    list.DateTimePicker1->setDate(QDate(2026, 5, 1));
    list.tbHZClick();
    ASSERT_EQ(list.rows().count(), 1);
    EXPECT_EQ(list.rows().value(0, "CCTJ").toString(), QStringLiteral("阴凉"));
    {
        // Handing over the list makes the window open on the list's current row instead of
        // starting a new record.
        TFormGSP_ZYYPZDFHJL_Add stored(nullptr, *dm, &list);
        EXPECT_FALSE(stored.picker("ZDRQ")->isEnabled());
        EXPECT_EQ(stored.picker("ZDRQ")->date(), QDate(2026, 5, 20));
        auto* filler = qobject_cast<QComboBox*>(stored.control("ZDR"));
        ASSERT_NE(filler, nullptr);
        EXPECT_EQ(filler->currentText(), QStringLiteral("库管甲"));
        EXPECT_GE(filler->findText(QStringLiteral("库管乙")), 0) << "the department's keepers offered";
    }
    TFormGSP_ZYYPZDFHJL_Add fresh(nullptr, *dm, nullptr);
    EXPECT_FALSE(fresh.picker("ZDRQ")->isEnabled());
    EXPECT_EQ(fresh.picker("ZDRQ")->date(), QDate(2026, 6, 1));
    // Tab from 备注 reaches the buttons before 生产厂家.
    QWidget* next = fresh.edit("BZ")->nextInFocusChain();
    // The focus chain also holds widgets that Tab does not stop at, so these are stepped over.
    // isVisibleTo() is used because the window has not been shown, and isVisible() would be false
    // for its children.
    while (next && !(next->focusPolicy() & Qt::TabFocus && next->isVisibleTo(&fresh)))
        next = next->nextInFocusChain();
    EXPECT_TRUE(qobject_cast<QPushButton*>(next)) << (next ? next->metaObject()->className() : "none");
    EXPECT_EQ(fresh.btExit->nextInFocusChain(), fresh.control("SCCJ"));
    // A medicine gone from the catalogue takes its rows out of the list.
    sql("delete from BM_YP where BM='P1'");
    list.tbHZClick();
    // The filling row itself is still in its table; it drops out because the list needs the
    // matching catalogue row.
    EXPECT_EQ(list.rows().count(), 0);
}

TEST_P(BinRecordsTest, ADoubleClickOnAFillingStartsItsClearing)
{
    stock("01", "B1", "R1", "2027-01-01", 5, 5, "甲医药");
    TFormGSP_ZYYPZDFHJL_List list(nullptr, *dm);
    EXPECT_EQ(list.StatusBar1->findChild<QLabel*>()->text(),
              QStringLiteral("提示：双击某一行\"装斗记录\" 可快捷输入相应的\"清斗记录\"。"));
    // No handler for a modal window is set yet, so this call has to return by itself.
    list.DBGridEh1DblClick();  // nothing listed yet: no window
    {
        // The filling is entered through its window rather than by SQL, so the batch and supplier
        // that the clearing copies are those taken from stock.
        TFormGSP_ZYYPZDFHJL_Add w(nullptr, *dm, nullptr);
        w.LookupDrug("P1", false);
        prompter.clear();
        w.btSaveClick();
        ASSERT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    }
    list.tbHZClick();
    ASSERT_EQ(list.rows().count(), 1);
    // Filling and clearing now fall on different days, so the date check below shows that a
    // clearing takes the session date and not the date of its filling.
    dm->SessionDate = QDate(2026, 6, 2);
    // The checks in the handler count for nothing if no window opens, hence the flag.
    bool opened = false;
    // The handler has to be in place before the double click, which does not return until the
    // modal window is closed.
    testkit::onNextModal([&](QWidget* m) {
        auto* w = qobject_cast<TFormGSP_ZYYPQDFHJL_Add*>(m);
        ASSERT_NE(w, nullptr);
        opened = true;
        EXPECT_EQ(w->windowTitle(), QStringLiteral("中药饮片清斗复核记录"));
        EXPECT_FALSE(w->btPrior->isVisibleTo(w));
        EXPECT_FALSE(w->btNext->isVisibleTo(w));
        EXPECT_EQ(w->record().value("YPBM").toString(), "P1");
        EXPECT_EQ(w->record().value("SCPH").toString(), "B1");
        EXPECT_EQ(w->record().value("GJQY").toString(), QStringLiteral("甲医药"));
        EXPECT_EQ(w->record().value("BMMC").toString(), QStringLiteral("本店"));
        EXPECT_EQ(w->record().value("SFCD").toString(), QStringLiteral("是"));
        EXPECT_EQ(w->picker("QDRQ")->date(), QDate(2026, 6, 2));
        prompter.clear();
        w->btSaveClick();
        // The reason is not taken over from the filling, so the first save is refused.
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[清斗原因]！")});
        w->edit("QDYY")->setText(QStringLiteral("换批"));
        // setText() does not emit textEdited, the signal Qt sends when a user types, so it is
        // emitted by hand to let the window take the text as typed input.
        Q_EMIT w->edit("QDYY")->textEdited(QStringLiteral("换批"));
        prompter.clear();
        w->btSaveClick();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
        // Closing the window ends the modal loop and lets the double click return.
        w->btExit->click();
    });
    list.DBGridEh1DblClick();
    EXPECT_TRUE(opened);
    EXPECT_EQ(db::scalar(conn(), "select SCPH from GSP_ZYYPQDFHJL where QDYY=:y", {{"y", QStringLiteral("换批")}}).toString(),
              "B1");
    EXPECT_EQ(db::scalar(conn(), "select GJQY from GSP_ZYYPQDFHJL").toString(), QStringLiteral("甲医药"));
    // The clearing is stored in another table, so the list still holds its one filling.
    EXPECT_EQ(list.rows().count(), 1) << "the filling list is not read again";
}

// The TEST_P bodies above are patterns; they run once for each kind instantiated here.
INSTANTIATE_BOTH_KINDS(BinRecordsTest);

}  // namespace
