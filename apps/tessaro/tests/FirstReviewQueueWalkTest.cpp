// A new account set's first prescriptions in the review queue, walked by keys from the menu: 新增
// opens the prescription window, the patient's name typed and saved; the queue lists it; a double
// click corrects its header in 处方标题信息编辑; 删除 removes it after the question. The register
// after the sale opens from its menu item and lists a new set's (no) notes.
#include "ClinicWindows.h"
#include "XS_CF_AddForm.h"
#include "XS_CF_BDCFForm.h"
#include "XS_CF_EditForm.h"
#include "XS_CF_ManagerForm.h"

#include "app/MainForm.h"

#include "ChildTabs.h"
#include "Modal.h"
#include "NewSet.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

namespace {

using newset::focusIn;
using newset::raised;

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

class FirstReviewQueueWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        // A new prescription is dated by the server's clock, and the queue lists the session's day.
        dm->SessionDate = QDate::currentDate();
        RegisterClinicWindows();
    }
    QString stored(const QString& id, const char* column)
    {
        return db::scalar(conn(), QString("select %1 from CFD_ZB where ID=:id").arg(column), {{"id", id}}).toString();
    }
};

}  // namespace

TEST_P(FirstReviewQueueWalkTest, ANewSetRegistersCorrectsAndDeletesItsFirstPrescriptionByKeys)
{
    newset::LogInAdministrator(*dm);
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("FZ_YCSF")->isEnabled());
    prompter.clear();
    auto* queue = newset::OpenFromMenu<clinic::TFormXS_CF_Manager>(*dm, main, "FZ_YCSF");
    ASSERT_NE(queue, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(queue->windowTitle(), QStringLiteral("远程审方"));
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(queue->list().count(), 0);

    // 新增: the prescription window, the name typed, 保存, out.
    QStringList said;
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* w = qobject_cast<clinic::TFormXS_CF_Add*>(m);
        ASSERT_NE(w, nullptr);
        w->Edit_XM->setFocus();
        typeText(focusIn(w), QStringLiteral("王芳"));
        prompter.clear();
        QTest::keyClick(focusIn(w), Qt::Key_S, Qt::AltModifier);
        QTest::qWait(300);  // a mnemonic's click is animated
        said = prompter.texts();
        QTest::keyClick(focusIn(w), Qt::Key_Escape);
    });
    ASSERT_TRUE(raised(queue->window()));
    queue->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(queue->window()), Qt::Key_N, Qt::AltModifier);
        QTest::qWait(300);  // a mnemonic's click is animated
    EXPECT_EQ(said, QStringList{QStringLiteral("保存成功！")}) << prompter.texts().join("|").toStdString();
    ASSERT_EQ(queue->list().count(), 1);
    const QString id = queue->list().value(0, "ID").toString();
    EXPECT_EQ(queue->list().value(0, "ZTMC").toString(), QStringLiteral("处方登记"));
    EXPECT_EQ(queue->currentRow(), 0);
    EXPECT_TRUE(queue->btDelete->isEnabled());

    // A double click on the row: the header's missing particulars typed, 保存, out.
    said.clear();
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* w = qobject_cast<clinic::TFormXS_CF_Edit*>(m);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->DBEdit_ID->text(), id);
        ASSERT_EQ(focusIn(w), w->DBEdit_XM);
        const std::pair<QWidget*, QString> typed[] = {
            {w->DBEdit_DH, "13800000000"},          {w->DBComboBox_CFLY, QStringLiteral("本店")},
            {w->DBComboBox_CFLX, QStringLiteral("普通")}, {w->DBComboBox_CFYS, QStringLiteral("李医生")},
            {w->DBComboBox_TPRY, QStringLiteral("赵调配")}, {w->DBComboBox_SFYS, QStringLiteral("钱药师")}};
        for (const auto& [control, value] : typed) {
            // Enter walks on from the name to the field.
            while (focusIn(w) != control && !(focusIn(w)->parentWidget() == control)) {
                QWidget* before = focusIn(w);
                QTest::keyClick(before, Qt::Key_Return);
                if (focusIn(w) == before)
                    break;
            }
            typeText(focusIn(w), value);
        }
        prompter.clear();
        QTest::keyClick(focusIn(w), Qt::Key_S, Qt::AltModifier);
        QTest::qWait(300);  // a mnemonic's click is animated
        said = prompter.texts();
        QTest::keyClick(focusIn(w), Qt::Key_Escape);
    });
    ASSERT_TRUE(raised(queue->window()));
    QTableView* grid = queue->DBGridEh1->view();
    const QRect cell = grid->visualRect(grid->currentIndex());
    ASSERT_TRUE(cell.isValid());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(said, QStringList{QStringLiteral("保存成功！")}) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(stored(id, "DH"), "13800000000");
    EXPECT_EQ(stored(id, "SFYS"), QStringLiteral("钱药师"));
    EXPECT_EQ(queue->list().value(0, "DH").toString(), "13800000000") << "the list read again";

    // 删除 after the question.
    ASSERT_TRUE(raised(queue->window()));
    grid->setFocus();
    prompter.clear();
    prompter.answerYes();
    QTest::keyClick(focusIn(queue->window()), Qt::Key_D, Qt::AltModifier);
        QTest::qWait(300);  // a mnemonic's click is animated
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("您确信要删除当前行吗?")});
    EXPECT_EQ(queue->list().count(), 0);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CFD_ZB").toInt(), 0);

    // The register after the sale: a new set has sold nothing; 汇总 lists no note and the link
    // button has nothing to act on.
    ASSERT_TRUE(main.Item("FZ_BDCF")->isEnabled());
    auto* reg = newset::OpenFromMenu<clinic::TFormXS_CF_BDCF>(*dm, main, "FZ_BDCF");
    ASSERT_NE(reg, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(reg->windowTitle(), QStringLiteral("处方登记"));
    EXPECT_TRUE(reg->CheckBox1->isChecked());
    reg->DBGridEh1->view()->setFocus();
    prompter.clear();
    QTest::keyClick(focusIn(reg->window()), Qt::Key_H, Qt::AltModifier);
        QTest::qWait(300);  // a mnemonic's click is animated
    EXPECT_EQ(reg->notes().count(), 0);
    EXPECT_EQ(reg->btCmd->text(), QStringLiteral("登记处方[D]"));
    reg->btCmd->click();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
}

INSTANTIATE_BOTH_KINDS(FirstReviewQueueWalkTest);
