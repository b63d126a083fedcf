// A new account set's first clinic patient, walked by keys from the menu: the patient is added in
// the members window, registered in 挂号 (the code typed, the telephone, 保存), found again in the
// desk 就诊, which registers a second visit and opens the prescription for it; a new set has no
// doctor yet, so the prescription's save asks for one.
#include "ClinicWindows.h"
#include "MZ_GHForm.h"
#include "MZ_JZForm.h"
#include "MZ_KFForm.h"
#include "PosWindows.h"
#include "members/HYForm.h"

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
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

namespace {

using newset::focusIn;
using newset::raised;

void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

class FirstClinicWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        // New documents are dated by the server's clock; the desk lists the session's day.
        dm->SessionDate = QDate::currentDate();
        RegisterClinicWindows();
        RegisterPosWindows();
    }
    // The set's first member, added in the members window by keys.
    QString addMember(TFormMain& main)
    {
        auto* w = newset::OpenFromMenu<TFormHY>(*dm, main, "FZ_HY");
        if (!w)
            return {};
        w->tv_lb->setFocus();
        QTest::keyClick(w->tv_lb, Qt::Key_Down);
        w->DBGridEh1->view()->setFocus();
        QTest::keyClick(w->DBGridEh1->view(), Qt::Key_Insert);
        const QString code = w->Rows().value(0, "BM").toString();
        QTest::keyClick(newset::Focused(w), Qt::Key_F2);
        typeText(newset::Focused(w), QStringLiteral("王芳"));
        QTest::keyClick(newset::Focused(w), Qt::Key_Return);
        QTest::keyClick(newset::Focused(w), Qt::Key_S, Qt::AltModifier);
        w->close();
        return code;
    }
    // In a registration: the patient's code typed with Enter, the telephone typed, 保存.
    void registerPatient(clinic::TFormMZ_GH* w, const QString& member, QStringList& said)
    {
        w->DBEdit_BM->setFocus();
        typeText(focusIn(w), member);
        QTest::keyClick(focusIn(w), Qt::Key_Return);
        // The patient filled from the member; the telephone clicked into and typed.
        EXPECT_EQ(w->DBEdit_XM->text(), QStringLiteral("王芳"));
        QTest::mouseClick(w->DBEdit_DH, Qt::LeftButton);
        w->DBEdit_DH->setFocus();
        typeText(w->DBEdit_DH, "13800000000");
        prompter.clear();
        QTest::keyClick(focusIn(w), Qt::Key_S, Qt::AltModifier);
        QTest::qWait(300);  // a mnemonic's click is animated
        said = prompter.texts();
    }
};

}  // namespace

TEST_P(FirstClinicWalkTest, ANewSetRegistersItsFirstPatientAndPrescribesFromTheDesk)
{
    newset::LogInAdministrator(*dm);
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    const QString member = addMember(main);
    ASSERT_FALSE(member.isEmpty()) << prompter.texts().join("|").toStdString();
    ASSERT_TRUE(main.Item("MZ_GH")->isEnabled());
    ASSERT_TRUE(main.Item("MZ_JZ")->isEnabled());

    // 挂号 from the menu: a modal registration.
    QStringList said;
    QString first;
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* w = qobject_cast<clinic::TFormMZ_GH*>(m);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->windowTitle(), QStringLiteral("挂号单"));
        registerPatient(w, member, said);
        first = w->Edit_ID->text();
        QTest::keyClick(focusIn(w), Qt::Key_Escape);
    });
    prompter.clear();
    main.RunCommand("MZ_GH");
    EXPECT_EQ(said, QStringList{QStringLiteral("保存成功！")}) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(db::scalar(conn(), "select XM from GHD_ZB where ID=:id", {{"id", first}}).toString(), QStringLiteral("王芳"));
    EXPECT_EQ(db::scalar(conn(), "select KSMC from GHD_ZB where ID=:id", {{"id", first}}).toString().trimmed(),
              QStringLiteral("默认科室"));

    // 就诊: the prescriptions page first (none yet), the registrations page lists the patient.
    auto* desk = newset::OpenFromMenu<clinic::TFormMZ_JZ>(*dm, main, "MZ_JZ");
    ASSERT_NE(desk, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(desk->PageControl1->currentIndex(), 1);
    EXPECT_EQ(desk->prescriptions().count(), 0);
    desk->PageControl1->tabBar()->setFocus();
    QTest::keyClick(desk->PageControl1->tabBar(), Qt::Key_Left);
    ASSERT_EQ(desk->PageControl1->currentIndex(), 0);
    ASSERT_EQ(desk->registrations().count(), 1);
    EXPECT_EQ(desk->registrations().value(0, "KFMC").toString(), QStringLiteral("未开方"));

    // 挂号[&G]: a second visit, registered the same way; the list stands on it afterwards.
    QString second;
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* w = qobject_cast<clinic::TFormMZ_GH*>(m);
        ASSERT_NE(w, nullptr);
        registerPatient(w, member, said);
        second = w->Edit_ID->text();
        QTest::keyClick(focusIn(w), Qt::Key_Escape);
    });
    desk->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(desk->window()), Qt::Key_G, Qt::AltModifier);
    QTest::qWait(300);
    EXPECT_EQ(said, QStringList{QStringLiteral("保存成功！")});
    ASSERT_EQ(desk->registrations().count(), 2);
    EXPECT_EQ(desk->currentRow(clinic::DeskList::Registrations), 1);
    EXPECT_EQ(desk->registrations().value(1, "ID").toString(), second);

    // 开方[&K]: the prescription for it, the diagnosis typed; without a doctor it is not saved.
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* w = qobject_cast<clinic::TFormMZ_KF*>(m);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->DBEdit_XM->text(), QStringLiteral("王芳"));
        EXPECT_EQ(w->prescription().document().headerValue("ID_GHD").toString(), second);
        w->DBMemo_ZDJG->setFocus();
        typeText(focusIn(w), QStringLiteral("感冒"));
        prompter.clear();
        QTest::keyClick(focusIn(w), Qt::Key_S, Qt::AltModifier);
        QTest::qWait(300);
        said = prompter.texts();
        prompter.answerYes();
        QTest::keyClick(focusIn(w), Qt::Key_Escape);
    });
    desk->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(desk->window()), Qt::Key_K, Qt::AltModifier);
    QTest::qWait(300);
    EXPECT_EQ(said, QStringList{QStringLiteral("请先填写[医生]！")});
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CFD_ZB").toInt(), 0);
    EXPECT_EQ(db::scalar(conn(), "select KF from GHD_ZB where ID=:id", {{"id", second}}).toString(), "F");
}

INSTANTIATE_BOTH_KINDS(FirstClinicWalkTest);
