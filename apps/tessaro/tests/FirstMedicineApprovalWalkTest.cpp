// A new account set to its first approved first-time medicine: a category and a medicine entered
// through their windows, three employees with their posts, each setting a password at the first
// login; then the approval opened from the GSP menu and walked by keys: 新增, the code typed, the
// missing master data filled, three signatures by the employees' passwords, 审核通过. The
// purchase documents' check then accepts the medicine.
#include "MedicineCategories.h"
#include "MedicineForm.h"
#include "PickerWindows.h"
#include "Staff.h"
#include "TreeNodes.h"

#include "GSP_FirstMedicineForm.h"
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
#include <QDialog>
#include <QScopeGuard>
#include <QTest>

#include <memory>

namespace {

using namespace masterdata;

using newset::focusIn;
using newset::raised;

class FirstMedicineApprovalWalkTest : public newset::WalkTest {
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
};

}  // namespace

TEST_P(FirstMedicineApprovalWalkTest, ANewSetApprovesItsFirstMedicineFromTheMenuByKeys)
{
    newset::LogInAdministrator(*dm);
    QString medicine;
    {
        TFormZL_YPLB categories(nullptr, *dm);
        categories.AddRow();
        type(*categories.DBGridEh1, categories.table().rows(), 0, "MC", QStringLiteral("西药"));
        ASSERT_TRUE(categories.Save()) << prompter.texts().join("|").toStdString();
        TFormZL_YP medicines(nullptr, *dm);
        testnodes::select(medicines.tv, "01");
        medicines.AddRow();
        RowSet& drug = medicines.table().rows();
        const int d = drug.count() - 1;
        ASSERT_GE(d, 0) << prompter.texts().join("|").toStdString();
        type(*medicines.DBGridEh1, drug, d, "MC", QStringLiteral("阿莫西林胶囊"));
        type(*medicines.DBGridEh1, drug, d, "JLDW", QStringLiteral("盒"));
        prompter.clear();
        ASSERT_TRUE(medicines.Save()) << prompter.texts().join("|").toStdString();
        medicine = drug.value(d, "BM").toString();
    }
    ASSERT_FALSE(medicine.isEmpty());
    const struct {
        const char* name;
        int post;  // in the staff window's list of posts
        const char* password;
    } staff[] = {{"李采购", 1, "cg-1"}, {"王质管", 4, "zg-2"}, {"赵经理", 0, "fz-3"}};
    QStringList codes;
    for (const auto& s : staff) {
        codes << employee(QString::fromUtf8(s.name), s.post);
        ASSERT_FALSE(codes.last().isEmpty());
    }
    for (int i = 0; i < 3; ++i)
        setOwnPassword(codes[i], QString::fromUtf8(staff[i].name), QString::fromLatin1(staff[i].password));

    newset::LogInAdministrator(*dm);
    RegisterGspApprovalWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    ASSERT_TRUE(main.Item("GSP_FirstMedicine_List")->isEnabled());
    prompter.clear();
    auto* list = newset::OpenFromMenu<gsp::TFormGSP_FirstMedicine_List>(*dm, main, "GSP_FirstMedicine_List");
    ASSERT_NE(list, nullptr) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(list->rows().count(), 0);

    QStringList said;
    bool closed = false;
    testkit::onNextModal([&](QWidget* m) {
        newset::LeaveModal leave{m, prompter};
        ASSERT_TRUE(raised(m));
        auto* w = qobject_cast<gsp::TFormGSP_FirstMedicine*>(m);
        ASSERT_NE(w, nullptr);
        w->Edit_BM->setFocus();
        QTest::keyClicks(focusIn(w), medicine);
        QTest::keyClick(focusIn(w), Qt::Key_Return);
        ASSERT_TRUE(w->sheet().isOpen()) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(qobject_cast<QLineEdit*>(w->control("MC"))->text(), QStringLiteral("阿莫西林胶囊"));
        // What a new medicine lacks for its approval, typed into the sheet.
        const struct {
            const char* column;
            const char* text;
        } fields[] = {{"GG", "0.25g*24粒"}, {"SCCJ", "甲制药厂"}, {"PZWH", "国药准字H10000001"},
                      {"ZCZH", "ZC001"},    {"PWXQ", "长期"},     {"ZD1", "GMP001"},
                      {"ZD8", "良好"},      {"ZD9", "中国药典"}};
        for (const auto& f : fields) {
            w->control(QString::fromLatin1(f.column))->setFocus();
            typeText(focusIn(w), QString::fromUtf8(f.text));
        }
        w->control("CCTJ")->setFocus();
        typeText(focusIn(w), QStringLiteral("阴凉"));
        // The business-scope class from its list: a new set offers "待定".
        w->control("JYFL")->setFocus();
        QTest::keyClick(focusIn(w), Qt::Key_Down);
        EXPECT_EQ(qobject_cast<QComboBox*>(w->control("JYFL"))->currentText(), QStringLiteral("待定"));
        // Each opinion signed by its employee: the sign dialog lists the one holding the post.
        for (int slot = 0; slot < 3; ++slot) {
            QString signer;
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
                signer = sign->ComboBox_User->currentText();
                ASSERT_EQ(focusIn(sign), sign->Edit_Password);
                QTest::keyClicks(focusIn(sign), QString::fromLatin1(staff[slot].password));
                QTest::keyClick(focusIn(sign), Qt::Key_O, Qt::AltModifier);
                walked = true;
            });
            w->btQZ[slot]->setFocus();
            QTest::keyClick(focusIn(w), Qt::Key_Space);
            EXPECT_EQ(signer, QString::fromUtf8(staff[slot].name)) << prompter.texts().join("|").toStdString();
            EXPECT_EQ(w->Edit_QZ[slot]->text(), QString::fromUtf8(staff[slot].name)) << prompter.texts().join("|").toStdString();
        }
        prompter.clear();
        QTest::keyClick(focusIn(w), Qt::Key_T, Qt::AltModifier);
        said = prompter.texts();
        QTest::keyClick(focusIn(w), Qt::Key_Escape);
        closed = !w->isVisible();
    });
    ASSERT_TRUE(raised(list->window()));
    list->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(list->window()), Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(said, QStringList{QStringLiteral("审核成功！")});
    EXPECT_TRUE(closed);

    // The list shows it approved and signed; the purchase documents take the medicine.
    ASSERT_EQ(list->rows().count(), 1);
    EXPECT_EQ(list->rows().value(0, "YPBM").toString(), medicine);
    EXPECT_EQ(list->rows().value(0, "QZ2").toString(), QStringLiteral("王质管"));
    EXPECT_EQ(list->rows().value(0, "SHR").toString(), QStringLiteral("管理员"));
    EXPECT_EQ(db::scalar(conn(), "select SCCJ from BM_YP where BM=:bm", {{"bm", medicine}}).toString(),
              QStringLiteral("甲制药厂"));
    prompter.clear();
    EXPECT_FALSE(CheckFirstMedicineApproval(CertificateCheck{conn(), true, nullptr}, medicine, true))
        << prompter.texts().join("|").toStdString();
}

INSTANTIATE_BOTH_KINDS(FirstMedicineApprovalWalkTest);
