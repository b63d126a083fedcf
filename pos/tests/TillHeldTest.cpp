#include "XS_TDForm.h"
#include "XS_XSD_POSForm.h"

#include "DataModuleTest.h"
#include "Modal.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <functional>

namespace {

using till::TTillSaleFrame;

const QString kChangedByAnother = QStringLiteral("其他用户修改");
const QString kApprovalChanged =
    QStringLiteral("当前单据的审核状态已经发生变化，不能再执行该操作，请重新打开单据或进入再试！");

// Held sales of store S1 (张三, E0) and store S2 (李四, E1): Y1 in stock in both, the default
// customer K1, cash.
class TillHeldTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->MachineCode = "01";
        dm->SessionDate = QDate::currentDate();
        dm->DeptRights = "'S1','S2'";
        dm->BillRights = "'XSD1','XSD2','XSD5'";
        dm->OtherRights = "'POS_SEE_KCSL','HY_SG','CanUsePFJ','CanLowPrice','POS_DeleteYP','POS_ChangeYYY','SJTZ',"
                          "'YPTZ','JETJ','SEE_ALL_DJ','ChangeBillRQ'";
        dm->Settings.JSFS = "01";
        dm->Settings.DEFAULT_KH = "K1";
        logIn("zs", "张三", "E0", "S1");
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG, JYFW) values ('S1', '一店', '*', 0, '自营', 'T', ''), "
            "('S2', '二店', '*', 0, '自营', 'T', '')");
        sql("insert into BM_YG (BM, MC, QY_FLAG, BMBM, GW) values ('E0', '张三', 'T', 'S1', '销售岗'), "
            "('E1', '李四', 'T', 'S2', '销售岗')");
        sql("insert into BM_CK (BM, MC, CCTJ, BMBM, QY_FLAG) values ('S101', '一号库', '常温', 'S1', 'T'), "
            "('S201', '二号库', '常温', 'S2', 'T')");
        sql("insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, LLBM, LLR) values ('K1', '甲客户', 4, 'T', '', '')");
        sql("insert into BM_JSFS (BM, MC, LX, QY_FLAG) values ('01', '现金', 0, 'T')");
        sql("insert into BM_YP (BM, MC, JP, TM, QY_FLAG, LSJ, JJ, RT, MJSL, CB_FLAG, DZ_FLAG, JF_FLAG, ZP_FLAG, LB) values "
            "('Y1', '阿莫西林', 'AMXL', '6901', 'T', 15, 4, 0, 10, 'A', 'T', 'T', 'F', '01')");
        sql("insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, YDSL, CBJJ, YXQZ) values "
            "('S1', 'S101', '一号库', 'Y1', 'B1', 'R1', 50, 50, 0, 3, '2030-05-01 00:00:00'), "
            "('S2', 'S201', '二号库', 'Y1', 'B2', 'R2', 50, 50, 0, 3, '2030-05-01 00:00:00')");
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {})
    {
        db::exec(conn(), statement, params);
    }
    void logIn(const char* login, const char* name, const char* code, const char* dept)
    {
        dm->LoginName = login;
        dm->OperatorName = QString::fromUtf8(name);
        dm->OperatorCode = code;
        dm->OperatorDept = dept;
    }
    // A till window with a new sale of the operator's department.
    std::unique_ptr<TFormXS_XSD_POS> till()
    {
        auto w = std::make_unique<TFormXS_XSD_POS>(nullptr, *dm);
        TTillSaleFrame& f = w->sale();
        f.NewSaleNumber();
        f.cbBM->setCurrentIndex(f.cbBM->findData(dm->OperatorDept));
        f.DepartmentChosen();
        prompter.clear();
        return w;
    }
    // A sale with 'quantity' of Y1, held; its number.
    QString hold(TTillSaleFrame& f, double quantity)
    {
        EXPECT_TRUE(f.InputYP("Y1", 4));
        const int row = f.document().lines().count() - 1;
        type(f, row, "XS", QString::number(quantity));
        const QString id = f.document().currentId();
        f.HoldSale();
        return id;
    }
    static void type(TTillSaleFrame& f, int row, const char* field, const QString& text)
    {
        QAbstractItemModel* m = f.grid().view()->model();
        m->setData(m->index(row, f.document().lines().columnIndex(field)), text);
    }
    // The list of 提单 as the till opens it, worked by 'act' while it is shown.
    void retrieve(TTillSaleFrame& f, std::function<void(TFormXS_TD&)> act)
    {
        testkit::onNextModal([act](QWidget* w) {
            auto* list = qobject_cast<TFormXS_TD*>(w);
            ASSERT_TRUE(list);
            act(*list);
        });
        f.RetrieveSale();
    }
    static QStringList ids(TFormXS_TD& list)
    {
        QStringList out;
        for (int r = 0; r < list.rows().count(); ++r)
            out << list.rows().value(r, "ID").toString();
        return out;
    }
    QVariant stored(const QString& column, const QString& id)
    {
        return db::scalar(conn(), "select " + column + " from XSD_ZB where ID=:id", {{"id", id}});
    }
    int count(const QString& table, const QString& id)
    {
        return db::scalar(conn(), "select count(*) from " + table + " where ID=:id", {{"id", id}}).toInt();
    }
    // An unapproved sale written elsewhere (the back office's note).
    void storedSale(const QString& id, const QDateTime& rq, const char* dept, const char* maker, double quantity,
                    double amount, const char* customer = "甲客户", const char* salesperson = "张三")
    {
        sql("insert into XSD_ZB (ID, RQ, BMBM, BMMC, DWBM, DWMC, JBRBM, JBRMC, ZDR, SH, ZSL, ZJE, FS, ZDZK, LX) values "
            "(:id, :rq, :bm, '店', 'K1', :dwmc, 'E0', :jbr, :zdr, 'F', :zsl, :zje, 1, 100, '零售')",
            {{"id", id},
             {"rq", rq},
             {"bm", QString::fromUtf8(dept)},
             {"dwmc", QString::fromUtf8(customer)},
             {"jbr", QString::fromUtf8(salesperson)},
             {"zdr", QString::fromUtf8(maker)},
             {"zsl", quantity},
             {"zje", amount}});
    }
};

}  // namespace

// Holding saves the sale unapproved with every check and starts the next sale; a refused check
// writes nothing and the sale stays as it was.
TEST_P(TillHeldTest, HoldSavesWithTheChecksAndStartsTheNext)
{
    auto w = till();
    TTillSaleFrame& f = w->sale();
    ASSERT_TRUE(f.InputYP("Y1", 4));
    const QString id = f.document().currentId();
    f.document().lines().setValue(0, "CKBM", QString());
    f.HoldSale();
    EXPECT_EQ(prompter.texts(), QStringList{"当前行的[仓库]还没有填写呢！"});
    EXPECT_EQ(count("XSD_ZB", id), 0);
    EXPECT_EQ(count("XSD_MX", id), 0);
    EXPECT_EQ(f.document().currentId(), id) << "the sale stays on the screen";
    EXPECT_EQ(f.document().lines().value(0, "YPBM").toString(), "Y1");

    f.document().lines().setValue(0, "CKBM", "S101");
    prompter.clear();
    f.HoldSale();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(stored("SH", id).toString(), "F");
    EXPECT_EQ(count("XSD_MX", id), 1);
    EXPECT_TRUE(f.document().isNew());
    EXPECT_NE(f.document().currentId(), id) << "a new number drawn";
    EXPECT_TRUE(f.document().lines().value(0, "YPBM").toString().isEmpty());
}

// A new sale is only offered its number: tills closed without a save use up none. Two tills of
// the operator offered the same number hold two sales under two numbers, one after the other:
// the later takes the next number for its header, lines and settlement lines.
TEST_P(TillHeldTest, ASaleTakesItsNumberWhenFirstSaved)
{
    auto counter = [&] {
        return db::scalar(conn(), "select LSH from GG_LSH where YGBM='E0' and DJLX='XSD' and RQ=:d",
                          {{"d", dm->SessionDate.toString("yyyyMMdd")}});
    };
    QString offered;
    for (int i = 0; i < 3; ++i) {
        auto w = till();
        if (i == 0)
            offered = w->sale().document().currentId();
        EXPECT_EQ(w->sale().document().currentId(), offered);
        EXPECT_TRUE(w->sale().document().isNew());
    }
    ASSERT_TRUE(offered.endsWith("0001")) << offered.toStdString();
    EXPECT_FALSE(counter().isValid()) << "nothing drawn";

    auto a = till();
    auto b = till();
    ASSERT_EQ(a->sale().document().currentId(), offered);
    ASSERT_EQ(b->sale().document().currentId(), offered);
    const QString first = hold(b->sale(), 2);
    EXPECT_EQ(first, offered);
    EXPECT_EQ(b->sale().Edit_ID->text().right(4), "0002") << "the next sale is offered the next number";
    EXPECT_TRUE(a->sale().InputYP("Y1", 4));
    type(a->sale(), 0, "XS", "3");
    a->sale().HoldSale();
    const QString second = offered.left(offered.size() - 4) + "0002";
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select XS from XSD_MX where ID=:id", {{"id", first}}).toDouble(), 2);
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select XS from XSD_MX where ID=:id", {{"id", second}}).toDouble(), 3);
    EXPECT_EQ(count("XSD_ZB", second), 1);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_JS where ID=:id", {{"id", second}}).toInt(),
              db::scalar(conn(), "select count(*) from XSD_JS where ID=:id", {{"id", first}}).toInt());
    EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_ZB").toInt(), 2);
    EXPECT_EQ(counter().toInt(), 2) << "no number used up";
}

// Held at one till, finished at another by another operator: listed there once the boxes allow,
// loaded with its lines, and made the new operator's, dated now; held again it keeps that.
TEST_P(TillHeldTest, HeldAtOneTillTakenUpAtAnother)
{
    auto first = till();
    const QString id = hold(first->sale(), 3);
    ASSERT_EQ(count("XSD_ZB", id), 1);
    sql("update XSD_ZB set RQ=:rq where ID=:id", {{"rq", QDateTime(QDate::currentDate(), QTime(0, 0, 1))}, {"id", id}});

    logIn("ls", "李四", "E1", "S2");
    auto second = till();
    TTillSaleFrame& f = second->sale();
    QStringList listed, unlimited;
    retrieve(f, [&](TFormXS_TD& list) {
        EXPECT_EQ(list.windowTitle(), "提单(操作员：李四)");
        listed = ids(list);
        list.CheckBox_CZY->setChecked(false);
        list.CheckBox_BM->setChecked(false);
        list.tbHZ->trigger();
        unlimited = ids(list);
        list.setCurrentRow(int(unlimited.indexOf(id)));
        list.tbChoice->trigger();
    });
    EXPECT_TRUE(listed.isEmpty()) << "another operator of another store sees none of S1's";
    EXPECT_EQ(unlimited, QStringList{id});
    ASSERT_EQ(f.document().currentId(), id);
    ASSERT_FALSE(f.document().isNew());
    EXPECT_DOUBLE_EQ(f.document().lines().value(0, "XS").toDouble(), 3);
    EXPECT_EQ(f.document().headerValue("ZDR").toString(), "李四");
    EXPECT_EQ(f.DateRQ->date(), QDate::currentDate());
    EXPECT_GT(f.DateRQ->time(), QTime(0, 0, 1)) << "the server's time, not the held one";

    f.HoldSale();
    EXPECT_EQ(stored("ZDR", id).toString(), "李四");
    EXPECT_GT(db::toDateTime(stored("RQ", id)).time(), QTime(0, 0, 1));
    EXPECT_EQ(stored("SH", id).toString(), "F");
    // The boxes were written when the list closed.
    EXPECT_FALSE(dm->IniDefault->ReadBool("Public", "LIMIT_CZY", true));
    EXPECT_FALSE(dm->IniDefault->ReadBool("Public", "LIMIT_BM", true));
}

// Two tills on one held sale: the one that saves first wins; the later save writes nothing and
// is told the sale was changed by another user; a posting meanwhile wins the same way.
TEST_P(TillHeldTest, TwoTillsOnOneHeldSale)
{
    auto maker = till();
    const QString id = hold(maker->sale(), 2);
    auto take = [&](TTillSaleFrame& f) {
        retrieve(f, [&](TFormXS_TD& list) {
            list.setCurrentRow(int(ids(list).indexOf(id)));
            list.tbChoice->trigger();
        });
        ASSERT_EQ(f.document().currentId(), id);
    };
    auto a = till();
    auto b = till();
    take(a->sale());
    take(b->sale());
    type(a->sale(), 0, "XS", "5");
    a->sale().HoldSale();
    ASSERT_DOUBLE_EQ(db::scalar(conn(), "select XS from XSD_MX where ID=:id", {{"id", id}}).toDouble(), 5);
    prompter.clear();
    type(b->sale(), 0, "XS", "7");
    b->sale().HoldSale();
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.contains(kChangedByAnother)) << prompter.last().text.toStdString();
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select XS from XSD_MX where ID=:id", {{"id", id}}).toDouble(), 5);
    EXPECT_EQ(b->sale().document().currentId(), id) << "the refused sale stays on the screen";

    // Taken up again at both; one posts it (its approval), the other's hold is refused.
    auto c = till();
    auto d = till();
    take(c->sale());
    take(d->sale());
    sql("update XSD_ZB set SH='T', SHR='张三' where ID=:id", {{"id", id}});
    prompter.clear();
    type(d->sale(), 0, "XS", "9");
    d->sale().HoldSale();
    EXPECT_EQ(prompter.texts(), QStringList{kApprovalChanged});
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select XS from XSD_MX where ID=:id", {{"id", id}}).toDouble(), 5);
    EXPECT_EQ(stored("SH", id).toString(), "T");
}

// The list: unapproved sales of the period (a back-office one too), by date and then number
// descending, the operator's and the department's by default; presets move the dates only; the
// six filters over the loaded rows; the shown sale chosen again is read afresh; left without a
// choice the sale on the screen still becomes the operator's.
TEST_P(TillHeldTest, TheListAndItsFilters)
{
    const QDate today = QDate::currentDate();
    storedSale("H1", QDateTime(today, QTime(9, 0)), "S1", "张三", 2, 30, "甲客户", "张三");
    storedSale("H3", QDateTime(today, QTime(9, 0)), "S1", "张三", 5, 75, "乙客户", "王五");
    storedSale("H2", QDateTime(today, QTime(8, 0)), "S1", "张三", 1, 15.5);
    storedSale("H4", QDateTime(today, QTime(10, 0)), "S1", "赵六", 2, 30);  // another maker
    storedSale("H5", QDateTime(today, QTime(10, 0)), "S2", "张三", 2, 30);  // another store
    storedSale("H6", QDateTime(today.addDays(-1), QTime(23, 59, 59)), "S1", "张三", 2, 30);  // yesterday
    storedSale("H7", QDateTime(today, QTime(23, 59, 59)), "S1", "张三", 3, 45);
    storedSale("H8", QDateTime(today, QTime(11, 0)), "S1", "张三", 2, 30);
    sql("update XSD_ZB set SH='T' where ID='H8'");  // approved

    auto w = till();
    TTillSaleFrame& f = w->sale();
    retrieve(f, [&](TFormXS_TD& list) {
        EXPECT_TRUE(list.CheckBox_CZY->isChecked());
        EXPECT_TRUE(list.CheckBox_BM->isChecked());
        EXPECT_EQ(list.DateTimePicker1->date(), today);
        EXPECT_EQ(list.DateTimePicker2->date(), today);
        EXPECT_EQ(ids(list), (QStringList{"H2", "H3", "H1", "H7"}));
        list.CheckBox_CZY->setChecked(false);
        list.tbHZ->trigger();
        EXPECT_EQ(ids(list), (QStringList{"H2", "H3", "H1", "H4", "H7"}));
        list.CheckBox_BM->setChecked(false);
        list.tbHZ->trigger();
        EXPECT_EQ(ids(list), (QStringList{"H2", "H3", "H1", "H5", "H4", "H7"}));
        list.DateTimePicker1->setDate(today.addDays(-1));
        EXPECT_EQ(ids(list).size(), 6) << "dates reload only with 汇总";
        list.tbHZ->trigger();
        EXPECT_EQ(ids(list).first(), "H6");
        list.ComboBox_sd->setCurrentIndex(list.ComboBox_sd->findText("今天"));
        EXPECT_EQ(list.DateTimePicker1->date(), today);
        list.tbHZ->trigger();

        const struct {
            const char* item;
            QString typed;
            QStringList expected;
        } filters[] = {
            {"全部", "", {"H2", "H3", "H1", "H5", "H4", "H7"}},
            {"全部", "乙", {"H3"}},
            {"全部", "h1", {"H1"}},
            {"全部", "王五", {"H3"}},
            {"全部", "2", {"H2", "H1", "H5", "H4"}},  // H2's number, or a total quantity of 2
            {"全部", "15.5", {"H2"}},
            {"单号", "H", {"H2", "H3", "H1", "H5", "H4", "H7"}},
            {"客户", "甲", {"H2", "H1", "H5", "H4", "H7"}},
            {"经办人", "王", {"H3"}},
            {"总数量", "2", {"H1", "H5", "H4"}},
            {"总数量", "ab", {"H2", "H3", "H1", "H5", "H4", "H7"}},
            {"总金额", "75", {"H3"}},
        };
        for (const auto& c : filters) {
            SCOPED_TRACE(std::string(c.item) + " " + c.typed.toStdString());
            list.ComboBox_FilterItems->setCurrentIndex(list.ComboBox_FilterItems->findText(QString::fromUtf8(c.item)));
            list.Edit_FilterContent->setText(c.typed);
            EXPECT_EQ(ids(list), c.expected);
        }
        list.ComboBox_FilterItems->setCurrentIndex(list.ComboBox_FilterItems->findText("单号"));
        EXPECT_TRUE(list.Edit_FilterContent->text().isEmpty()) << "a new item empties the text";
        EXPECT_EQ(ids(list).size(), 6);
        // Up and Down move the grid's row from the filter box; Enter chooses.
        list.Edit_FilterContent->setText("H");
        list.Edit_FilterContent->setFocus();
        QTest::keyClick(list.Edit_FilterContent, Qt::Key_Down);
        QTest::keyClick(list.Edit_FilterContent, Qt::Key_Down);
        QTest::keyClick(list.Edit_FilterContent, Qt::Key_Up);
        EXPECT_EQ(list.currentRow(), 1);
        EXPECT_EQ(list.Edit_FilterContent->text(), "H");
        QTest::keyClick(list.Edit_FilterContent, Qt::Key_Return);
        EXPECT_EQ(list.ChosenID, "H3");
    });
    ASSERT_EQ(f.document().currentId(), "H3");

    // The shown sale chosen again is read afresh, its edits dropped when the cashier agrees.
    f.document().setHeaderValue("BZ", "改");
    sql("update XSD_ZB set BZ='库里' where ID='H3'");
    prompter.answerYes();
    retrieve(f, [&](TFormXS_TD& list) {
        list.setCurrentRow(int(ids(list).indexOf("H3")));
        list.tbChoice->trigger();
    });
    EXPECT_EQ(f.document().headerValue("BZ").toString(), "库里");

    // Left with Esc: no choice, the sale stays, and is still the operator's, dated now.
    f.document().setHeaderValue("ZDR", "别人");
    f.DateRQ->setDateTime(QDateTime(today.addDays(-3), QTime(8, 0)));
    retrieve(f, [](TFormXS_TD& list) { QTest::keyClick(&list, Qt::Key_Escape); });
    EXPECT_EQ(f.document().currentId(), "H3");
    EXPECT_EQ(f.document().headerValue("ZDR").toString(), "张三");
    EXPECT_EQ(f.DateRQ->date(), today);
}

INSTANTIATE_BOTH_KINDS(TillHeldTest);
