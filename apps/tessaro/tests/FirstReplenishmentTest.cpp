// A new account set to its first generated replenishment request: the delivery note opened from
// the back office's menu, its replenishment button, a new request by its letter, the generator
// by its letter, run and confirmed. A new set has sold nothing: nothing is proposed, and
// the request keeps the lines it had.
#include "SalesWindows.h"
#include "XS_BHDForm.h"
#include "XS_BHDGenerateForm.h"
#include "XS_XSDForm.h"

#include "NewSet.h"
#include "app/MainForm.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "Modal.h"

#include <QApplication>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <QTest>

namespace {

using namespace sales;

class FirstReplenishmentTest : public newset::WalkTest {};

// Where a key typed into the window lands: its focused control, else the window itself.
QWidget* focused(QWidget* window)
{
    QWidget* w = window->focusWidget();
    return w ? w : window;
}

}  // namespace

TEST_P(FirstReplenishmentTest, ANewSetRunsTheGeneratorFromItsRequest)
{
    newset::LogInAdministrator(*dm);
    RegisterSalesWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    auto* note = newset::OpenFromMenu<TFormXS_XSD>(*dm, main, "XS_XSD");
    ASSERT_NE(note, nullptr) << prompter.texts().join("|").toStdString();
    prompter.clear();

    bool opened = false, generated = false;
    int linesBefore = -1, linesAfter = -1;
    testkit::onNextModal([&](QWidget* m) {
        auto* request = qobject_cast<TFormXS_BHD*>(m);
        ASSERT_NE(request, nullptr);
        TReplenishmentForm& form = request->form();
        // However the walk ends, the request closes (a failed step would leave it waiting).
        const auto close = qScopeGuard([this, request] {
            // The close question of the new request: yes, leave it unsaved.
            prompter.answerYes();
            request->reject();
            if (request->isVisible())
                request->done(QDialog::Rejected);
        });
        QApplication::setActiveWindow(request);
        EXPECT_TRUE(QTest::qWaitForWindowActive(request));
        QTest::keyClick(focused(&form), Qt::Key_A, Qt::AltModifier);
        ASSERT_TRUE(form.document().isOpen()) << prompter.texts().join("|").toStdString();
        ASSERT_TRUE(form.btGenerate->isEnabled());
        linesBefore = form.document().lines().count();
        testkit::onNextModal([&](QWidget* g) {
            auto* generator = qobject_cast<TFormXS_BHDGenerate*>(g);
            ASSERT_NE(generator, nullptr);
            opened = true;
            // The generator's own buttons, pressed as a mouse user does.
            generator->tbGenerate->click();
            generated = generator->frame->table().count() == 0 && generator->proposal().isEmpty();
            generator->tbOK->click();
            // A press that missed fails the walk, not hangs it.
            if (generator->isVisible()) {
                ADD_FAILURE() << "确定 did not close the generator";
                generator->reject();
            }
        });
        QTest::keyClick(focused(&form), Qt::Key_G, Qt::AltModifier);
        linesAfter = form.document().lines().count();
    });
    // Its letter H is the hot-key editor's (热键[&H]) too, which takes it first: a click.
    auto* replenish = note->findChild<QToolButton*>("tbBH");
    ASSERT_NE(replenish, nullptr);
    replenish->click();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(generated);
    EXPECT_EQ(linesAfter, linesBefore);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("数据还没有保存，您确信要退出吗？")});
}

INSTANTIATE_BOTH_KINDS(FirstReplenishmentTest);
