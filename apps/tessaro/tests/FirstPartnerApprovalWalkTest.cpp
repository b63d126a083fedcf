// A new account set to its first approved supplier and purchaser: a supplier and a distributor
// entered through the partner window, three employees with their posts, each setting a password at
// the first login; then each approval opened from the GSP menu and walked by keys: 新增, the code
// typed, the missing data filled, three signatures by the employees' passwords, 审核通过. The
// documents' certificate checks then accept the partner.
#include "PartnerCategories.h"
#include "Partners.h"
#include "PickerWindows.h"
#include "Staff.h"
#include "TreeNodes.h"

#include "GSP_CustomerForm.h"
#include "GSP_FirstEnterpriseForm.h"
#include "GspApprovalWindows.h"
#include "devices/SignForm.h"

#include "app/ChangePassForm.h"
#include "app/Login.h"
#include "app/MainForm.h"

#include "ChildTabs.h"
#include "Modal.h"
#include "NewSet.h"
#include "db/Db.h"
#include "docs/Certificates.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QDialog>
#include <QScopeGuard>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

using namespace masterdata;

using newset::focusIn;
using newset::raised;

class FirstPartnerApprovalWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        RegisterPickerWindows();
        RegisterSignDialog();
    }
    static void type(DataGrid& grid, RowSet& rows, int row, const char* column, const QVariant& value)
    {
        RowSetModel* m = grid.model();
        ASSERT_GE(rows.columnIndex(column), 0) << column;
        m->setData(m->index(row, rows.columnIndex(column)), value, Qt::EditRole);
    }
    // Text typed into the focused control as the keyboard (and the input method) sends it.
    static void typeText(QWidget* w, const QString& text)
    {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(w, &press);
        }
    }
    // An employee of department 01 with one post, entered in the staff window.
    QString employee(const QString& name, int post)
    {
        TFormZL_YG staff(nullptr, *dm);
        testnodes::select(staff.tv, "01");
        staff.AddRow();
        const int e = staff.table().rows().count() - 1;
        EXPECT_GE(e, 0) << prompter.texts().join("|").toStdString();
        if (e < 0)
            return {};
        RowSetModel* m = staff.DBGridEh1->model();
        m->setData(m->index(e, staff.table().rows().columnIndex("MC")), name, Qt::EditRole);
        staff.setCurrentRow(e);
        staff.CheckListBox1->item(post)->setCheckState(Qt::Checked);
        EXPECT_TRUE(staff.Save()) << prompter.texts().join("|").toStdString();
        return staff.table().rows().value(e, "BM").toString();
    }
    // The employee's first login, where he sets his own password.
    void setOwnPassword(const QString& code, const QString& name, const QString& password)
    {
        OperatorLogin login;
        login.code = code;
        login.name = name;
        login.loginName = code;
        LoginService::ApplyOperator(*dm, login);
        TFormChangePass change(nullptr, *dm);
        change.LabeledEdit_NEW->setText(password);
        change.LabeledEdit_V->setText(password);
        prompter.clear();
        change.BitBtn1->click();
        EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_YG where BM=:bm and MM is not null and MM<>''", {{"bm", code}})
                      .toInt(),
                  1)
            << prompter.texts().join("|").toStdString();
    }
    // A partner of the category, entered in the partner window.
    QString partner(int kind, const QString& category, const QString& name)
    {
        TFormZL_WLDW partners(nullptr, *dm);
        partners.RB[kind - 1]->click();  // the kind's own categories
        EXPECT_NE(testnodes::node(partners.tv, category), nullptr) << category.toStdString();
        testnodes::select(partners.tv, category);
        partners.AddRow();
        const int p = partners.table().rows().count() - 1;
        EXPECT_GE(p, 0) << prompter.texts().join("|").toStdString();
        if (p < 0)
            return {};
        type(*partners.DBGridEh1, partners.table().rows(), p, "MC", name);
        prompter.clear();
        EXPECT_TRUE(partners.Save()) << prompter.texts().join("|").toStdString();
        return partners.table().rows().value(p, "BM").toString();
    }
    // The sheet from the list's 新增 by keys: the code typed, the fields typed, three signatures,
    // 审核通过; what 审核通过 said.
    template <class List, class Sheet>
    QStringList approveByKeys(TFormMain& main, const char* item, const QString& code, const QStringList& passwords)
    {
        auto* list = newset::OpenFromMenu<List>(*dm, main, item);
        EXPECT_NE(list, nullptr) << prompter.texts().join("|").toStdString();
        if (!list)
            return {};
        EXPECT_EQ(list->rows().count(), 0);
        QStringList said;
        testkit::onNextModal([&](QWidget* m) {
            newset::LeaveModal leave{m, prompter};
            ASSERT_TRUE(raised(m));
            auto* w = qobject_cast<Sheet*>(m);
            ASSERT_NE(w, nullptr);
            w->Edit_BM->setFocus();
            QTest::keyClicks(focusIn(w), code);
            QTest::keyClick(focusIn(w), Qt::Key_Return);
            ASSERT_TRUE(w->sheet().isOpen()) << prompter.texts().join("|").toStdString();
            const struct {
                const char* column;
                const char* text;
            } fields[] = {{"DZ", "健康路1号"}, {"JYFW", "中成药"},        {"ZD7", "依法经营"},   {"ZD9", "已认证"},
                          {"ZD10", "中成药"},   {"XQ1", "2030-12-31"}, {"XQ3", "长期"},       {"XQ6", "2027-06-30"},
                          {"XQ7", "-"}};
            for (const auto& f : fields) {
                w->control(QString::fromLatin1(f.column))->setFocus();
                typeText(focusIn(w), QString::fromUtf8(f.text));
            }
            for (int slot = 0; slot < 3; ++slot) {
                // Raised before the sign dialog's handler waits: raising lets events run, and the
                // handler would take this sheet for the next modal.
                ASSERT_TRUE(raised(w));
                testkit::onNextModal([&, slot](QWidget* d) {
                    // A failed step leaves no dialog open to hang the walk.
                    bool walked = false;
                    const auto leave = qScopeGuard([d, &walked] {
                        if (auto* dialog = qobject_cast<QDialog*>(d); !walked && dialog && dialog->isVisible())
                            dialog->reject();
                    });
                    auto* sign = qobject_cast<TFormSign*>(d);
                    ASSERT_NE(sign, nullptr);
                    ASSERT_TRUE(raised(sign));
                    ASSERT_EQ(sign->ComboBox_User->count(), 1) << slot;
                    ASSERT_EQ(focusIn(sign), sign->Edit_Password);
                    QTest::keyClicks(focusIn(sign), passwords[slot]);
                    QTest::keyClick(focusIn(sign), Qt::Key_O, Qt::AltModifier);
                    walked = true;
                });
                w->btQZ[slot]->setFocus();
                QTest::keyClick(focusIn(w), Qt::Key_Space);
                EXPECT_FALSE(w->Edit_QZ[slot]->text().isEmpty()) << slot << prompter.texts().join("|").toStdString();
            }
            prompter.clear();
            QTest::keyClick(focusIn(w), Qt::Key_T, Qt::AltModifier);
            said = prompter.texts();
            QTest::keyClick(focusIn(w), Qt::Key_Escape);
            EXPECT_FALSE(w->isVisible());
        });
        EXPECT_TRUE(raised(list->window()));
        list->DBGridEh1->view()->setFocus();
        QTest::keyClick(focusIn(list->window()), Qt::Key_A, Qt::AltModifier);
        EXPECT_EQ(list->rows().count(), 1);
        if (list->rows().count() == 1) {
            EXPECT_EQ(list->rows().value(0, "DWBM").toString(), code);
            EXPECT_EQ(list->rows().value(0, "SHR").toString(), QStringLiteral("管理员"));
        }
        return said;
    }
};

}  // namespace

TEST_P(FirstPartnerApprovalWalkTest, ANewSetApprovesItsFirstSupplierAndPurchaserFromTheMenuByKeys)
{
    newset::LogInAdministrator(*dm);
    {
        TFormZL_DWLB kinds(nullptr, *dm);  // the partner kinds get their first categories
        prompter.clear();
        EXPECT_TRUE(kinds.Save()) << prompter.texts().join("|").toStdString();
    }
    const QString supplier = partner(1, "101", QStringLiteral("甲医药公司"));
    const QString distributor = partner(2, "201", QStringLiteral("乙医药公司"));
    ASSERT_FALSE(supplier.isEmpty());
    ASSERT_FALSE(distributor.isEmpty());
    ASSERT_NE(distributor, supplier);
    // The signers: a buyer and a salesman, a quality controller, a quality manager.
    const struct {
        const char* name;
        int post;  // in the staff window's list of posts
        const char* password;
    } staff[] = {{"李采购", 1, "cg-1"}, {"钱销售", 8, "xs-2"}, {"王质管", 4, "zg-3"}, {"赵经理", 0, "fz-4"}};
    QStringList codes;
    for (const auto& s : staff) {
        codes << employee(QString::fromUtf8(s.name), s.post);
        ASSERT_FALSE(codes.last().isEmpty());
    }
    for (int i = 0; i < 4; ++i)
        setOwnPassword(codes[i], QString::fromUtf8(staff[i].name), QString::fromLatin1(staff[i].password));

    newset::LogInAdministrator(*dm);
    RegisterGspApprovalWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("GSP_FirstEnterprise_List")->isEnabled());
    ASSERT_TRUE(main.Item("GSP_Customer_List")->isEnabled());
    prompter.clear();
    EXPECT_EQ((approveByKeys<gsp::TFormGSP_FirstEnterPrise_List, gsp::TFormGSP_FirstEnterPrise>(
                  main, "GSP_FirstEnterprise_List", supplier, QStringList{QStringLiteral("cg-1"), QStringLiteral("zg-3"), QStringLiteral("fz-4")})),
              QStringList{QStringLiteral("审核成功！")});
    EXPECT_EQ((approveByKeys<gsp::TFormGSP_Customer_List, gsp::TFormGSP_Customer>(main, "GSP_Customer_List", distributor,
                                                                                 QStringList{QStringLiteral("xs-2"), QStringLiteral("zg-3"), QStringLiteral("fz-4")})),
              QStringList{QStringLiteral("审核成功！")});

    prompter.clear();
    const CertificateCheck strict{conn(), true, nullptr};
    EXPECT_FALSE(CheckSupplierCertificates(strict, supplier, 1, dm->SessionDate)) << prompter.texts().join("|").toStdString();
    EXPECT_FALSE(CheckCustomerCertificates(strict, distributor, 2, dm->SessionDate)) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(db::scalar(conn(), "select DZ from BM_WLDW where BM=:bm", {{"bm", supplier}}).toString(),
              QStringLiteral("健康路1号"));
    EXPECT_EQ(db::scalar(conn(), "select QYLX from GSP_Customer where DWBM=:bm", {{"bm", distributor}}).toInt(), 3);
}

INSTANTIATE_BOTH_KINDS(FirstPartnerApprovalWalkTest);
