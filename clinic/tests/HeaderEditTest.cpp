// The prescription header edit: the age from a birth date, the staff lists of the stock
// department and a single name that fills its field, the customer's particulars, the required
// fields in their order with the focus, the save of the header alone, and leaving with changes.
#include "PrescriptionHeader.h"
#include "XS_CF_EditForm.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "db/Db.h"
#include "db/RowSet.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace clinic;

// Text as a keyboard gives it, one character a key (QTest's key clicks take ASCII only).
void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

TEST(HeaderEditAge, WholeYearsOf365AndAQuarterDays)
{
    const QDate today(2024, 5, 6);
    // 30 years of 365.25 days are 10957.5 days.
    struct Case {
        QString birth;
        std::optional<int> age;
    };
    const Case cases[] = {
        {today.addDays(-10958).toString("yyyy-MM-dd"), 30},
        {today.addDays(-10957).toString("yyyy-MM-dd"), 29},
        {today.addDays(-10958).toString("yyyy/MM/dd"), 30},
        {"2024-05-06", 0},
        {"1990-02-30", std::nullopt},
        {"不详", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AgeInYearsOfDays(c.birth, today), c.age) << c.birth.toStdString();
}

// Store 01 with clinic section 0105; its staff; a prescription of the section.
class HeaderEditTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2024, 5, 6);
        sql("insert into BM_BM (BM, MC, FL, LX, QY_FLAG) values ('01', '一店', '*', '自营', 'T'), "
            "('0105', '内科', '01', '科室', 'T'), ('02', '二店', '*', '自营', 'T')");
        sql("insert into BM_YG (BM, MC, BMBM, GW, QY_FLAG) values ('Y1', '赵药师', '01', '处方审核岗', 'T'), "
            "('Y2', '钱医生', '01', '处方开据岗', 'T'), ('Y3', '孙调配', '01', '营业员,处方调配岗', 'T'), "
            "('Y4', '李调配', '01', '处方调配岗', 'T'), ('Y5', '周药师', '02', '处方审核岗', 'T'), "
            "('Y6', '吴药师', '0105', '处方审核岗', 'T')");
        sql("insert into BM_CF (BM, XH, MC) values ('LY', 1, '本院'), ('LX', 1, '普通'), ('TP', 1, '王调配')");
        sql("insert into BM_WLDW (BM, MC, DWLX, DZ, DH, SJ, SFZ, SR, XB) values ('K1', '王芳', 1, '东街1号', '010-1', "
            "'139', '110101199003040021', '1990-03-04', '')");
        sql("insert into CFD_ZB (ID, BMBM, XM, XB, DH, CFLY, CFLX, CFYS, TPRY, SFYS, SFZT, SH) values ('RX1', '0105', "
            "'病人', '女', '123', '本院', '普通', '旧医生', '旧调配', '旧药师', '2', 'F')");
        sql("insert into CFD_MX (ID, XH, NB, YPBM, YPMC, ZL) values ('RX1', 1, 1, 'Y', '药', 1)");
    }
    void sql(const QString& statement) { db::exec(conn(), statement); }
    QString stored(const char* column)
    {
        return db::scalar(conn(), QString("select %1 from CFD_ZB where ID='RX1'").arg(column)).toString();
    }
    std::unique_ptr<TFormXS_CF_Edit> open()
    {
        std::unique_ptr<TFormXS_CF_Edit> w(TFormXS_CF_Edit::CreateFor(nullptr, *dm, "RX1"));
        w->show();
        QApplication::processEvents();
        return w;
    }
};

// The section's prescription lists its store's staff; the one pharmacist fills 审方药师 at once
// (not yet written), the doctors keep the stored name among two offers.
TEST_P(HeaderEditTest, ListsOfTheStockDepartment)
{
    auto w = open();
    EXPECT_EQ(w->stockDept(), "01");
    auto items = [](QComboBox* box) {
        QStringList list;
        for (int i = 0; i < box->count(); ++i)
            list << box->itemText(i);
        return list;
    };
    EXPECT_EQ(items(w->DBComboBox_SFYS), QStringList{"赵药师"});
    EXPECT_EQ(items(w->DBComboBox_CFYS), QStringList{"钱医生"});
    EXPECT_EQ(items(w->DBComboBox_TPRY), (QStringList{"王调配", "孙调配", "李调配"}));
    EXPECT_EQ(w->DBComboBox_SFYS->currentText(), "赵药师");
    EXPECT_EQ(w->DBComboBox_CFYS->currentText(), "钱医生");
    EXPECT_EQ(w->DBComboBox_TPRY->currentText(), "旧调配");
    EXPECT_EQ(stored("SFYS"), "旧药师");
    EXPECT_TRUE(w->row().HasPendingUpdates());
}

// Required in order, each with its focus; the save writes the header alone and keeps the window.
TEST_P(HeaderEditTest, RequiredInOrderThenSaveTheHeaderAlone)
{
    auto w = open();
    struct Step {
        QWidget* control;
        const char* label;
        QString fill;
    };
    const Step steps[] = {{w->DBEdit_XM, "姓名", "新病人"},         {w->DBComboBox_XB, "性别", "男"},
                          {w->DBEdit_DH, "联系电话", "555"},        {w->DBComboBox_CFLY, "处方来源", "外院"},
                          {w->DBComboBox_CFLX, "处方类型", "急诊"}, {w->DBComboBox_CFYS, "处方医师", "钱医生"},
                          {w->DBComboBox_TPRY, "调配人员", "孙调配"}, {w->DBComboBox_SFYS, "审方药师", "赵药师"}};
    // The field a key goes to: a box's own line.
    auto typingIn = [](QWidget* control) -> QWidget* {
        auto* box = qobject_cast<QComboBox*>(control);
        return box ? static_cast<QWidget*>(box->lineEdit()) : control;
    };
    // Every required field emptied as a user does: all selected, then erased.
    for (const Step& s : steps) {
        QWidget* field = typingIn(s.control);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
    }
    for (const Step& s : steps) {
        prompter.clear();
        EXPECT_FALSE(w->btSaveClick()) << s.label;
        EXPECT_EQ(prompter.texts(), QStringList{QString("请先填写[") + s.label + "]！"});
        QWidget* focused = QApplication::focusWidget();
        EXPECT_TRUE(focused && (focused == s.control || focused->parentWidget() == s.control)) << s.label;
        typeText(typingIn(s.control), s.fill);
    }
    EXPECT_EQ(stored("XM"), "病人") << "nothing written before the checks pass";
    prompter.clear();
    EXPECT_TRUE(w->btSaveClick());
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(stored("XM"), "新病人");
    EXPECT_EQ(stored("DH"), "555");
    EXPECT_EQ(stored("XB"), "男");
    EXPECT_EQ(stored("CFLY"), "外院");
    EXPECT_EQ(stored("CFLX"), "急诊");
    EXPECT_EQ(stored("CFYS"), "钱医生");
    EXPECT_EQ(stored("TPRY"), "孙调配");
    EXPECT_EQ(stored("SFYS"), "赵药师");
    EXPECT_EQ(stored("SFZT"), "2") << "the review state is not the window's";
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CFD_MX where ID='RX1'").toInt(), 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->row().HasPendingUpdates());
}

// The customer's particulars; an empty sex keeps the stored one; the birth date gives the age; a
// birth date typed that is no date leaves the age.
TEST_P(HeaderEditTest, CustomerAndBirthDate)
{
    testkit::PickerScript partners("TFormChoiceWldw");
    partners.result = {{"BM", "K1"}, {"MC", "王芳"}};
    auto w = open();
    w->btChoiceWLDW->click();
    EXPECT_EQ(partners.args.value("Kind").toString(), "KH");
    EXPECT_EQ(w->DBEdit_XM->text(), "王芳");
    EXPECT_EQ(w->DBEdit_DH->text(), "010-1 139");
    EXPECT_EQ(w->DBEdit_SFZH->text(), "110101199003040021");
    EXPECT_EQ(w->DBComboBox_XB->currentText(), "女");
    EXPECT_EQ(w->DBComboBox_NL->currentText(), "34");
    w->DBEdit_SR->setFocus();
    w->DBEdit_SR->selectAll();
    QTest::keyClicks(w->DBEdit_SR, "1994-05-07");
    EXPECT_EQ(w->DBComboBox_NL->currentText(), "29");
    w->DBEdit_SR->selectAll();
    QTest::keyClicks(w->DBEdit_SR, "19x");
    EXPECT_EQ(w->DBComboBox_NL->currentText(), "29");
}

// Leaving with changes asks; No keeps the window; without changes it closes at once.
TEST_P(HeaderEditTest, LeavingAsksWhileChangesArePending)
{
    auto w = open();
    prompter.answerNo();
    QTest::keyClick(w.get(), Qt::Key_Escape);
    EXPECT_EQ(prompter.texts(), QStringList{"数据还没有保存，您确信要退出吗？"});
    EXPECT_TRUE(w->isVisible());
    prompter.answerYes();
    w->btExit->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(stored("SFYS"), "旧药师");
    // Saved: nothing pending, no question.
    auto again = open();
    ASSERT_TRUE(again->btSaveClick());
    prompter.clear();
    again->btExit->click();
    EXPECT_TRUE(prompter.texts().isEmpty());
    EXPECT_FALSE(again->isVisible());
}

// Another user wrote the row after the window read it (the queue's 接收 took the pharmacist): the
// save still goes through, the last save wins for what this window changed and the rest of the
// other's change stays; later saves go through too.
TEST_P(HeaderEditTest, TheLastSaveWinsOverAnotherUsersChange)
{
    auto w = open();
    w->DBEdit_XM->setFocus();
    w->DBEdit_XM->selectAll();
    typeText(w->DBEdit_XM, "新病人");
    sql("update CFD_ZB set SFZT='3', SFYS='接收人', DZ='西街' where ID='RX1'");
    prompter.clear();
    ASSERT_TRUE(w->btSaveClick()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(stored("XM"), "新病人");
    EXPECT_EQ(stored("SFYS"), "赵药师") << "the one pharmacist this window filled in";
    EXPECT_EQ(stored("DZ"), "西街");
    EXPECT_EQ(stored("SFZT"), "3");
    EXPECT_EQ(w->DBEdit_DZ->text(), "西街") << "the window shows the row it wrote";
    sql("update CFD_ZB set DH='999' where ID='RX1'");
    w->DBEdit_XM->selectAll();
    typeText(w->DBEdit_XM, "再改");
    prompter.clear();
    EXPECT_TRUE(w->btSaveClick());
    EXPECT_EQ(stored("XM"), "再改");
    EXPECT_EQ(stored("DH"), "999");
    // Deleted meanwhile: told, nothing written anywhere.
    w->DBEdit_XM->selectAll();
    typeText(w->DBEdit_XM, "三改");
    sql("delete from CFD_ZB where ID='RX1'");
    prompter.clear();
    EXPECT_FALSE(w->btSaveClick());
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith("保存失败！")) << prompter.last().text.toStdString();
    EXPECT_TRUE(prompter.last().text.contains("单据已被其他用户修改或删除。"));
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CFD_ZB").toInt(), 0);
}

// A prescription that is not there: told, and no empty window is shown.
TEST_P(HeaderEditTest, AMissingPrescriptionIsToldNotShown)
{
    std::unique_ptr<TFormXS_CF_Edit> w(TFormXS_CF_Edit::CreateFor(nullptr, *dm, "GONE"));
    EXPECT_EQ(w->exec(), int(QDialog::Rejected));  // a shown modal would fail the run
    EXPECT_EQ(prompter.texts(), QStringList{"单据已被其他用户修改或删除。"});
    EXPECT_FALSE(w->isVisible());
}

INSTANTIATE_BOTH_KINDS(HeaderEditTest);

}  // namespace
