// A new account set to its first drug rejection report: a medicine entered through its windows,
// then the report opened from the GSP menu and walked by keys: 新增, the medicine's code typed,
// the acceptance opinion, 签字 through the password dialog, 保存, out, and 汇总 lists it. The
// receipt and the acceptance windows open the same report for a new rejection.
#include "MasterDataWindows.h"
#include "PickerWindows.h"

#include "CG_SHDForm.h"
#include "CG_YSDForm.h"

#include "GSP_YPJSBGDForm.h"
#include "GspRegisterWindows.h"

#include "app/MainForm.h"
#include "ui/WindowRegistry.h"

#include "ChildTabs.h"
#include "Modal.h"
#include "NewMedicine.h"
#include "NewSet.h"
#include "db/Db.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <memory>
#include <vector>

namespace {

using newset::focusIn;
using newset::raised;

// Drives a rejection report's entry window through real key and mouse events and checks what
// reaches the list and the table. Because a modal window blocks its opener, the handler that walks
// it is queued first, and the key or click that opens it comes after. Handlers copy what they see
// into locals of the test, which are checked once the opener returns. One test signs and saves a
// report and finds it by date; the other only opens new reports and expects no stored row.
class FirstRejectionReportWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        RegisterPickerWindows();
    }
    // Chinese text arrives as the input method sends it: key events carrying the text.
    static void typeText(QWidget* into, const QString& text)
    {
        // Each event is sent synchronously, so one character is handled before the next. Only
        // presses are sent, and the key code is 0, so a widget that acts on key codes or releases
        // sees nothing usable here.
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(into, &press);
        }
    }
};

}  // namespace

TEST_P(FirstRejectionReportWalkTest, ANewSetSignsItsFirstRejectionReportFromTheMenuByKeys)
{
    newset::LogInAdministrator(*dm);
    // Declared at test scope so that windows handed to it outlive the helper call.
    std::vector<std::unique_ptr<QWidget>> open;
    const QString medicine = newset::EnterFirstMedicine(*dm, prompter, open);
    ASSERT_FALSE(medicine.isEmpty());

    RegisterGspRegisterWindows();
    // The password dialog, as the administrator signs it.
    QStringList asked;
    // Records how the dialog was requested: arguments 01 and 验收岗 are stored as "01/验收岗", which is
    // compared below.
    WindowRegistry::Register("TFormSign", [&asked](QWidget* owner, const QStringList& args) -> QWidget* {
        asked << args.join('/');
        auto* d = new QDialog(owner);
        d->setProperty("SignerCode", "0000");
        d->setProperty("SignerName", QStringLiteral("管理员"));
        return d;
    });
    // The factory holds a reference to the local list of requests. This guard is declared after
    // that list, so it is destroyed first and the registration ends while the list still exists.
    const auto unregister = qScopeGuard([] { WindowRegistry::Unregister("TFormSign"); });
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("GSP_YPJSBGD")->isEnabled());
    prompter.clear();
    auto* list = newset::OpenFromMenu<gsp::TRegisterListForm>(*dm, main, "GSP_YPJSBGD");
    ASSERT_NE(list, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(list->windowTitle(), QStringLiteral("药品拒收报告单"));

    QStringList said;
    QString signer;
    bool closed = false;
    testkit::onNextModal([&](QWidget* m) {
        // A failing ASSERT leaves only this lambda, not the test, so the leaving guard is built
        // before the first one.
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* w = qobject_cast<gsp::TFormGSP_YPJSBGD_Add*>(m);
        ASSERT_NE(w, nullptr);
        ASSERT_EQ(focusIn(w), w->DBLookupComboboxEh_BM);
        QTest::keyClick(focusIn(w), Qt::Key_Tab);
        // Checked before typing, since the keys go to whichever control has the focus.
        ASSERT_EQ(focusIn(w), w->control("YPBM"));
        QTest::keyClicks(focusIn(w), medicine);
        QTest::keyClick(focusIn(w), Qt::Key_Return);
        EXPECT_EQ(w->edit("YPMC")->text(), QStringLiteral("阿莫西林胶囊"));
        EXPECT_EQ(w->edit("SL")->text(), "1");
        // The acceptance opinion, then on to its 签字 and pressed.
        QTest::mouseClick(w->opinionEdit(1), Qt::LeftButton);
        ASSERT_EQ(focusIn(w), w->opinionEdit(1));
        typeText(focusIn(w), QStringLiteral("包装破损"));
        QTest::keyClick(focusIn(w), Qt::Key_Tab);
        ASSERT_EQ(focusIn(w), w->signButton(1));
        // Queued inside the outer handler: the space bar below does not return until the password
        // dialog has been accepted.
        testkit::onNextModal([](QWidget* d) { static_cast<QDialog*>(d)->accept(); });
        QTest::keyClick(focusIn(w), Qt::Key_Space);
        signer = w->signerEdit(1)->text();
        // Cleared here and copied before Escape, so the list holds the messages of the save alone.
        prompter.clear();
        QTest::keyClick(focusIn(w), Qt::Key_S, Qt::AltModifier);
        said = prompter.texts();
        QTest::keyClick(focusIn(w), Qt::Key_Escape);
        closed = !w->isVisible();
    });
    ASSERT_TRUE(raised(list->window()));
    list->DBGridEh1->view()->setFocus();
    // The whole walk above runs inside this key click.
    QTest::keyClick(focusIn(list->window()), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(signer, QStringLiteral("管理员"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("01/验收岗")});
    EXPECT_EQ(said, QStringList{QStringLiteral("保存成功！")}) << prompter.texts().join("|").toStdString();
    EXPECT_TRUE(closed);

    // Signed today (the server's day): 汇总 of today.
    ASSERT_TRUE(raised(list->window()));
    // Both ends of the range take the server's day, which is also what the signing date is
    // compared with.
    const QDate today = dm->GetServerNow().date();
    list->DateTimePicker1->setDate(today);
    list->DateTimePicker2->setDate(today);
    list->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(list->window()), Qt::Key_H, Qt::AltModifier);
    ASSERT_EQ(list->rows().count(), 1);
    EXPECT_EQ(list->rows().value(0, "YPBM").toString(), medicine);
    EXPECT_EQ(list->rows().value(0, "YJ1").toString(), QStringLiteral("包装破损"));
    EXPECT_EQ(list->rows().value(0, "QZ1").toString(), QStringLiteral("管理员"));
    EXPECT_EQ(list->rows().value(0, "RQ1").toDate(), today);
    // No expiry was typed, so the column must come back null, not as some default date.
    EXPECT_TRUE(list->rows().value(0, "YXQZ").isNull());
}

TEST_P(FirstRejectionReportWalkTest, TheReceiptAndTheAcceptanceOpenANewReport)
{
    newset::LogInAdministrator(*dm);
    RegisterGspRegisterWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    auto receipt = std::make_unique<purchasing::TFormCG_SHD>(nullptr, *dm, false);
    auto acceptance = std::make_unique<purchasing::TFormCG_YSD>(nullptr, *dm, false);
    const struct {
        const char* name;
        QPushButton* button;
    } cases[] = {
        {"receipt", receipt->btJSBG},
        {"acceptance", acceptance->btJSBGD},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.button->isEnabled());
        EXPECT_EQ(c.button->text(), QStringLiteral("登记<<药品拒收报告单>>(&B)"));
        QString title, dept;
        // Starts true so that a handler that never ran fails the check below.
        bool steps = true;
        testkit::onNextModal([&](QWidget* m) {
            newset::LeaveModal leave{m, prompter};
            auto* w = qobject_cast<gsp::TFormGSP_YPJSBGD_Add*>(m);
            ASSERT_NE(w, nullptr);
            title = w->windowTitle();
            dept = w->record().value("BMBM").toString();
            // isHidden tells whether the button itself was hidden, whatever the state of its
            // parents. One button left showing is enough to make this true.
            steps = !w->btPrior->isHidden() || !w->btNext->isHidden();
            EXPECT_EQ(w->record().value("RQ1").toDate(), dm->GetServerNow().date());
        });
        c.button->click();
        EXPECT_EQ(title, QStringLiteral("药品拒收报告单－新增"));
        EXPECT_EQ(dept, dm->OperatorDept);
        EXPECT_FALSE(steps);
    }
    // Both reports were left without saving, so opening one must not write a row.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GSP_YPJSBGD").toInt(), 0);
}

INSTANTIATE_BOTH_KINDS(FirstRejectionReportWalkTest);
