// The password signature on both kinds: the employees listed for a department prefix and a post
// (bound, so quotes and wildcards in either are plain text), the operator or the only one
// preselected, an empty name and a wrong password refused with the dialog left open, the first of
// two namesakes signing, and ShowSignDialog signed through the registered dialog by keys.
#include "devices/SignForm.h"
#include "KeysIntoFocus.h"

#include "DataModuleTest.h"
#include "Modal.h"

#include "base/Passwords.h"
#include "db/Db.h"
#include "docs/DocumentHelpers.h"
#include "ui/WindowRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class SignDialogTest : public testkit::DataModuleTest {
protected:
    SignDialogTest() : DataModuleTest(testkit::Contents::BaseData, "zsy", "Y01") {}
    void prepare() override
    {
        DataModuleTest::prepare();
        FormDM = dm.get();
        dm->OperatorName = "张收银";
        db::exec(conn(), "delete from BM_YG");
        db::exec(conn(),
                 "insert into BM_YG (BM, ID, MC, BMBM, DLMC, MM, QY_FLAG, GW) values "
                 "('Y01', '0001', '张收银', '01', 'zsy', :m1, 'T', '结算岗,复核岗'), "
                 "('Y02', '0002', '李复核', '0101', 'lfh', :m2, 'T', '复核岗'), "
                 "('Y03', '0003', '王另店', '02', 'wld', :m1, 'T', '复核岗'), "
                 "('Y04', '0004', '赵验收', '01', 'zys', :m1, 'T', '验收岗'), "
                 "('Y05', '0005', '李复核', '01', 'lfh2', :m1, 'T', '复核岗'), "
                 "('Y06', '0006', '钱引号', '03', 'qyh', :m1, 'T', '岗''%_')",
                 {{"m1", Passwords::Hash("pw1")}, {"m2", Passwords::Hash("pw2")}});
    }
    static QStringList names(const TFormSign& d)
    {
        QStringList out;
        for (int i = 0; i < d.ComboBox_User->count(); ++i)
            out << d.ComboBox_User->itemText(i);
        return out;
    }
};

}  // namespace

TEST_P(SignDialogTest, TheListHoldsTheDepartmentPrefixAndPostWithTheOperatorOrTheOnlyOneChosen)
{
    const struct {
        const char* dept;
        const char* post;
        QStringList listed;
        const char* chosen;
    } cases[] = {
        {"01", "复核岗", {"张收银", "李复核", "李复核"}, "张收银"},  // the operator among several
        {"01", "验收岗", {"赵验收"}, "赵验收"},                      // the only one, not the operator
        {"0101", "复核岗", {"李复核"}, "李复核"},
        {"02", "结算岗", {}, ""},
        {"0", "复核岗", {"张收银", "李复核", "王另店", "李复核"}, "张收银"},  // a prefix of the codes
        {"01", "岗", {"张收银", "李复核", "赵验收", "李复核"}, "张收银"},
        {"03", "'%_", {"钱引号"}, "钱引号"},                         // quotes and wildcards are text
        {"%", "复核岗", {}, ""},
        {"0", "%", {"钱引号"}, "钱引号"},  // only the post that holds a "%"
        {"01", "%", {}, ""},
    };
    for (const auto& c : cases) {
        TFormSign d(nullptr, *dm, c.dept, QString::fromUtf8(c.post));
        EXPECT_EQ(names(d), c.listed) << c.dept << ' ' << c.post;
        EXPECT_EQ(d.ComboBox_User->currentText(), QString::fromUtf8(c.chosen)) << c.dept << ' ' << c.post;
        EXPECT_FALSE(d.ComboBox_User->isEditable());
        EXPECT_EQ(d.Edit_Password->echoMode(), QLineEdit::Password);
    }
    dm->OperatorName = "别人";
    TFormSign d(nullptr, *dm, "01", "复核岗");
    EXPECT_EQ(d.ComboBox_User->currentIndex(), -1) << "several and the operator not among them: none chosen";
}

TEST_P(SignDialogTest, AnEmptyNameOrAWrongPasswordIsRefusedAndTheDialogStaysOpen)
{
    dm->OperatorName = "别人";
    TFormSign d(nullptr, *dm, "01", "复核岗");
    d.show();
    d.btSure->click();
    EXPECT_EQ(prompter.texts(), QStringList{"请先填写[操作员]！"});
    EXPECT_EQ(prompter.last().caption, "提示：");
    EXPECT_EQ(prompter.last().flags, unsigned(mb::IconWarning));
    EXPECT_TRUE(d.isVisible());

    prompter.clear();
    d.ComboBox_User->setCurrentIndex(d.ComboBox_User->findText("张收银"));
    for (const QString& typed : {QString(), QString("pw2"), QString("PW1"), Passwords::Hash("pw1")}) {
        d.Edit_Password->setText(typed);
        d.btSure->click();
        EXPECT_TRUE(d.isVisible()) << typed.toStdString();
        EXPECT_EQ(d.SignerCode, "");
    }
    EXPECT_EQ(prompter.texts(), QStringList(4, "密码错,请重新填写！"));

    prompter.clear();
    d.Edit_Password->setText("pw1");
    d.btSure->click();
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.SignerCode, "Y01");
    EXPECT_EQ(d.SignerName, "张收银");
}

TEST_P(SignDialogTest, OfTwoNamesakesTheFirstRowsPasswordSigns)
{
    // 李复核 is Y02 (under 0101, pw2) and Y05 (under 01, pw1); the first row by code is Y02.
    TFormSign d(nullptr, *dm, "01", "复核岗");
    d.show();
    d.ComboBox_User->setCurrentIndex(d.ComboBox_User->findText("李复核"));
    d.Edit_Password->setText("pw1");
    d.btSure->click();
    EXPECT_EQ(prompter.texts(), QStringList{"密码错,请重新填写！"});
    d.Edit_Password->setText("pw2");
    d.btSure->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.SignerCode, "Y02");
}

TEST_P(SignDialogTest, ShowSignDialogSignsThroughTheRegisteredDialogByKeys)
{
    RegisterSignDialog();
    const auto unregister = qScopeGuard([] { WindowRegistry::Unregister("TFormSign"); });
    QString code = "c", name = "n";

    // Esc cancels: refused, nothing changed.
    testkit::onNextModal([](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); });
    EXPECT_TRUE(ShowSignDialog(code, name, "0101", "复核岗"));
    EXPECT_EQ(code, "c");
    EXPECT_EQ(name, "n");

    // The only employee is chosen and the focus waits in the password box: type it, Enter to the
    // 确定 button, and press it.
    QString title;
    testkit::onNextModal([&](QWidget* w) {
        auto* d = qobject_cast<TFormSign*>(w);
        ASSERT_NE(d, nullptr);
        title = d->windowTitle();
        // The keys go where the focus is, once the dialog is active (a loaded machine shows it later).
        if (!testkit::ActivateModal(d))
            return;
        ASSERT_EQ(QApplication::focusWidget(), d->Edit_Password);
        QTest::keyClicks(QApplication::focusWidget(), "pw2");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_EQ(QApplication::focusWidget(), d->btSure);
        QTest::keyClick(d->btSure, Qt::Key_Space);
    });
    EXPECT_FALSE(ShowSignDialog(code, name, "0101", "复核岗"));
    EXPECT_EQ(title, "密码签字");
    EXPECT_EQ(code, "Y02");
    EXPECT_EQ(name, "李复核");
    EXPECT_EQ(prompter.count(), 0);
}

INSTANTIATE_BOTH_KINDS(SignDialogTest);
