// A new account set to the first row of each of the quality officer's books: each opened from
// its GSP menu item and walked by keys: 新增, the required entries typed, 保存, Esc, and 汇总
// lists the row; the personal health file then finds the check just saved by its name.
#include "PickerWindows.h"

#include "GspRegisterWindows.h"
#include "QualityBooks.h"

#include "app/MainForm.h"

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
#include <QTest>

#include <memory>
#include <vector>

namespace {

using newset::focusIn;
using newset::raised;

class FirstQualityBooksWalkTest : public newset::WalkTest {
protected:
    void prepare() override
    {
        WalkTest::prepare();
        RegisterPickerWindows();
    }
    // Text as a user types it (the input method sends Chinese as key events carrying it).
    static void typeText(QWidget* into, const QString& text)
    {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(into, &press);
        }
    }
    struct Entry {
        const char* column;
        QString text;
        bool enter = false;  // Enter after it (a medicine code is looked up)
    };
    struct Book {
        const char* menu;
        const char* caption;
        QList<Entry> entries;
        const char* listed;  // the column that shows the first entry in the list
    };
    // Tabs on from where the window opens until the column's control has the focus.
    static bool tabTo(gsp::TRegisterEditForm* w, const char* column)
    {
        QWidget* target = w->control(column);
        for (int i = 0; i < 200; ++i) {
            QWidget* at = focusIn(w);
            if (at == target || target->isAncestorOf(at))
                return true;
            QTest::keyClick(at, Qt::Key_Tab);
        }
        return false;
    }
    void walkBook(TFormMain& main, const Book& b)
    {
        SCOPED_TRACE(b.menu);
        ASSERT_TRUE(main.Item(b.menu)->isEnabled());
        prompter.clear();
        auto* list = newset::OpenFromMenu<gsp::TRegisterListForm>(*dm, main, b.menu);
        ASSERT_NE(list, nullptr) << prompter.texts().join("|").toStdString();
        EXPECT_EQ(list->windowTitle(), QString::fromUtf8(b.caption));
        QStringList said;
        bool closed = false;
        testkit::onNextModal([&](QWidget* m) {
            newset::LeaveModal leave{m, prompter};
            ASSERT_TRUE(raised(m));
            auto* w = qobject_cast<gsp::TRegisterEditForm*>(m);
            ASSERT_NE(w, nullptr);
            for (const Entry& e : b.entries) {
                ASSERT_TRUE(tabTo(w, e.column)) << e.column;
                typeText(focusIn(w), e.text);
                if (e.enter)
                    QTest::keyClick(focusIn(w), Qt::Key_Return);
            }
            prompter.clear();
            QTest::keyClick(focusIn(w), Qt::Key_S, Qt::AltModifier);
            said = prompter.texts();
            QTest::keyClick(focusIn(w), Qt::Key_Escape);
            closed = !w->isVisible();
        });
        ASSERT_TRUE(raised(list->window()));
        list->DBGridEh1->view()->setFocus();
        QTest::keyClick(focusIn(list->window()), Qt::Key_A, Qt::AltModifier);
        EXPECT_EQ(said, QStringList{QStringLiteral("保存成功！")}) << prompter.texts().join("|").toStdString();
        EXPECT_TRUE(closed);

        ASSERT_TRUE(raised(list->window()));
        list->DBGridEh1->view()->setFocus();
        QTest::keyClick(focusIn(list->window()), Qt::Key_H, Qt::AltModifier);
        ASSERT_EQ(list->rows().count(), 1);
        EXPECT_EQ(list->rows().value(0, b.listed).toString(), b.entries.first().text);
        EXPECT_EQ(list->rows().value(0, "CZY").toString(), QStringLiteral("管理员"));
        list->close();
    }
};

}  // namespace

TEST_P(FirstQualityBooksWalkTest, ANewSetKeepsEachBookFromItsMenuItemByKeys)
{
    newset::LogInAdministrator(*dm);
    // The session's day is the server's, as a login sets it: an arrival is stamped with the server's moment.
    dm->SessionDate = dm->GetServerNow().date();
    std::vector<std::unique_ptr<QWidget>> open;
    const QString medicine = newset::EnterFirstMedicine(*dm, prompter, open);
    ASSERT_FALSE(medicine.isEmpty());

    RegisterGspRegisterWindows();
    testkit::ChildTabs tabs(*dm);
    TFormMain main;
    dm->MainForm = &main;
    const Book books[] = {
        {"GSP_KJYWJCJL", "可见异物检查记录", {{"YPBM", medicine, true}}, "YPBM"},
        {"GSP_GQYPHSDJB", "过期药品回收登记表", {{"YPBM", medicine, true}}, "YPBM"},
        {"GSP_ZDJCKHJL", "制度检查考核记录", {{"ZDMC", QStringLiteral("进货验收制度")}}, "ZDMC"},
        {"GSP_YPBLFYBG", "药品不良反应/事件报告", {{"BM_BM", QStringLiteral("R-1")}}, "BM_BM"},
        {"GSP_YGJKJCHZB", "企业员工健康检查汇总表", {{"XM", QStringLiteral("张三")}}, "XM"},
        {"GSP_YGPXJHYLB", "员工培训计划一览表", {{"PXNR", QStringLiteral("GSP培训")}}, "PXNR"},
        {"GSP_YGPXJL", "员工培训记录", {{"XM", QStringLiteral("李四")}}, "XM"},
        {"GSP_YSXX",
         "药师信息表",
         {{"XM", QStringLiteral("王药师")}, {"SFZH", QStringLiteral("110101199001011234")},
          {"ZYZG", QStringLiteral("执业药师")}},
         "XM"},
        {"GSP_YSZGFWJL", "药师在岗服务记录", {{"XM", QStringLiteral("王药师")}}, "XM"},
    };
    for (const Book& b : books)
        walkBook(main, b);
    // The on-duty row took the pharmacist's ID card from the register.
    EXPECT_EQ(db::scalar(conn(), "select SFZH from GSP_YSZGFWJL").toString(), QStringLiteral("110101199001011234"));
    EXPECT_EQ(db::scalar(conn(), "select YPMC from GSP_KJYWJCJL").toString(), QStringLiteral("阿莫西林胶囊"));

    // The personal file: 汇总 asks for the name, then finds the check saved in the summary.
    auto* file = newset::OpenFromMenu<gsp::TRegisterListForm>(*dm, main, "GSP_YGJKDA");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->windowTitle(), QStringLiteral("企业员工个人健康档案"));
    QLineEdit* name = gsp::NameBox(*file);
    ASSERT_NE(name, nullptr);
    prompter.clear();
    file->DBGridEh1->view()->setFocus();
    QTest::keyClick(focusIn(file->window()), Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("请先填写[姓名]！")});
    ASSERT_EQ(focusIn(file->window()), name);
    typeText(name, QStringLiteral("张三"));
    QTest::keyClick(focusIn(file->window()), Qt::Key_H, Qt::AltModifier);
    ASSERT_EQ(file->rows().count(), 1);
    EXPECT_EQ(file->rows().value(0, "XM").toString(), QStringLiteral("张三"));
    file->close();
}

INSTANTIATE_BOTH_KINDS(FirstQualityBooksWalkTest);
