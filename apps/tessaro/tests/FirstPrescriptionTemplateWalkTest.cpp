// A new set's first prescription template: the first medicine and a disease entered in their
// windows; a delivery note from the menu, its 处方 button opens the picker, 新增 there the
// prescription window, where the patient, the diagnosis and one line are typed and the lines kept
// as a new template; a second new prescription of that diagnosis takes the template's line.
#include "CategoryTrees.h"
#include "PickerWindows.h"

#include "SalesWindows.h"
#include "XS_XSDForm.h"

#include "ClinicWindows.h"
#include "XS_CF_AddForm.h"
#include "XS_CF_ChoiceForm.h"

#include "app/MainForm.h"
#include "ui/InputQueryForm.h"
#include "ui/WindowRegistry.h"

#include "ChildTabs.h"
#include "Modal.h"
#include "NewMedicine.h"
#include "NewSet.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>
#include <vector>

namespace {

using newset::focusIn;
using newset::raised;
using newset::TypeCell;

// Runs act on the next modal window opened over 'below' (not 'below' itself, still active for a
// moment after the click that opens the next).
void onModalOver(QWidget* below, std::function<void(QWidget*)> act, int tries = 3000)
{
    testkit::onNextModal([below, act = std::move(act), tries](QWidget* w) mutable {
        if (w != below)
            act(w);
        else if (tries > 0)
            onModalOver(below, std::move(act), tries - 1);
        else
            ADD_FAILURE() << "no window opened over " << below->metaObject()->className();
    });
}

class FirstPrescriptionTemplateWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        dm->SessionDate = QDate::currentDate();
        RegisterPickerWindows();
    }
    // A new row under the tree's node with its name typed, saved: the row's code.
    QString added(masterdata::TCodeTableForm& w, const QString& node, const QString& name)
    {
        if (!node.isEmpty()) {
            if (!testnodes::node(w.tv, node)) {
                ADD_FAILURE() << "no node " << node.toStdString();
                return {};
            }
            testnodes::select(w.tv, node);
        }
        w.AddRow();
        const int row = w.table().rows().count() - 1;
        if (row < 0) {
            ADD_FAILURE() << prompter.texts().join("|").toStdString();
            return {};
        }
        TypeCell(*w.DBGridEh1, w.table().rows(), row, "MC", name);
        prompter.clear();
        EXPECT_TRUE(w.Save()) << prompter.texts().join("|").toStdString();
        return w.table().rows().value(row, "BM").toString();
    }
    // The diagnosis code typed into its box and left by Enter.
    static void typeDisease(clinic::TFormXS_CF_Add& rx, const QString& code)
    {
        rx.Edit_JBBM->setFocus();
        rx.Edit_JBBM->selectAll();
        QTest::keyClicks(rx.Edit_JBBM, code);
        QTest::keyClick(rx.Edit_JBBM, Qt::Key_Return);
    }
};

}  // namespace

TEST_P(FirstPrescriptionTemplateWalkTest, ASavedTemplateFillsTheNextPrescriptionOfTheDiagnosis)
{
    newset::LogInAdministrator(*dm);
    // The set's option: medicines may be prescribed before any stock came in.
    dm->Settings.ALLOW_FKC = true;
    std::vector<std::unique_ptr<QWidget>> open;
    const QString medicine = newset::EnterFirstMedicine(*dm, prompter, open);
    ASSERT_FALSE(medicine.isEmpty());
    auto* kinds = new TFormZL_JBLB(nullptr, *dm);
    open.emplace_back(kinds);
    const QString kind = added(*kinds, QString(), QStringLiteral("呼吸系统疾病"));
    ASSERT_FALSE(kind.isEmpty());
    auto* diseases = new TFormZL_JB(nullptr, *dm);
    open.emplace_back(diseases);
    const QString disease = added(*diseases, kind, QStringLiteral("上呼吸道感染"));
    ASSERT_FALSE(disease.isEmpty());

    RegisterSalesWindows();
    RegisterClinicWindows();
    const auto unregister = qScopeGuard([] {
        for (const char* c : {"TFormXS_XSD", "TFormXS_THD", "TFormXS_DHD"}) {
            WindowRegistry::Unregister(c);
            WindowRegistry::UnregisterBillOpener(c);
            WindowRegistry::UnregisterReviewWindow(c);
        }
    });
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    auto* note = newset::OpenFromMenu<sales::TFormXS_XSD>(*dm, main, "XS_XSD");
    ASSERT_NE(note, nullptr) << prompter.texts().join("|").toStdString();
    note->Edit_ID->setFocus();
    QTest::keyClick(note->Edit_ID, Qt::Key_A, Qt::AltModifier);
    ASSERT_TRUE(note->document().isOpen()) << prompter.texts().join("|").toStdString();
    note->cbBM->setCurrentIndex(note->cbBM->findData("01"));
    ASSERT_GE(note->cbBM->currentIndex(), 0);
    note->DepartmentChosen();

    QStringList kept, filled;
    QString listedName;
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leaveChoice{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* choice = qobject_cast<clinic::TFormXS_CF_Choice*>(m);
        ASSERT_NE(choice, nullptr) << m->metaObject()->className();
        // The first prescription: patient, diagnosis, one line, kept as the template "感冒方".
        onModalOver(choice, [&](QWidget* a) {
            newset::LeaveModal leaveRx{a, prompter};
            ASSERT_TRUE(raised(a));
            auto* rx = qobject_cast<clinic::TFormXS_CF_Add*>(a);
            ASSERT_NE(rx, nullptr) << a->metaObject()->className();
            rx->Edit_XM->setFocus();
            rx->Edit_XM->selectAll();
            rx->Edit_XM->insert(QStringLiteral("王芳"));
            Q_EMIT rx->Edit_XM->textEdited(rx->Edit_XM->text());
            typeDisease(*rx, disease);
            ASSERT_EQ(rx->prescription().document().headerValue("JBBM").toString(), disease)
                << prompter.texts().join("|").toStdString();
            RowSet& lines = rx->prescription().document().lines();
            ASSERT_GE(lines.count(), 1);
            prompter.clear();
            TypeCell(rx->grid(), lines, 0, "YPBM", medicine);
            ASSERT_EQ(lines.value(0, "YPBM").toString(), medicine) << prompter.texts().join("|").toStdString();
            onModalOver(rx, [](QWidget* q) {
                auto* ask = qobject_cast<TFormInputQuery*>(q);
                ASSERT_NE(ask, nullptr) << q->metaObject()->className();
                ask->Edit1->setText(QStringLiteral("感冒方"));
                ask->btOK->click();
            });
            prompter.clear();
            rx->btSaveTemplateAs->click();
            kept = prompter.texts();
            rx->btSave1Click();
            rx->reject();
        });
        choice->btAdd->click();
        // The second: the diagnosis lists the template, choosing it fills the line.
        onModalOver(choice, [&](QWidget* a) {
            newset::LeaveModal leaveRx{a, prompter};
            ASSERT_TRUE(raised(a));
            auto* rx = qobject_cast<clinic::TFormXS_CF_Add*>(a);
            ASSERT_NE(rx, nullptr) << a->metaObject()->className();
            typeDisease(*rx, disease);
            ASSERT_EQ(rx->DBLookupComboboxEh_MB->count(), 1);
            listedName = rx->DBLookupComboboxEh_MB->itemText(0);
            rx->DBLookupComboboxEh_MB->setCurrentIndex(0);
            Q_EMIT rx->DBLookupComboboxEh_MB->activated(0);
            RowSet& lines = rx->prescription().document().lines();
            for (int r = 0; r < lines.count(); ++r)
                filled << lines.value(r, "YPBM").toString();
        });
        choice->btAdd->click();
        choice->reject();
    });
    note->tbCF->click();
    EXPECT_EQ(kept, QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(listedName, QStringLiteral("感冒方"));
    EXPECT_EQ(filled, QStringList{medicine});
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CF_MBMX m join CF_MBZB z on z.ID=m.ID where z.JBBM=:jb",
                         {{"jb", disease}})
                  .toInt(),
              1);
}

INSTANTIATE_BOTH_KINDS(FirstPrescriptionTemplateWalkTest);
