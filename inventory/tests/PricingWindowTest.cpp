#include "KC_CXDForm.h"
#include "KC_TJDForm.h"
#include "PricingDocuments.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "base/IniFile.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "docs/DocumentHelpers.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

using namespace inventory;

namespace {

// A store D1 with the clinic section C1 and a second store D2; the price setter E0 of D1; the
// categories 01 (with 0101 below it) and 02; Y1 (01) and Y2 (0101) discountable, Y3 (02)
// discountable, Y4 (01) not, Y5 disabled; D1's own prices of Y1 at 11 … 18.
class PricingWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "D1";
        dm->MachineCode = "01";
        dm->SessionDate = QDate(2024, 5, 6);
        dm->Settings.PriceDecimals = 2;
        sql("insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T'), "
            "('C1', '内科', 'D1', 1, '科室', 'T'), ('D2', '二店', '*', 0, '自营', 'T')");
        sql("insert into BM_YG (BM, MC, BMBM, GW, QY_FLAG) values ('E0', '张三', 'D1', '定价岗', 'T')");
        sql("insert into BM_YPLB (BM, MC, QY_FLAG) values ('01', '西药', 'T'), ('0101', '抗生素', 'T'), ('02', '中药', 'T')");
        sql("insert into BM_YP (BM, MC, JP, LB, QY_FLAG, DZ_FLAG, JJ, PFJ, LSJ, HYJ, P1, P2, P3, P4, P5) values "
            "('Y1', '阿莫西林', 'AMXL', '01', 'T', 'T', 3, 1, 2, 3, 4, 5, 6, 7, 8), "
            "('Y2', '头孢', 'TB', '0101', 'T', 'T', 4, 1, 2, 3, 4, 5, 6, 7, 8), "
            "('Y3', '甘草', 'GC', '02', 'T', 'T', 5, 1, 2, 3, 4, 5, 6, 7, 8), "
            "('Y4', '维C', 'WC', '01', 'T', 'F', 6, 1, 2, 3, 4, 5, 6, 7, 8), "
            "('Y5', '旧药', 'JY', '01', 'F', 'T', 7, 1, 2, 3, 4, 5, 6, 7, 8)");
        sql("insert into YP_PRICE (BMBM, BMMC, YPBM, PFJ, LSJ, HYJ, P1, P2, P3, P4, P5) values "
            "('D1', '门店', 'Y1', 11, 12, 13, 14, 15, 16, 17, 18)");
    }
    void sql(const QString& statement, const QList<QPair<QString, QVariant>>& params = {}) { db::exec(conn(), statement, params); }
    static void type(TPricingDocumentForm& w, int row, const char* field, const QString& text)
    {
        auto* model = w.grid().view()->model();
        model->setData(model->index(row, w.document().lines().columnIndex(field)), text, Qt::EditRole);
    }
    static void open(TPricingDocumentForm& w, const QString& id)
    {
        w.Edit_ID->setText(id);
        w.Edit_IDExit();
    }
    // Each line as "medicine old LSJ>new LSJ" (prices as numbers).
    static QStringList lines(TPricingDocumentForm& w)
    {
        const RowSet& l = w.document().lines();
        QStringList out;
        for (int r = 0; r < l.count(); ++r)
            out << QString("%1 %2>%3").arg(l.value(r, "YPBM").toString()).arg(l.value(r, "LSJ_OLD").toDouble()).arg(
                       l.value(r, "LSJ").toDouble());
        return out;
    }
    QString prices(const char* ypbm, const QString& dept = {})
    {
        const QString where = dept.isEmpty() ? "from BM_YP where BM=:yp" : "from YP_PRICE where YPBM=:yp and BMBM=:bm";
        db::Query q(conn(), "select PFJ, LSJ, HYJ, P1, P2, P3, P4, P5 " + where);
        q.bind("yp", ypbm);
        if (!dept.isEmpty())
            q.bind("bm", dept);
        q.exec();
        if (!q.next())
            return "none";
        QStringList f;
        for (int i = 0; i < 8; ++i)
            f << QString::number(q.value(i).toDouble());
        return f.join('/');
    }
};

}  // namespace

// The target: a new window takes [TJD] LX, a stored document shows its own LX, the closing
// window keeps its choice; the lines start from the catalogue or, with RB2, from the price list
// of the department's stock department (a clinic section's parent). Approval writes the new
// prices there, unapproval the old ones.
TEST_P(PricingWindowTest, AdjustmentTargetsAndPosting)
{
    dm->IniDefault->WriteString("TJD", "LX", "1");
    {
        TFormKC_TJD w(nullptr, *dm, false);
        EXPECT_TRUE(w.RB2->isChecked());
        open(w, "T1");
        EXPECT_EQ(w.document().headerValue("LX").toString(), "1");
        w.document().setHeaderValue("BMBM", "C1");
        w.DBLookupComboboxEh_BM->setCurrentIndex(w.DBLookupComboboxEh_BM->findData("D1"));
        EXPECT_EQ(w.StockDept, "D1");
        type(w, 0, "YPBM", "Y1");
        type(w, 0, "LSJ", "20");
        w.setCurrentLine(w.document().AppendLine());
        type(w, 1, "YPBM", "Y2");
        EXPECT_EQ(lines(w), QStringList({"Y1 12>20", "Y2 2>2"})) << "D1's price list, else the catalogue";
        EXPECT_DOUBLE_EQ(w.document().lines().value(0, "JJ").toDouble(), 3);
        w.btOK->click();
        EXPECT_EQ(prompter.texts(), QStringList({"审核通过成功！"}));
        EXPECT_EQ(prices("Y1", "D1"), "11/20/13/14/15/16/17/18");
        EXPECT_EQ(prices("Y2", "D1"), "1/2/3/4/5/6/7/8") << "made from the line";
        EXPECT_EQ(prices("Y1"), "1/2/3/4/5/6/7/8") << "the catalogue untouched";
        EXPECT_FALSE(w.RB1->isEnabled()) << "the target of an approved document stays";
        prompter.clear();
        w.btNotOK->click();
        EXPECT_EQ(prompter.texts(), QStringList({"取消审核成功！"}));
        EXPECT_EQ(prices("Y1", "D1"), "11/12/13/14/15/16/17/18");
        w.RB1->setChecked(true);
        prompter.clear();
        prompter.answerYes();
        w.close();
        EXPECT_EQ(prompter.texts(), QStringList({"数据还没有保存，您确信要退出吗？"})) << "the target changed";
    }
    EXPECT_EQ(dm->IniDefault->ReadString("TJD", "LX", ""), "0");
    TFormKC_TJD w(nullptr, *dm, false);
    EXPECT_TRUE(w.RB1->isChecked());
    open(w, "T1");
    EXPECT_TRUE(w.RB2->isChecked()) << "the stored document's own target";
    open(w, "T2");
    EXPECT_EQ(w.document().headerValue("LX").toString(), "1") << "a new one takes the current choice";
    w.RB1->setChecked(true);
    type(w, 0, "YPBM", "Y1");
    EXPECT_EQ(lines(w), QStringList({"Y1 2>2"}));
    type(w, 0, "LSJ", "2.5");
    prompter.clear();
    w.btOK->click();
    EXPECT_EQ(db::scalar(conn(), "select LX from TJD_ZB where ID='T2'").toString(), "0");
    EXPECT_EQ(prices("Y1"), "1/2.5/3/4/5/6/7/8");
}

// 提取[&T]: after the question, the enabled discountable medicines of the category and below
// ("%" all), in category and code order, the empty current line first, again on a second press;
// No and an approved document take nothing.
TEST_P(PricingWindowTest, CategoryExtraction)
{
    const struct {
        const char* category;
        int presses;
        bool yes;
        QStringList lines;
    } cases[] = {
        {"%", 1, true, {"Y1 2>2", "Y2 2>2", "Y3 2>2"}},
        {"01", 1, true, {"Y1 2>2", "Y2 2>2"}},
        {"01", 2, true, {"Y1 2>2", "Y2 2>2", "Y1 2>2", "Y2 2>2"}},
        {"02", 1, false, {" 0>0"}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.category) + " " + std::to_string(c.presses));
        TFormKC_TJD w(nullptr, *dm, false);
        open(w, QString("E%1").arg(++n));
        w.DBLookupComboboxEh_LB->setCurrentIndex(w.DBLookupComboboxEh_LB->findData(c.category));
        for (int i = 0; i < c.presses; ++i) {
            prompter.clear();
            if (c.yes)
                prompter.answerYes();
            else
                prompter.answerNo();
            w.BitBtn1->click();
            EXPECT_EQ(prompter.texts(), QStringList({"您确信要提取选中类别中的全部药品吗?"}));
        }
        EXPECT_EQ(lines(w), c.lines);
    }
    TFormKC_TJD w(nullptr, *dm, false);
    open(w, "E9");
    type(w, 0, "YPBM", "Y3");
    w.btOK->click();
    ASSERT_TRUE(w.document().approved());
    prompter.clear();
    prompter.answerYes();
    w.BitBtn1->click();
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(lines(w), QStringList({"Y3 2>2"}));
}

// 执行[&R]: the chosen price of every line from JJ by the percentage at the price decimals; an
// empty or wrong percentage is refused, a result too long for the column keeps the line's price,
// an approved document changes nothing.
TEST_P(PricingWindowTest, PriceGeneration)
{
    sql("update BM_YP set JJ=3 where BM='Y2'");
    sql("insert into BM_YP (BM, MC, JP, LB, QY_FLAG, DZ_FLAG, JJ, LSJ, HYJ) values "
        "('Y9', '贵药', 'GY', '09', 'T', 'T', 9500000000, 2, 3)");
    const struct {
        const char* item;
        const char* typed;
        const char* prompt;
        QStringList lsj;  // LSJ of the lines Y1, Y9
        double hyj;       // HYJ of Y1
        int told;         // the lines out of range, each told
    } cases[] = {
        {"零售价生成幅度", "10", "", {"3.3", "2"}, 3, 1},
        {"零售价生成幅度", "-50", "", {"1.5", "4.75e+09"}, 3, 0},
        {"会员价生成幅度", "10", "", {"2", "2"}, 3.3, 1},
        {"零售价生成幅度", "", "请先填写[零售价生成幅度]！", {"2", "2"}, 3, 0},
        {"零售价生成幅度", "abc", "[零售价生成幅度]不是合法的小数！", {"2", "2"}, 3, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.item) + " " + c.typed);
        TFormKC_TJD w(nullptr, *dm, false);
        open(w, QString("G%1").arg(++n));
        type(w, 0, "YPBM", "Y1");
        w.setCurrentLine(w.document().AppendLine());
        type(w, 1, "YPBM", "Y9");
        w.ComboBox_ZK->setCurrentText(c.item);
        w.Edit_ZK->setText(c.typed);
        prompter.clear();
        w.BitBtn2->click();
        const RowSet& l = w.document().lines();
        EXPECT_EQ(QStringList({QString::number(l.value(0, "LSJ").toDouble()), QString::number(l.value(1, "LSJ").toDouble())}),
                  c.lsj);
        EXPECT_DOUBLE_EQ(l.value(0, "HYJ").toDouble(), c.hyj);
        if (*c.prompt) {
            EXPECT_EQ(prompter.texts(), QStringList({c.prompt}));
        } else {
            ASSERT_EQ(prompter.count(), c.told) << "the out-of-range line told";
            if (c.told) {
                EXPECT_TRUE(prompter.texts().first().endsWith("超出允许范围！"));
            }
        }
    }
    TFormKC_TJD w(nullptr, *dm, false);
    open(w, "G9");
    type(w, 0, "YPBM", "Y1");
    w.btOK->click();
    w.Edit_ZK->setText("10");
    w.BitBtn2->click();
    EXPECT_DOUBLE_EQ(w.document().lines().value(0, "LSJ").toDouble(), 2);
}

// Without the approval right the adjustment's approve button stores nothing; the promotion's saves
// the document first and leaves it unapproved.
TEST_P(PricingWindowTest, NoApprovalRightSavesNothing)
{
    dm->LoginName = "zs";
    dm->BillRights = "'TJD1','TJD2','CXD1','CXD2'";
    dm->DeptRights = "'D1','C1','D2'";
    for (const char* kind : {"TJD", "CXD"}) {
        SCOPED_TRACE(kind);
        std::unique_ptr<TPricingDocumentForm> w;
        if (QString(kind) == "TJD")
            w = std::make_unique<TFormKC_TJD>(nullptr, *dm, false);
        else
            w = std::make_unique<TFormKC_CXD>(nullptr, *dm, false);
        open(*w, "R1");
        type(*w, 0, "YPBM", "Y1");
        prompter.clear();
        w->btOK->click();
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_TRUE(prompter.texts().first().contains("审核权"));
        const bool promotion = QString(kind) == "CXD";
        EXPECT_EQ(db::scalar(conn(), QString("select count(*) from %1_ZB where SH='F'").arg(kind)).toInt(), promotion ? 1 : 0);
        EXPECT_EQ(db::scalar(conn(), QString("select count(*) from %1_ZB where SH='T'").arg(kind)).toInt(), 0);
    }
}

// The promotion: the period starts at the working day and 30 days on and a new document keeps the
// period last shown; "%" reads the catalogue's prices, a department its own list; the applicable
// departments from the picker (a non-empty choice replaces them); approved, the sales find its
// prices within the period and its departments, and not after its unapproval.
TEST_P(PricingWindowTest, PromotionWindow)
{
    testkit::PickerScript departments("TFormChoiceDepartment");
    TFormKC_CXD w(nullptr, *dm, false);
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2024, 5, 6));
    EXPECT_EQ(w.DateTimePicker2->date(), QDate(2024, 6, 5));
    open(w, "P1");
    EXPECT_EQ(w.DBLookupComboboxEh_BM->itemData(0).toString(), "%");
    type(w, 0, "YPBM", "Y1");
    EXPECT_EQ(lines(w), QStringList({"Y1 12>12"})) << "the operator's department's list";
    w.DBLookupComboboxEh_BM->setCurrentIndex(0);
    w.DepartmentChosen();
    EXPECT_EQ(w.StockDept, "%");
    EXPECT_EQ(w.document().headerValue("BMMC").toString(), "全部");
    EXPECT_EQ(w.document().headerValue("JBRBM").toString(), "") << "emptied by the department";
    w.DBLookupComboboxEh_JBR->setCurrentIndex(w.DBLookupComboboxEh_JBR->findData("E0"));
    w.EmployeeChosen();
    EXPECT_EQ(w.document().headerValue("JBRMC").toString(), "张三");
    w.setCurrentLine(w.document().AppendLine());
    type(w, 1, "YPBM", "Y2");
    type(w, 1, "LSJ", "1.5");
    EXPECT_EQ(lines(w), QStringList({"Y1 12>12", "Y2 2>1.5"}));
    w.DBMemo_SYBM->setPlainText("D9");
    departments.result = {{"Codes", ""}};
    w.btChoiceDepartment->click();
    EXPECT_EQ(departments.args.value("Codes").toString(), "D9");
    EXPECT_EQ(w.DBMemo_SYBM->toPlainText(), "D9") << "an empty choice keeps the text";
    departments.result = {{"Codes", "D1,D2"}};
    w.btChoiceDepartment->click();
    EXPECT_EQ(w.DBMemo_SYBM->toPlainText(), "D1,D2");
    w.DateTimePicker1->setDate(QDate(2024, 5, 10));
    w.DateTimePicker2->setDate(QDate(2024, 5, 20));
    w.DBEdit3->setText("周六");
    prompter.clear();
    w.btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList({"审核通过成功！"}));
    EXPECT_EQ(db::scalar(conn(), "select SYBM from CXD_ZB where ID='P1'").toString(), "D1,D2");
    EXPECT_EQ(db::scalar(conn(), "select TS from CXD_ZB where ID='P1'").toString(), "周六");
    EXPECT_EQ(db::scalar(conn(), "select SHR from CXD_ZB where ID='P1'").toString(), "张三");
    EXPECT_FALSE(w.DateTimePicker1->isEnabled());
    EXPECT_TRUE(w.DBEdit3->isEnabled()) << "the special days stay editable";
    const struct {
        const char* dept;
        QDate day;
        double price;
    } sales[] = {
        {"D2", QDate(2024, 5, 10), 1.5}, {"D2", QDate(2024, 5, 20), 1.5}, {"D2", QDate(2024, 5, 21), 0},
        {"D2", QDate(2024, 5, 9), 0},    {"C1", QDate(2024, 5, 15), 1.5},
    };
    for (const auto& s : sales)
        EXPECT_DOUBLE_EQ(GetPromotionPrice(*dm, s.dept, "Y2", "LSJ", s.day), s.price) << s.dept;
    EXPECT_DOUBLE_EQ(GetPromotionPrice(*dm, "D2", "Y2", "P5", QDate(2024, 5, 15)), 8) << "a column as filled";

    open(w, "P2");
    EXPECT_EQ(w.DateTimePicker1->date(), QDate(2024, 5, 10)) << "the period last shown";
    EXPECT_EQ(w.DateTimePicker2->date(), QDate(2024, 5, 20));
    open(w, "P1");
    prompter.clear();
    w.btNotOK->click();
    EXPECT_EQ(prompter.texts(), QStringList({"取消审核成功！"}));
    EXPECT_DOUBLE_EQ(GetPromotionPrice(*dm, "D2", "Y2", "LSJ", QDate(2024, 5, 15)), 0);
}

// The opener's table cannot see the declarations: compared here.
TEST(PricingKindsTest, DeclarationsAgreeWithTheBillOpener)
{
    for (const DocumentKindDecl* k : {&PriceAdjustmentKind(), &PromotionKind()}) {
        SCOPED_TRACE(k->K.toStdString());
        EXPECT_EQ(DocumentKinds::Find(k->K), k);
        for (const QString& key : QStringList{k->K, k->headerTable.text(), k->caption}) {
            const WindowRegistry::BillKind found = WindowRegistry::FindBillKind(key);
            EXPECT_EQ(found.entry, k->billEntry) << key.toStdString();
            EXPECT_EQ(found.className, k->windowClass) << key.toStdString();
        }
    }
}

INSTANTIATE_BOTH_KINDS(PricingWindowTest);
