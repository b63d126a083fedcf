// The member register at the till (TFormHY_POS, key 5 of the launcher) on both kinds: its own
// layout key and page size, the list's rules, the rights of its buttons and the member windows
// it opens, and a cashier's walk from the launcher.
#include "FrontDeskSet.h"
#include "PosMainForm.h"
#include "members/HYForm.h"

#include "KeysIntoFocus.h"
#include "Modal.h"
#include "TreeNodes.h"
#include "base/IniFile.h"
#include "print/CurrentPrinter.h"
#include "print/PreviewForm.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using frontdesk_test::FrontDeskSet;

namespace {

const QStringList kMemberWindows = {"TFormHY_Card_Sale", "TFormJS_CZD", "TFormHY_DFD", "TFormCX_XFJL", "TFormHY_POS"};

class TillMembersWindow : public FrontDeskSet {
protected:
    void prepare() override
    {
        FrontDeskSet::prepare();
        dm->SessionDate = QDate(2026, 6, 1);
        db::exec(conn(), "delete from BM_WLDW where DWLX=3");
        db::exec(conn(), "delete from BM_DWLB where LX=3");
        for (const auto& [bm, mc, fl] : {std::tuple{"01", "会员", "*"}, {"0103", "社区", "01"}, {"02", "散客", "*"}})
            db::exec(conn(), "insert into BM_DWLB (BM, MC, FL, CC, LX, QY_FLAG) values (:bm, :mc, :fl, :cc, 3, 'T')",
                     {{"bm", bm}, {"mc", QString::fromUtf8(mc)}, {"fl", fl}, {"cc", QString(bm).size() / 2}});
        RegisterMembersWindow();
    }
    void TearDown() override
    {
        for (const QString& c : kMemberWindows)
            WindowRegistry::Unregister(c);
        WindowRegistry::Unregister("TFormHY");
        FrontDeskSet::TearDown();
    }
    void member(const QString& bm, const QString& lb, const QVariantMap& more = {})
    {
        QVariantMap values{{"BM", bm}, {"MC", QStringLiteral("会员") + bm}, {"LB", lb}, {"DWLX", 3}, {"QY_FLAG", "T"}};
        values.insert(more);
        QStringList cols, marks;
        QList<QPair<QString, QVariant>> bound;
        for (auto it = values.begin(); it != values.end(); ++it) {
            cols << it.key();
            marks << ":" + it.key();
            bound.append({it.key(), it.value()});
        }
        db::exec(conn(), "insert into BM_WLDW (" + cols.join(",") + ") values (" + marks.join(",") + ")", bound);
    }
    static QStringList codes(TFormHY& w)
    {
        QStringList r;
        for (int i = 0; i < w.Rows().count(); ++i)
            r << w.Rows().value(i, "BM").toString();
        return r;
    }
    static void type(TFormHY& w, int row, const char* column, const QVariant& value)
    {
        RowSetModel* m = w.DBGridEh1->model();
        m->setData(m->index(row, w.Rows().columnIndex(column)), value, Qt::EditRole);
    }
    void clerk(const QString& rights)
    {
        dm->LoginName = "clerk";
        dm->OtherRights = rights;
    }
};

// The till's register keeps its own page size and layout key, caps by ForcePage, pages as asked,
// shows the Part's extra columns and offers no category commands (no main window to open them in).
TEST_P(TillMembersWindow, ItsOwnPageSizeLayoutAndColumns)
{
    for (int i = 1; i <= 45; ++i)
        member(QString("0103%1").arg(i, 4, 10, QChar('0')), "0103");
    dm->Settings.PageSize5 = 100;
    const struct {
        int stored;
        bool force;
        int expected;
    } cases[] = {{0, true, 100}, {500, true, 100}, {20, true, 20}, {0, false, 0}, {500, false, 500}};
    for (const auto& c : cases) {
        dm->IniDefault->WriteInteger("FormHY_POS", "PageSize", c.stored);
        dm->Settings.ForcePage = c.force;
        TFormHY_POS d(nullptr, *dm);
        EXPECT_EQ(d.form().PageSize(), c.expected) << c.stored << " " << c.force;
        d.reject();
    }
    dm->Settings.ForcePage = false;
    dm->IniDefault->WriteInteger("FormHY", "PageSize", 7);
    dm->IniDefault->WriteInteger("FormHY_POS", "PageSize", 0);
    TFormHY_POS d(nullptr, *dm);
    TFormHY& w = d.form();
    EXPECT_EQ(d.objectName(), "FormHY_POS");
    EXPECT_EQ(d.windowTitle(), "VIP会员管理");
    EXPECT_EQ(w.PageSize(), 0) << "not the back office's size";
    for (int i = 0; i < w.tv_lb->topLevelItemCount(); ++i)
        EXPECT_EQ(w.tv_lb->topLevelItem(i)->data(0, Qt::UserRole).toString(), "%") << "only the root at the top";
    testnodes::select(w.tv_lb, "0103");
    ASSERT_EQ(codes(w).size(), 45);
    for (QPushButton* b : {w.btFirstPage, w.btPriorPage, w.btNextPage, w.btLastPage})
        EXPECT_FALSE(b->isEnabled());
    w.Edit_PageSize->setText("20");
    Q_EMIT w.Edit_PageSize->editingFinished();
    EXPECT_EQ(w.PageCount(), 3);
    w.btLastPage->click();
    EXPECT_EQ(w.PageNo(), 3);
    EXPECT_EQ(codes(w).size(), 5);
    const struct {
        const char* field;
        const char* title;
        bool visible;
    } columns[] = {{"DWLX", "单位类型", true}, {"XYTS", "信用天数", true}, {"JP", "简拼", false}, {"SJ", "手机", false}, {"YUSYE", "往来余额|预收账款", true}};
    for (const auto& c : columns) {
        const int at = w.DBGridEh1->columnOf(c.field);
        ASSERT_GE(at, 0) << c.field;
        EXPECT_EQ(w.DBGridEh1->columns()[at].title, QString::fromUtf8(c.title)) << c.field;
        EXPECT_EQ(w.DBGridEh1->columns()[at].visible, c.visible) << c.field;
    }
    d.reject();
    EXPECT_EQ(dm->IniDefault->ReadInteger("FormHY_POS", "PageSize", -1), 20);
    EXPECT_EQ(dm->IniDefault->ReadInteger("FormHY", "PageSize", -1), 7) << "the back office's own stays";
}

// The register's rules as the till meets them.
TEST_P(TillMembersWindow, TheListsRulesAtTheTill)
{
    member("02000001", "02", {{"YUSYE", 0}, {"YINSYE", -5}});
    member("02000002", "02", {{"QY_FLAG", "F"}});
    member("02000003", "02", {{"LJJF", 100}, {"DXJF", 30}, {"SYJF", 70}});
    TFormHY_POS d(nullptr, *dm);
    TFormHY& w = d.form();
    prompter.clear();
    w.AddMember();
    EXPECT_EQ(prompter.texts(), QStringList{"请先在左侧窗口中选择具体的[VIP会员类别]！"});
    testnodes::select(w.tv_lb, "01");
    prompter.clear();
    w.AddMember();
    EXPECT_EQ(prompter.texts(), QStringList{"请先在左侧窗口中选择[" + testnodes::node(w.tv_lb, "01")->text(0) + "]的最下一级类别！"});
    testnodes::select(w.tv_lb, "0103");
    w.AddMember();
    ASSERT_EQ(w.Rows().count(), 1);
    EXPECT_EQ(w.Rows().value(0, "BM").toString(), "01030001");
    EXPECT_EQ(w.Rows().value(0, "XYTS").toInt(), 360);
    EXPECT_EQ(w.Rows().value(0, "LLBM").toString(), dm->OperatorDept);
    prompter.clear();
    type(w, 0, "BM", "02000001");
    EXPECT_EQ(prompter.texts(), QStringList{"该编码已存在!"});
    EXPECT_EQ(w.Rows().value(0, "BM").toString(), "01030001");
    type(w, 0, "MC", QStringLiteral("李四"));
    prompter.clear();
    EXPECT_TRUE(w.tbSaveClick());
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});

    testnodes::select(w.tv_lb, "02");
    EXPECT_EQ(codes(w), (QStringList{"02000001", "02000003"})) << "a disabled member is not listed";
    w.setCurrentRow(0);
    prompter.clear();
    w.DeleteMember();
    EXPECT_EQ(prompter.texts(), QStringList{"当前行VIP会员往来金额不为零，不能删除！"}) << "a negative sum too";
    // The admin edits the totals; the remaining points follow.
    type(w, 1, "LJJF", "150");
    EXPECT_EQ(w.Rows().value(1, "SYJF").toDouble(), 120);
    const int ljjf = w.DBGridEh1->columnOf("LJJF");
    EXPECT_FALSE(w.DBGridEh1->columns()[ljjf].readOnly);
    // Unsaved: the close asks, No keeps the window.
    prompter.answerNo();
    prompter.clear();
    d.reject();
    EXPECT_EQ(prompter.texts(), QStringList{"数据还没有保存，您确信要退出吗？"});
    EXPECT_EQ(d.result(), 0);
    EXPECT_TRUE(w.Rows().HasPendingUpdates());
    clerk("'HY_SEE','HY_BJ'");
    prompter.answerYes();
    d.reject();
    TFormHY_POS other(nullptr, *dm);
    testnodes::select(other.form().tv_lb, "02");
    EXPECT_TRUE(other.form().DBGridEh1->columns()[other.form().DBGridEh1->columnOf("LJJF")].readOnly) << "not for a clerk";
    other.reject();
}

// Each button with its right: without it the right check names it and nothing opens; with it the
// member's window opens with the member's code; a window the build lacks is named.
TEST_P(TillMembersWindow, EachButtonItsRightAndItsWindow)
{
    member("02000001", "02");
    QStringList opened;
    for (const QString& c : kMemberWindows.mid(0, 4))
        WindowRegistry::Register(c, [&opened, c](QWidget*, const QStringList& a) -> QWidget* {
            opened << c + ":" + a.join(",");
            auto* d = new QDialog;
            QTimer::singleShot(0, d, &QDialog::accept);
            return d;
        });
    const struct {
        const char* button;
        const char* right;
        const char* opens;  // empty: no window of the registry; null: not pressed with the right
    } cases[] = {
        {"tbCard_Sale", "HY_FK", "TFormHY_Card_Sale:,02000001"},
        {"tbCZ", "HY_CZ", "TFormJS_CZD:,02000001"},
        {"tbDF", "HY_DXJF", "TFormHY_DFD:,02000001"},
        {"tbSave", "HY_BJ", ""},
        {"tbHZ", "HY_SEE", ""},
        // These open a file, print or card-list dialog of their own with the right: refusal only.
        {"tbExcel", "HY_DY_DC", nullptr},
        {"tbPrint", "HY_DY_DC", nullptr},
        {"tbCard_List", "HY_FK", nullptr},
    };
    const QString all = "'HY_SEE','HY_BJ','HY_FK','HY_CZ','HY_DXJF','HY_DY_DC','HY_Delete'";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        clerk(all);
        TFormHY_POS d(nullptr, *dm);
        TFormHY& w = d.form();
        testnodes::select(w.tv_lb, "02");
        w.setCurrentRow(0);
        clerk(QString(all).remove("'" + QString(c.right) + "',").remove(",'" + QString(c.right) + "'"));
        opened.clear();
        prompter.clear();
        w.findChild<QPushButton*>(c.button)->click();
        ASSERT_EQ(prompter.count(), 1);
        EXPECT_TRUE(prompter.last().text.startsWith("对不起，您没有[")) << prompter.last().text.toStdString();
        EXPECT_TRUE(opened.isEmpty());
        clerk(all);
        prompter.clear();
        if (c.opens)
            w.findChild<QPushButton*>(c.button)->click();
        if (c.opens && *c.opens) {
            EXPECT_EQ(opened, QStringList{c.opens});
        }
        prompter.answerYes();
        d.reject();
    }
    // Deleting without HY_Delete is refused the same way.
    {
        clerk("'HY_SEE','HY_BJ'");
        TFormHY_POS d(nullptr, *dm);
        testnodes::select(d.form().tv_lb, "02");
        prompter.clear();
        d.form().DeleteMember();
        EXPECT_EQ(prompter.count(), 1);
        EXPECT_EQ(codes(d.form()), QStringList{"02000001"});
        d.reject();
    }
    // A double click opens the consumption history; a missing window is named.
    dm->LoginName = "admin";
    TFormHY_POS d(nullptr, *dm);
    TFormHY& w = d.form();
    testnodes::select(w.tv_lb, "02");
    // 打印: the list's preview, printed to a PDF.
    QTemporaryDir dir;
    const report::PrinterChoice before = report::CurrentPrinter();
    report::CurrentPrinter().outputFile = dir.filePath("members.pdf");
    int pages = -1;
    bool printed = false;
    testkit::onNextModal([&](QWidget* m) {
        auto* preview = qobject_cast<report::TFormReportPreview*>(m);
        pages = preview ? preview->model().pageCount() : -1;
        printed = preview && preview->Print(false);
        static_cast<QDialog*>(m)->reject();
    });
    w.tbPrint->click();
    report::CurrentPrinter() = before;
    EXPECT_EQ(pages, 1);
    EXPECT_TRUE(printed);
    EXPECT_GT(QFileInfo(dir.filePath("members.pdf")).size(), 0);
    opened.clear();
    Q_EMIT w.DBGridEh1->view()->doubleClicked(w.DBGridEh1->model()->index(0, 0));
    EXPECT_EQ(opened, QStringList{"TFormCX_XFJL:02000001"});
    WindowRegistry::Unregister("TFormJS_CZD");
    prompter.clear();
    w.tbCZ->click();
    EXPECT_EQ(prompter.texts(), QStringList{"[会员充值单]窗口尚未提供！"});
    // A factory that makes nothing is named as well.
    WindowRegistry::Register("TFormHY_DFD", [](QWidget*, const QStringList&) -> QWidget* { return nullptr; });
    prompter.clear();
    w.tbDF->click();
    EXPECT_EQ(prompter.texts(), QStringList{"[兑现积分单]窗口尚未提供！"});
    d.reject();
}

// A cashier on a new set: 5 on the launcher, the category chosen with the arrow keys, a member
// added by Insert in the list, its name typed, saved by Alt+S, the window left by Esc.
TEST_P(TillMembersWindow, ACashierAddsAMemberFromTheLauncher)
{
    TFormPosMain m(nullptr, *dm);
    ASSERT_TRUE(testkit::ShowActive(m));
    ASSERT_TRUE(m.BitBtn5->isEnabled());
    bool ran = false;
    testkit::onNextModal([&](QWidget* modal) {
        auto* d = qobject_cast<TFormHY_POS*>(modal);
        ASSERT_NE(d, nullptr);
        if (!testkit::ActivateModal(d))
            return;
        TFormHY& w = d->form();
        w.tv_lb->setFocus();
        w.tv_lb->setCurrentItem(w.tv_lb->topLevelItem(0));
        // Down to 散客 (02), a leaf, as far as the arrow takes it.
        QTest::keyClick(w.tv_lb, Qt::Key_Right);
        for (int i = 0; i < 6 && w.Category() != "02"; ++i)
            QTest::keyClick(w.tv_lb, Qt::Key_Down);
        ASSERT_EQ(w.Category(), "02");
        w.DBGridEh1->view()->setFocus();
        QTest::keyClick(w.DBGridEh1->view(), Qt::Key_Insert);
        ASSERT_EQ(w.Rows().count(), 1);
        EXPECT_EQ(w.Rows().value(0, "BM").toString(), "020001");
        // The cursor is on the name: F2 opens its editor.
        QTest::keyClick(w.DBGridEh1->view(), Qt::Key_F2);
        QTest::keyClicks(QApplication::focusWidget(), "Wang");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClick(d, Qt::Key_S, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return prompter.count() == 1; }, 10000));
        ran = true;
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(d), Qt::Key_Escape);
    });
    QTest::keyClick(&m, Qt::Key_5);
    EXPECT_TRUE(ran);
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(db::scalar(conn(), "select MC from BM_WLDW where BM='020001'").toString(), "Wang");
    EXPECT_TRUE(m.isVisible());
}

INSTANTIATE_BOTH_KINDS(TillMembersWindow);

}  // namespace
