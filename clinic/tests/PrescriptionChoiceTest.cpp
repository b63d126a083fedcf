// The prescription picker of a sale driven as a user drives it: what is listed, the quick filter,
// the buttons by review state, choosing a used prescription, the prescription window opened from
// it and the deletion.
#include "XS_CF_ChoiceForm.h"

#include "XS_CF_AddForm.h"

#include "DataModuleTest.h"
#include "GridTitles.h"
#include "Modal.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "lists/Pickers.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <memory>

namespace {

using namespace clinic;

// Store 01 with its counter 0101 and store 02; 张三 of 01; member M1.
class PrescriptionChoiceTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "0101";
        dm->OperatorDept = "%";
        dm->SessionDate = QDate(2024, 5, 6);
        sql("insert into BM_BM (BM, MC, FL, LX, QY_FLAG) values ('01', '一店', '*', '自营', 'T'), "
            "('0101', '一店柜台', '01', '自营', 'T'), ('02', '二店', '*', '自营', 'T')");
        sql("insert into BM_WLDW (BM, MC, DWLX, DZ, DH) values ('M1', '王芳', 3, '东街1号', '010-1')");
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    struct Rx {
        QString id;
        QString sfzt;
        const char* rq = "2024-05-06 09:00:00";
        const char* dept = "01";
        const char* yj = "F";
        const char* yy = "F";
        const char* zdr = "张三";
        const char* xm = "病人";
    };
    // A stored prescription with one line.
    void store(const Rx& rx)
    {
        db::exec(conn(), "insert into CFD_ZB (ID, ZDR, SH, SFZT, XM, DH, DZ, BM, BMBM, RQ, YJ, YY, BL, CFYS, SFYS, "
                         "JBBM, ZDJG, SFZH) values (:id, :zdr, 'F', :sfzt, :xm, '139', '西街', 'M1', :dept, :rq, :yj, :yy, "
                         "1.1, '李医生', '赵药师', 'J1', '感冒', '110101199003040021')",
                 {{"id", rx.id}, {"zdr", rx.zdr}, {"sfzt", rx.sfzt}, {"xm", rx.xm}, {"dept", rx.dept},
                  {"rq", QDateTime::fromString(rx.rq, "yyyy-MM-dd HH:mm:ss")}, {"yj", rx.yj}, {"yy", rx.yy}});
        db::exec(conn(), "insert into CFD_MX (ID, XH, NB, YPBM, YPMC, ZL) values (:id, 11, 1, 'Y1', '阿莫西林', 2)",
                 {{"id", rx.id}});
    }
    std::unique_ptr<TFormXS_CF_Choice> open(const QString& customer = {})
    {
        std::unique_ptr<TFormXS_CF_Choice> w(TFormXS_CF_Choice::CreateFor(nullptr, *dm, nullptr, customer));
        w->show();
        return w;
    }
    static QStringList ids(TFormXS_CF_Choice& w)
    {
        QStringList list;
        for (int r = 0; r < w.rows().count(); ++r)
            list << w.rows().value(r, "ID").toString();
        return list;
    }
    static void chooseDept(TFormXS_CF_Choice& w, const QString& code)
    {
        w.DBLookupComboboxEh_BM->setCurrentIndex(w.DBLookupComboboxEh_BM->findData(code));
    }
    static QString currentId(TFormXS_CF_Choice& w)
    {
        const int r = w.currentRow();
        return r < 0 ? QString() : w.rows().value(r, "ID").toString();
    }
    int stored(const char* table, const QString& id)
    {
        return db::scalar(conn(), QString("select count(*) from ") + table + " where ID=:id", {{"id", id}}).toInt();
    }
};

}  // namespace

// Permanent prescriptions first whatever their date, then the range by date and number; the
// department box, the operator's departments and the state filter narrow the list.
TEST_P(PrescriptionChoiceTest, WhatTheListHolds)
{
    store({"OLDYJ", "4", "2023-05-06 08:00:00", "02", "T"});
    store({"OLD", "4", "2023-05-06 08:00:00"});
    store({"B", "1", "2024-05-06 10:00:00", "0101"});
    store({"A", "4", "2024-05-06 10:00:00", "01"});
    store({"C", "5", "2024-05-06 07:00:00", "02"});
    store({"LATE", "1", "2024-05-07 00:00:01"});
    store({"MIDNIGHT", "1", "2024-05-07 00:00:00"});
    // The last half second of the day belongs to it.
    store({"NIGHT", "1"});
    db::exec(conn(), "update CFD_ZB set RQ=:rq where ID='NIGHT'", {{"rq", QDateTime(QDate(2024, 5, 6), QTime(23, 59, 59, 500))}});
    const struct Case {
        const char* dept;
        int state;
        const char* login;
        const char* rights;
        QStringList expected;
    } cases[] = {
        {"%", 0, "admin", "", {"OLDYJ", "C", "A", "B", "NIGHT"}},
        {"01", 0, "admin", "", {"A", "B", "NIGHT"}},
        {"0101", 0, "admin", "", {"B"}},
        {"%", 4, "admin", "", {"OLDYJ", "A"}},
        {"%", 5, "admin", "", {"C"}},
        {"%", 0, "zs", "'01'", {"A", "NIGHT"}},
        {"%", 0, "zs", "'02'", {"OLDYJ", "C"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 state %2 %3 %4").arg(c.dept).arg(c.state).arg(c.login, c.rights).toStdString());
        dm->LoginName = c.login;
        dm->DeptRights = c.rights;
        auto w = open();
        chooseDept(*w, c.dept);
        w->RB[c.state]->click();
        w->btRetrieveClick();
        EXPECT_EQ(ids(*w), c.expected);
        EXPECT_EQ(w->currentRow(), w->rows().count() - 1) << "the last row is current";
    }
    // Each title over its own field (the query reads every column, in the table's order), in
    // the list's order, read again after a retrieval.
    auto w = open();
    for (int pass = 0; pass < 2; ++pass) {
        w->btRetrieveClick();
        cliniclists::ExpectShownInOrder(*w->DBGridEh1,
                                        {{"YY", "引用"}, {"ID", "处方单号"}, {"RQ", "开方日期"}, {"ZTMC", "审方状态"},
                                         {"XM", "姓名"}, {"DH", "联系电话"}, {"BMMC", "部门"}, {"BL", "上浮比例"},
                                         {"BZ", "备注"}},
                                        {"SFZT", "BMBM", "SH"});
    }
}

// The quick filter works on the rows read: any of the searched columns, cleared shows all again.
TEST_P(PrescriptionChoiceTest, TheQuickFilterKeepsMatchingRows)
{
    store({"A1", "4", "2024-05-06 09:00:00", "01", "F", "F", "张三", "刘德"});
    store({"A2", "4", "2024-05-06 09:01:00", "01", "F", "F", "张三", "王五"});
    store({"X刘", "4", "2024-05-06 09:02:00"});
    auto w = open();
    chooseDept(*w, "%");
    w->btRetrieveClick();
    ASSERT_EQ(w->rows().count(), 3);
    // A row read now is not shown: the box filters in memory.
    store({"A3", "4", "2024-05-06 09:03:00", "01", "F", "F", "张三", "刘备"});
    w->Edit_Filter->setFocus();
    w->Edit_Filter->insert("刘");
    EXPECT_EQ(ids(*w), QStringList({"A1", "X刘"}));
    QTest::keyClick(w->Edit_Filter, Qt::Key_Down);
    EXPECT_EQ(currentId(*w), "X刘") << "Down walks the rows while typing";
    QTest::keyClick(w->Edit_Filter, Qt::Key_Up);
    EXPECT_EQ(currentId(*w), "A1");
    EXPECT_EQ(w->Edit_Filter->text(), "刘");
    w->Edit_Filter->clear();
    EXPECT_EQ(ids(*w), QStringList({"A1", "A2", "X刘"}));
}

// Only an approved prescription can be chosen; the edit button views what is under review.
TEST_P(PrescriptionChoiceTest, TheButtonsFollowTheReviewState)
{
    const struct Case {
        const char* sfzt;
        const char* name;
        bool choice, modify, del;
        const char* caption;
    } cases[] = {
        {"1", "处方登记", false, true, true, "编辑[&M]"}, {"2", "处方提交", false, true, false, "调阅[&L]"},
        {"3", "审方接收", false, true, false, "调阅[&L]"}, {"4", "审方通过", true, true, false, "调阅[&L]"},
        {"5", "审方退回", false, true, true, "编辑[&M]"}, {"x", "不详", false, false, false, nullptr},
    };
    int n = 0;
    for (const Case& c : cases)
        store({QString("R%1").arg(++n), c.sfzt, "2024-05-06 09:00:00"});
    auto w = open();
    chooseDept(*w, "%");
    w->btRetrieveClick();
    ASSERT_EQ(w->rows().count(), n);
    const QTableView* view = w->DBGridEh1->view();
    const int nameColumn = w->rows().columnIndex("ZTMC");
    for (int r = 0; r < n; ++r) {
        const Case& c = cases[r];
        SCOPED_TRACE(c.sfzt);
        w->setCurrentRow(r);
        ASSERT_EQ(currentId(*w), QString("R%1").arg(r + 1));
        EXPECT_EQ(w->rows().value(r, "ZTMC").toString(), c.name);
        EXPECT_EQ(w->btChoice->isEnabled(), c.choice);
        EXPECT_EQ(w->btModify->isEnabled(), c.modify);
        EXPECT_EQ(w->btDelete->isEnabled(), c.del);
        if (c.caption) {
            EXPECT_EQ(w->btModify->text(), c.caption);
        }
        const QVariant color = view->model()->index(r, nameColumn).data(Qt::ForegroundRole);
        EXPECT_EQ(color.value<QBrush>().color() == Qt::red, QString(c.sfzt) == "5") << "returned rows are red";
        // A double click chooses only what the button would.
        const QPoint at = view->visualRect(view->currentIndex()).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(w->result() == QDialog::Accepted, c.choice);
        if (c.choice) {
            EXPECT_EQ(w->ChosenID, "R4");
        }
        w->setResult(0);
        w->show();
    }
}

// A used prescription: refused under the GSP check, otherwise the question decides; a choice
// hands back the header's values.
TEST_P(PrescriptionChoiceTest, ChoosingAUsedPrescription)
{
    store({"U1", "4", "2024-05-06 09:00:00", "01", "F", "T"});
    const struct Case {
        bool gsp;
        int answer;  // 0: no question expected
        QStringList prompts;
        bool chosen;
    } cases[] = {
        {true, 0, {"该处方已被引用过，不能重复引用！"}, false},
        {false, mb::IdNo, {"该处方已被引用过，您确信要继续引用吗?"}, false},
        {false, mb::IdYes, {"该处方已被引用过，您确信要继续引用吗?"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        dm->Settings.GspCheck = c.gsp;
        auto w = open();
        chooseDept(*w, "%");
        w->btRetrieveClick();
        prompter.clear();
        if (c.answer)
            prompter.answer(c.answer);
        w->btChoiceClick();
        EXPECT_EQ(prompter.texts(), c.prompts);
        if (!c.gsp) {
            EXPECT_EQ(prompter.last().flags, mb::YesNo | mb::IconQuestion | mb::DefaultButton2);
        }
        EXPECT_EQ(w->result() == QDialog::Accepted, c.chosen);
        EXPECT_EQ(w->ChosenID, c.chosen ? "U1" : "");
        if (c.chosen) {
            EXPECT_DOUBLE_EQ(w->ChosenBL, 1.1);
            EXPECT_EQ(w->ChosenMemberCode, "M1");
            EXPECT_EQ(w->ChosenName, "病人");
            EXPECT_EQ(w->ChosenAddress, "西街");
            EXPECT_EQ(w->ChosenPhone, "139");
            EXPECT_EQ(w->ChosenIdNumber, "110101199003040021");
            EXPECT_EQ(w->ChosenDoctor, "李医生");
            EXPECT_EQ(w->ChosenPharmacist, "赵药师");
            EXPECT_EQ(w->ChosenDiseaseCode, "J1");
            EXPECT_EQ(w->ChosenDiagnosis, "感冒");
        }
    }
}

// Through the registry: Esc leaves nothing chosen and clears what the caller held; a choice comes back.
TEST_P(PrescriptionChoiceTest, TheWrapperHandsBackTheChoice)
{
    RegisterPrescriptionChoice();
    store({"P1", "4"});
    PrescriptionChoice choice;
    choice.ChosenID = "OLD";
    choice.ChosenBL = 2;
    testkit::onNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_FALSE(ChoosePrescription(nullptr, "M1", choice));
    EXPECT_EQ(choice.ChosenID, "");
    EXPECT_EQ(choice.ChosenBL, 0);

    testkit::onNextModal([](QWidget* w) {
        auto* picker = qobject_cast<TFormXS_CF_Choice*>(w);
        ASSERT_TRUE(picker);
        picker->DBLookupComboboxEh_BM->setCurrentIndex(picker->DBLookupComboboxEh_BM->findData("%"));
        picker->btRetrieveClick();
        picker->btChoice->click();
    });
    EXPECT_TRUE(ChoosePrescription(nullptr, "M1", choice));
    EXPECT_EQ(choice.ChosenID, "P1");
    EXPECT_DOUBLE_EQ(choice.ChosenBL, 1.1);
    EXPECT_EQ(choice.ChosenName, "病人");
    Pickers::Unregister("TFormXS_CF_Choice");
}

// 新增 opens a new prescription for the sale's customer; 编辑 opens the row and the list, read
// again, stands on it.
TEST_P(PrescriptionChoiceTest, ThePrescriptionWindowOpensFromTheList)
{
    store({"E1", "1", "2024-05-06 09:00:00"});
    store({"E2", "1", "2024-05-06 10:00:00"});
    auto w = open("M1");
    chooseDept(*w, "%");
    w->btRetrieveClick();

    QString patient;
    testkit::onNextModal([&](QWidget* m) {
        auto* rx = qobject_cast<TFormXS_CF_Add*>(m);
        ASSERT_TRUE(rx);
        patient = rx->Edit_XM->text();
        prompter.answerYes();  // leave it unsaved
        rx->reject();
    });
    w->btAddClick();
    EXPECT_EQ(patient, "王芳");

    w->setCurrentRow(0);
    QString opened;
    testkit::onNextModal([&](QWidget* m) {
        auto* rx = qobject_cast<TFormXS_CF_Add*>(m);
        ASSERT_TRUE(rx);
        opened = rx->CurrentID();
        // Changed meanwhile, as a save there would.
        db::exec(conn(), "update CFD_ZB set XM='新名' where ID='E1'");
        store({"E0", "1", "2024-05-06 08:00:00"});
        prompter.answerYes();
        rx->reject();
    });
    w->btModifyClick();
    EXPECT_EQ(opened, "E1");
    EXPECT_EQ(ids(*w), QStringList({"E0", "E1", "E2"}));
    EXPECT_EQ(currentId(*w), "E1");
    EXPECT_EQ(w->rows().value(w->currentRow(), "XM").toString(), "新名");
}

// Only one's own prescriptions unless logged in as admin, with the right, asked; header and lines
// go together and the row leaves the list. One submitted meanwhile stays.
TEST_P(PrescriptionChoiceTest, DeletingAPrescription)
{
    store({"D1", "1", "2024-05-06 09:00:00", "01", "F", "F", "李四"});
    store({"D2", "5", "2024-05-06 10:00:00", "01", "F", "F", "李四"});
    store({"D3", "1", "2024-05-06 11:00:00", "01", "F", "F", "张三"});
    dm->LoginName = "zs";
    dm->DeptRights = "'01'";
    dm->BillRights = "'CFD3'";
    auto w = open();
    chooseDept(*w, "%");
    w->btRetrieveClick();
    ASSERT_EQ(ids(*w), QStringList({"D1", "D2", "D3"}));

    w->setCurrentRow(0);
    prompter.clear();
    w->btDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList({"该处方非您本人录入，不能删除！"}));
    EXPECT_EQ(stored("CFD_ZB", "D1"), 1);

    // Without the right nothing is asked.
    dm->BillRights = "'CFD1'";
    w->setCurrentRow(2);
    prompter.clear();
    w->btDeleteClick();
    EXPECT_EQ(prompter.count(), 1);
    EXPECT_EQ(stored("CFD_ZB", "D3"), 1);

    // Own, with the right: No keeps it, Yes deletes header and lines.
    dm->BillRights = "'CFD3'";
    prompter.clear();
    prompter.answerNo();
    w->btDeleteClick();
    EXPECT_EQ(prompter.texts(), QStringList({"您确信要删除当前行吗?"}));
    EXPECT_EQ(stored("CFD_ZB", "D3"), 1);
    prompter.answerYes();
    w->btDeleteClick();
    EXPECT_EQ(stored("CFD_ZB", "D3"), 0);
    EXPECT_EQ(stored("CFD_MX", "D3"), 0);
    EXPECT_EQ(ids(*w), QStringList({"D1", "D2"}));

    // The admin deletes another's; a prescription submitted since the list was read is kept.
    dm->LoginName = "Admin";
    w->setCurrentRow(1);
    db::exec(conn(), "update CFD_ZB set SFZT='2' where ID='D2'");
    prompter.clear();
    prompter.answerYes();
    w->btDeleteClick();
    EXPECT_EQ(prompter.count(), 2) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(stored("CFD_ZB", "D2"), 1);
    EXPECT_EQ(stored("CFD_MX", "D2"), 1);
    EXPECT_EQ(ids(*w), QStringList({"D1", "D2"}));
    w->setCurrentRow(0);
    prompter.answerYes();
    w->btDeleteClick();
    EXPECT_EQ(stored("CFD_ZB", "D1"), 0);
    EXPECT_EQ(stored("CFD_MX", "D1"), 0);
    EXPECT_EQ(ids(*w), QStringList({"D2"}));
}

INSTANTIATE_BOTH_KINDS(PrescriptionChoiceTest);
