// A new account set's first clinic patient, walked by keys from the menu: the patient is added in
// the members window, registered in 挂号 (the code typed, the telephone, 保存), found again in the
// desk 就诊; a new set has no doctor, so the prescription's save asks for one. The clinic section
// is then entered in 部门资料 and its doctor in 员工资料; the desk registers a second visit with a
// fee through the registration's hot keys, the prescription for it is saved and approved, and
// 发药 opens the till's sale of it.
#include "ClinicWindows.h"
#include "Departments.h"
#include "MZ_GHForm.h"
#include "MZ_JZForm.h"
#include "ClinicPhrases.h"
#include "MZ_KFForm.h"
#include "MasterDataWindows.h"
#include "PosWindows.h"
#include "Staff.h"
#include "XS_XSD_POSForm.h"
#include "members/HYForm.h"

#include "app/MainForm.h"

#include "ChildTabs.h"
#include "Modal.h"
#include "NewSet.h"
#include "TreeNodes.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"
#include "ui/HotKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>

namespace {

using newset::focusIn;
using newset::raised;

void typeText(QWidget* w, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

// Typed into a grid's cell: the first key opens the cell's editor, which takes the rest.
void typeIntoCell(QWidget* window, const QString& text)
{
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, newset::Focused(window), Qt::Key_unknown, QString(c), Qt::NoModifier);
    QTest::keyClick(newset::Focused(window), Qt::Key_Return);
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
        RegisterMasterDataWindows();
    }
    // The store's clinic section, entered below it in 部门资料: "+", the name typed, 保存.
    QString addSection(TFormMain& main, const QString& name)
    {
        auto* w = newset::OpenFromMenu<TFormZL_BM>(*dm, main, "ZL_BM");
        if (!w)
            return {};
        testnodes::select(w->tv, "01");
        RowSet& rows = w->table().rows();
        w->nvInsert->setFocus();
        QTest::keyClick(w->nvInsert, Qt::Key_Space);
        const int r = rows.count() - 1;
        if (r < 0)
            return {};
        EXPECT_EQ(rows.value(r, "LX").toString(), QStringLiteral("科室")) << "a new row below a store is a section";
        QTest::keyClick(newset::Focused(w), Qt::Key_Right);
        typeIntoCell(w, name);
        EXPECT_EQ(rows.value(r, "MC").toString(), name);
        const QString code = rows.value(r, "BM").toString();
        prompter.clear();
        QTest::keyClick(newset::Focused(w), Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
        w->close();
        return code;
    }
    // The section's doctor in 员工资料: the section chosen in the tree, "+", the name typed, the
    // post 处方开据岗 ticked by keys, 保存.
    QString addDoctor(TFormMain& main, const QString& section, const QString& name)
    {
        auto* w = newset::OpenFromMenu<TFormZL_YG>(*dm, main, "ZL_YG");
        if (!w)
            return {};
        testnodes::select(w->tv, section);
        RowSet& rows = w->table().rows();
        w->nvInsert->setFocus();
        QTest::keyClick(w->nvInsert, Qt::Key_Space);
        const int r = rows.count() - 1;
        if (r < 0)
            return {};
        QTest::keyClick(newset::Focused(w), Qt::Key_Right);
        typeIntoCell(w, name);
        EXPECT_EQ(rows.value(r, "MC").toString(), name);
        w->CheckListBox1->setFocus();
        QTest::keyClick(w->CheckListBox1, Qt::Key_Home);
        while (w->CheckListBox1->currentRow() >= 0 &&
               !w->CheckListBox1->currentItem()->text().startsWith(QStringLiteral("处方开据岗")) &&
               w->CheckListBox1->currentRow() < w->CheckListBox1->count() - 1)
            QTest::keyClick(w->CheckListBox1, Qt::Key_Down);
        QTest::keyClick(w->CheckListBox1, Qt::Key_Space);
        const QString code = rows.value(r, "BM").toString();
        prompter.clear();
        QTest::keyClick(newset::Focused(w), Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
        w->close();
        return code;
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

    // The clinic's section and its doctor, entered where a user enters them.
    const QString section = addSection(main, QStringLiteral("内科"));
    ASSERT_FALSE(section.isEmpty()) << prompter.texts().join("|").toStdString();
    const QString doctor = addDoctor(main, section, QStringLiteral("李医生"));
    ASSERT_FALSE(doctor.isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(db::scalar(conn(), "select BMBM from BM_YG where BM=:bm", {{"bm", doctor}}).toString(), section);
    EXPECT_TRUE(db::scalar(conn(), "select GW from BM_YG where BM=:bm", {{"bm", doctor}}).toString().contains(QStringLiteral("处方开据岗")));

    // A third visit, at the section with its doctor; the fee by Ctrl+E, the method by Ctrl+O.
    QString third;
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* w = qobject_cast<clinic::TFormMZ_GH*>(m);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->DBEdit_KSMC->text(), QStringLiteral("内科"));
        EXPECT_EQ(w->DBEdit_YSMC->text(), QStringLiteral("李医生"));
        w->DBEdit_DZ->setFocus();
        QTest::keyClick(focusIn(w), Qt::Key_E, Qt::ControlModifier);
        ASSERT_EQ(QApplication::focusWidget(), w->DBEdit_JE) << "the fee's hot key of a new set";
        typeText(focusIn(w), "10");
        QTest::keyClick(focusIn(w), Qt::Key_O, Qt::ControlModifier);
        ASSERT_EQ(QApplication::focusWidget(), w->DBLookupComboboxEh_JSFS);
        QTest::keyClick(focusIn(w), Qt::Key_Down);
        EXPECT_FALSE(w->DBEdit_JSFSMC->text().isEmpty());
        registerPatient(w, member, said);
        third = w->Edit_ID->text();
        QTest::keyClick(focusIn(w), Qt::Key_Escape);
    });
    desk->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(desk->window()), Qt::Key_G, Qt::AltModifier);
    QTest::qWait(300);
    EXPECT_EQ(said, QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(db::scalar(conn(), "select YSBM from GHD_ZB where ID=:id", {{"id", third}}).toString().trimmed(), doctor);
    EXPECT_DOUBLE_EQ(db::scalar(conn(), "select JSJE from GHD_JS where ID=:id", {{"id", third}}).toDouble(), 10);
    ASSERT_EQ(desk->registrations().value(desk->currentRow(clinic::DeskList::Registrations), "ID").toString(), third);

    // 开方[&K]: the doctor comes from the registration; saved by Alt+S, approved by Alt+T.
    QString prescription;
    QStringList approved;
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* w = qobject_cast<clinic::TFormMZ_KF*>(m);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->prescription().document().headerValue("YSMC").toString().trimmed(), QStringLiteral("李医生"));
        w->DBMemo_ZDJG->setFocus();
        typeText(focusIn(w), QStringLiteral("感冒"));
        prompter.clear();
        QTest::keyClick(focusIn(w), Qt::Key_S, Qt::AltModifier);
        QTest::qWait(300);
        said = prompter.texts();
        prompter.clear();
        QTest::keyClick(focusIn(w), Qt::Key_T, Qt::AltModifier);
        QTest::qWait(300);
        approved = prompter.texts();
        prescription = w->prescription().document().currentId();
        QTest::keyClick(focusIn(w), Qt::Key_Escape);
    });
    desk->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(desk->window()), Qt::Key_K, Qt::AltModifier);
    QTest::qWait(300);
    EXPECT_EQ(said, QStringList{QStringLiteral("保存成功！")});
    ASSERT_FALSE(prescription.isEmpty());
    EXPECT_EQ(db::scalar(conn(), "select SH from CFD_ZB where ID=:id", {{"id", prescription}}).toString(), "T")
        << approved.join("|").toStdString();
    EXPECT_EQ(db::scalar(conn(), "select ID_GHD from CFD_ZB where ID=:id", {{"id", prescription}}).toString(), third);
    EXPECT_EQ(db::scalar(conn(), "select KF from GHD_ZB where ID=:id", {{"id", third}}).toString(), "T");

    // 开方信息: the approved prescription, 发药[&F] opens the till's sale of it.
    desk->PageControl1->tabBar()->setFocus();
    QTest::keyClick(desk->PageControl1->tabBar(), Qt::Key_Right);
    ASSERT_EQ(desk->PageControl1->currentIndex(), 1);
    ASSERT_EQ(desk->prescriptions().count(), 1);
    EXPECT_EQ(desk->prescriptions().value(0, "YYMC").toString(), QStringLiteral("未发药"));
    ASSERT_TRUE(desk->btSaleOut->isEnabled());
    QString tillFor;
    bool till = false;
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        auto* w = qobject_cast<TFormXS_XSD_POS*>(m);
        ASSERT_NE(w, nullptr);
        till = true;
        tillFor = w->sale().PrescriptionId;
        QTest::keyClick(newset::Focused(w), Qt::Key_Escape);
    });
    desk->DBGridEh2->view()->setFocus();
    prompter.clear();
    QTest::keyClick(focusIn(desk->window()), Qt::Key_F, Qt::AltModifier);
    QTest::qWait(300);
    EXPECT_TRUE(till) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(tillFor, prescription);
    desk->close();
}

// A new set's registration answers every hot key it handles, each on a key of its own.
TEST_P(FirstClinicWalkTest, ANewSetsRegistrationHasItsHotKeys)
{
    QList<int> numbers;
    QSet<QPair<int, int>> keys;
    for (const HotKey& k : HotKeys::LoadHotKeys(conn(), "GHD")) {
        numbers << k.XH;
        EXPECT_FALSE(keys.contains({k.ModValue, k.KeyValue})) << k.XH;
        keys.insert({k.ModValue, k.KeyValue});
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (QList<int>{101, 102, 111, 121, 161, 333, 341, 352, 401, 421, 501, 701, 702}));
}

// A new set's first prescription, opened by 开方 from the desk: 复诊 by Alt+A finds no earlier
// prescription of the patient; the complaint's phrase button opens the phrase picker, two
// symptoms are ticked by keys and 确定 by Alt+O puts them into the complaint.
TEST_P(FirstClinicWalkTest, ANewSetsPrescriptionComposesItsComplaintAndFindsNoRevisit)
{
    newset::LogInAdministrator(*dm);
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    const QString member = addMember(main);
    ASSERT_FALSE(member.isEmpty()) << prompter.texts().join("|").toStdString();
    QStringList said;
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* w = qobject_cast<clinic::TFormMZ_GH*>(m);
        ASSERT_NE(w, nullptr);
        registerPatient(w, member, said);
        QTest::keyClick(focusIn(w), Qt::Key_Escape);
    });
    main.RunCommand("MZ_GH");
    ASSERT_EQ(said, QStringList{QStringLiteral("保存成功！")}) << prompter.texts().join("|").toStdString();
    auto* desk = newset::OpenFromMenu<clinic::TFormMZ_JZ>(*dm, main, "MZ_JZ");
    ASSERT_NE(desk, nullptr) << prompter.texts().join("|").toStdString();
    desk->PageControl1->tabBar()->setFocus();
    QTest::keyClick(desk->PageControl1->tabBar(), Qt::Key_Left);
    ASSERT_EQ(desk->registrations().count(), 1);

    QStringList revisit;
    QString complaint;
    bool picker = false;
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* w = qobject_cast<clinic::TFormMZ_KF*>(m);
        ASSERT_NE(w, nullptr);
        prompter.clear();
        QTest::keyClick(focusIn(w), Qt::Key_A, Qt::AltModifier);
        QTest::qWait(300);
        revisit = prompter.texts();
        testkit::onNextModal([&](QWidget* p) {
            newset::LeaveModal inner{p, prompter};
            ASSERT_TRUE(raised(p));
            auto* z = qobject_cast<clinic::TFormMZ_ChoiceZS*>(p);
            ASSERT_NE(z, nullptr);
            picker = true;
            for (const QString& phrase : {QStringLiteral("咳嗽"), QStringLiteral("发热")})
                for (QCheckBox* box : z->CheckBoxes)
                    if (box->text() == phrase) {
                        box->setFocus();
                        QTest::keyClick(box, Qt::Key_Space);
                    }
            QTest::keyClick(focusIn(z), Qt::Key_O, Qt::AltModifier);
            QTest::qWait(300);
        });
        w->btnChoiceZS->setFocus();
        QTest::keyClick(w->btnChoiceZS, Qt::Key_Space);
        complaint = w->DBMemo_ZS->toPlainText();
        prompter.answerYes();
        QTest::keyClick(focusIn(w), Qt::Key_Escape);
    });
    desk->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(desk->window()), Qt::Key_K, Qt::AltModifier);
    QTest::qWait(300);
    EXPECT_EQ(revisit, QStringList{QStringLiteral("未找到该会员历史处方记录！")});
    EXPECT_TRUE(picker);
    EXPECT_EQ(complaint, QStringLiteral("咳嗽，发热"));
    desk->close();
}

INSTANTIATE_BOTH_KINDS(FirstClinicWalkTest);
