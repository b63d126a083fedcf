// The insurance code tables' windows on both kinds: the division tree and its save rules, the
// medical types' code check and the clearing institutions' save, offscreen with scripted boxes.
#include "NationDivisions.h"
#include "YB_CodeTableForms.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "TreeNodes.h"
#include "db/Db.h"
#include "docs/DataUtils.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTreeWidget>

namespace {

TEST(NationDivisionCodes, TheLastRuleThatAppliesNamesTheRow)
{
    // parent id, parent code, code, message
    struct Case {
        const char* parentId;
        const char* parentCode;
        const char* code;
        const char* message;
    } cases[] = {
        {"0", "", "0", "当前行[编码]不能为[0]！"},
        {"0", "", "", "当前行[编码]还没有填呢！"},
        {"0", "", "99", ""},
        // Blanks are no code, and " 0" is still "0".
        {"0", "", "  ", "当前行[编码]还没有填呢！"},
        {"0", "", " 0 ", "当前行[编码]不能为[0]！"},
        {"42", "42", "4201", ""},
        {"42", "42", "4301", "当前行[编码]的前2位必须是[42]！"},
        {"42", "42", "", "当前行[编码]还没有填呢！"},
        {"42", "42", "0", "当前行[编码]不能为[0]！"},
        {"420000", "420000", "420000", ""},
        {"420000", "420000", "420100", "当前行[编码]的前6位必须是[420000]！"},
        // A division added here has a time key as id: its children follow its code.
        {"20261230101010001", "4203", "420301", ""},
        {"20261230101010001", "4203", "2026123010", "当前行[编码]的前4位必须是[4203]！"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(nation::DivisionCodeMessage(QString::fromUtf8(c.parentId), QString::fromUtf8(c.parentCode),
                                              QString::fromUtf8(c.code)),
                  QString::fromUtf8(c.message))
            << c.parentId << " " << c.code;
}

class NationCodeTablesTest : public testkit::DataModuleTest {
protected:
    void division(const QString& id, const QString& code, const QString& pid, int layer, int inUse, int sn = 0)
    {
        db::exec(conn(),
                 "INSERT INTO BM_XZQH (id, sn, code, name, pid, layer, is_local, is_use) "
                 "VALUES (:id, :sn, :code, :name, :pid, :layer, 1, :use)",
                 {{"id", id},
                  {"sn", sn},
                  {"code", code},
                  {"name", QStringLiteral("区划") + code},
                  {"pid", pid},
                  {"layer", layer},
                  {"use", inUse}});
    }
    // 42 with a city in use (4201) and one not (4202); 43 not in use, with a child not in use.
    void divisions()
    {
        division("42", "42", "0", 0, 1, 1);
        division("43", "43", "0", 0, 0, 2);
        division("4201", "4201", "42", 1, 1);
        division("4202", "4202", "42", 1, 0);
        division("4301", "4301", "43", 1, 0);
    }
    TFormYB_XZQH* openDivisions()
    {
        tabs = std::make_unique<testkit::ChildTabs>(*dm);
        window = new TFormYB_XZQH(nullptr, *dm);
        return window.data();
    }
    void TearDown() override
    {
        if (window) {
            window->table().rows().CancelUpdates();
            delete window.data();
        }
        tabs.reset();
        DataModuleTest::TearDown();
    }
    static QStringList listed(TFormYB_XZQH& w, const char* column = "code")
    {
        QStringList out;
        for (int r = 0; r < w.table().rows().count(); ++r)
            out << w.table().rows().value(r, column).toString();
        return out;
    }
    static QStringList childIds(QTreeWidgetItem* node)
    {
        QStringList out;
        for (int i = 0; node && i < node->childCount(); ++i)
            out << node->child(i)->data(0, IdTreeIdRole).toString();
        return out;
    }
    static void choose(TFormYB_XZQH& w, const QString& id)
    {
        QTreeWidgetItem* item = testnodes::node(w.tv_lb, id);
        ASSERT_NE(item, nullptr) << id.toStdString();
        w.tv_lb->setCurrentItem(item);
        Q_EMIT w.tv_lb->itemClicked(item, 0);
    }
    static void select(TFormYB_XZQH& w, int row)
    {
        w.DBGridEh1->view()->setCurrentIndex(w.DBGridEh1->model()->index(row, 0));
    }
    // A new row by the navigator's "+", its code and name typed.
    static int addDivision(TFormYB_XZQH& w, const QString& code, const QString& name)
    {
        w.nvInsert->click();
        const int row = w.table().rows().count() - 1;
        RowSetModel* m = w.DBGridEh1->model();
        m->setData(m->index(row, w.table().rows().columnIndex("code")), code, Qt::EditRole);
        m->setData(m->index(row, w.table().rows().columnIndex("name")), name, Qt::EditRole);
        return row;
    }

    std::unique_ptr<testkit::ChildTabs> tabs;
    QPointer<TFormYB_XZQH> window;
};

}  // namespace

// The tree holds every top-level division and, below, those in use; the grid the chosen node's
// children, in use or not. A division with children is not deleted, even when none is in use.
TEST_P(NationCodeTablesTest, TheTreeListsDivisionsAndRefusesDeletingAParent)
{
    divisions();
    TFormYB_XZQH& w = *openDivisions();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("医保行政区划"));
    EXPECT_EQ(tabs->tabs.count(), 2) << "a tab of the main window";
    QTreeWidgetItem* root = w.tv_lb->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), QStringLiteral("行政区划"));
    EXPECT_EQ(root->data(0, IdTreeIdRole).toString(), "0");
    EXPECT_EQ(w.tv_lb->currentItem(), root);
    EXPECT_EQ(childIds(root), (QStringList{"42", "43"})) << "43 is shown though not in use";
    EXPECT_EQ(root->child(0)->text(0), QStringLiteral("42.区划42"));
    EXPECT_EQ(listed(w), (QStringList{"42", "43"}));

    choose(w, "42");
    EXPECT_EQ(childIds(testnodes::node(w.tv_lb, "42")), QStringList{"4201"}) << "4202 is not in use";
    EXPECT_EQ(listed(w), (QStringList{"4201", "4202"}));
    select(w, 1);
    prompter.clear();
    w.nvDelete->click();
    EXPECT_EQ(prompter.count(), 0) << "no question before a deletion";
    EXPECT_EQ(listed(w), QStringList{"4201"});

    // Back at the root the deletion pending under 42 is offered for saving: saved.
    prompter.answerYes();
    choose(w, "0");
    ASSERT_GE(prompter.count(), 2);
    EXPECT_EQ(prompter.prompts()[0].text, QStringLiteral("数据没有保存，现在保存吗？"));
    EXPECT_EQ(prompter.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_XZQH WHERE id='4202'").toInt(), 0);
    EXPECT_EQ(listed(w), (QStringList{"42", "43"}));

    for (int row : {1, 0}) {
        select(w, row);
        prompter.clear();
        w.nvDelete->click();
        ASSERT_EQ(prompter.count(), 1) << row;
        EXPECT_EQ(prompter.last().text, QStringLiteral("请先删除该类别的下级类别！"));
        EXPECT_EQ(prompter.last().caption, QStringLiteral("警告信息"));
    }
    EXPECT_EQ(listed(w), (QStringList{"42", "43"}));
    EXPECT_FALSE(w.table().hasPendingUpdates());
}

// New cities under a province get its level as layer and appear under it; a city added here
// (its id a time key) takes children coded after its own code. A refused save writes nothing and
// stays on the failing row; a database error keeps the edits.
TEST_P(NationCodeTablesTest, SavedDivisionsTakeTheirLevelAndTheirParentsCode)
{
    divisions();
    TFormYB_XZQH& w = *openDivisions();
    choose(w, "42");
    const int city = addDivision(w, "4203", QStringLiteral("十堰"));
    RowSet& rows = w.table().rows();
    EXPECT_EQ(rows.value(city, "pid").toString(), "42");
    EXPECT_EQ(rows.value(city, "is_local").toInt(), 1);
    EXPECT_EQ(rows.value(city, "is_use").toInt(), 1);
    const QString cityId = rows.value(city, "id").toString();
    EXPECT_GE(cityId.size(), 14) << "a time key";
    const int wrong = addDivision(w, "4301", QStringLiteral("长沙"));
    prompter.clear();
    EXPECT_FALSE(w.tbSaveClick());
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行[编码]的前2位必须是[42]！"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示信息"));
    EXPECT_EQ(w.DBGridEh1->view()->currentIndex().row(), wrong);
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_XZQH WHERE pid='42'").toInt(), 2);

    rows.setValue(wrong, "code", "4204");
    prompter.clear();
    ASSERT_TRUE(w.tbSaveClick()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(db::scalar(conn(), "SELECT layer FROM BM_XZQH WHERE id=:id", {{"id", cityId}}).toInt(), 1);
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_XZQH WHERE pid='42' AND layer=1").toInt(), 4);
    QStringList under42 = childIds(testnodes::node(w.tv_lb, "42"));
    EXPECT_EQ(under42.size(), 3) << "4201 and the two new ones, read again";
    EXPECT_TRUE(under42.contains(cityId));

    choose(w, cityId);
    EXPECT_TRUE(listed(w).isEmpty());
    addDivision(w, "420301", QStringLiteral("茅箭区"));
    prompter.clear();
    ASSERT_TRUE(w.tbSaveClick()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(db::scalar(conn(), "SELECT layer FROM BM_XZQH WHERE code='420301'").toInt(), 2);
    EXPECT_EQ(db::scalar(conn(), "SELECT pid FROM BM_XZQH WHERE code='420301'").toString(), cityId);

    // An id already stored: the key refuses the write, which is rolled back whole.
    const int second = addDivision(w, "420302", QStringLiteral("张湾区"));
    const int clash = addDivision(w, "420303", QStringLiteral("郧阳区"));
    rows.setValue(clash, "id", "4201");
    prompter.clear();
    EXPECT_FALSE(w.tbSaveClick());
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().caption, QStringLiteral("出错信息"));
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("保存失败！，"))) << prompter.last().text.toStdString();
    EXPECT_GT(prompter.last().text.size(), QStringLiteral("保存失败！，").size()) << "with the database's text";
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_XZQH WHERE code='420302'").toInt(), 0);
    EXPECT_TRUE(w.table().hasPendingUpdates());
    EXPECT_EQ(rows.value(second, "code").toString(), "420302");
}

// Leaving a node with unsaved edits asks: No drops them, a Yes whose save fails keeps the node and
// the edits. Closing asks too, and No keeps the window.
TEST_P(NationCodeTablesTest, UnsavedDivisionsAreOfferedOnLeavingAndClosing)
{
    divisions();
    TFormYB_XZQH& w = *openDivisions();
    choose(w, "42");
    addDivision(w, "4205", QStringLiteral("宜昌"));
    prompter.answerNo();
    choose(w, "0");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("数据没有保存，现在保存吗？")});
    EXPECT_EQ(listed(w), (QStringList{"42", "43"}));
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_XZQH WHERE code='4205'").toInt(), 0);

    choose(w, "42");
    addDivision(w, "5205", QStringLiteral("遵义"));
    prompter.clear();
    prompter.answerYes();
    choose(w, "0");
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("数据没有保存，现在保存吗？"),
                                             QStringLiteral("当前行[编码]的前2位必须是[42]！")}));
    EXPECT_EQ(w.tv_lb->currentItem(), testnodes::node(w.tv_lb, "42")) << "the node stays";
    EXPECT_EQ(listed(w), (QStringList{"4201", "4202", "5205"}));

    // Mended and saved on the way to a city of the saved node, whose children are read again.
    RowSet& rows = w.table().rows();
    rows.setValue(rows.count() - 1, "code", "4206");
    const QString newId = rows.value(rows.count() - 1, "id").toString();
    prompter.clear();
    prompter.answerYes();
    choose(w, "4201");
    EXPECT_EQ(prompter.texts(), (QStringList{QStringLiteral("数据没有保存，现在保存吗？"), QStringLiteral("保存成功！")}));
    ASSERT_NE(w.tv_lb->currentItem(), nullptr);
    EXPECT_EQ(w.tv_lb->currentItem()->data(0, IdTreeIdRole).toString(), "4201");
    // A row without sn sorts first on one kind and last on the other.
    QStringList under42 = childIds(testnodes::node(w.tv_lb, "42"));
    QStringList expected{"4201", newId};
    under42.sort();
    expected.sort();
    EXPECT_EQ(under42, expected);
    EXPECT_EQ(w.table().parentId(), "4201");
    EXPECT_TRUE(listed(w).isEmpty());

    addDivision(w, "420101", QStringLiteral("江岸区"));
    prompter.clear();
    prompter.answerNo();
    EXPECT_FALSE(w.close());
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("数据还没有保存，您确信要退出吗？")});
    EXPECT_TRUE(window);
    prompter.answerYes();
    EXPECT_TRUE(w.close());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(window) << "freed on closing";
    EXPECT_EQ(tabs->tabs.count(), 1) << "its tab removed";
}

// The menu's window is one: a second request brings the open one forward.
TEST_P(NationCodeTablesTest, TheDivisionWindowExistsOnce)
{
    tabs = std::make_unique<testkit::ChildTabs>(*dm);
    QWidget* first = nation::ShowXZQH(nullptr);
    window = qobject_cast<TFormYB_XZQH*>(first);
    ASSERT_TRUE(window);
    EXPECT_EQ(nation::ShowXZQH(nullptr), first);
    EXPECT_EQ(tabs->tabs.count(), 2);
    EXPECT_EQ(tabs->area.currentWidget(), first);
}

// Medical types: a new row is enabled with no code; an existing code typed is refused at once and
// the cell keeps its value; a row without a code stops the save.
TEST_P(NationCodeTablesTest, MedicalTypesRefuseAStoredCodeAndAnEmptyOne)
{
    db::exec(conn(), "INSERT INTO BM_YLLB (BM, MC, QY_FLAG) VALUES ('11', :m, 'T')", {{"m", QStringLiteral("普通门诊")}});
    TFormYB_YLLB w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("医保医疗类别"));
    RowSet& rows = w.form->table().rows();
    ASSERT_EQ(rows.count(), 1);
    w.form->nvInsert->click();
    ASSERT_EQ(rows.count(), 2);
    EXPECT_TRUE(rows.value(1, "BM").toString().isEmpty());
    EXPECT_EQ(rows.value(1, "QY_FLAG").toString(), "T");
    RowSetModel* m = w.form->DBGridEh1->model();
    const int bm = rows.columnIndex("BM");
    prompter.clear();
    m->setData(m->index(1, bm), "11", Qt::EditRole);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("该编码已存在!"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示："));
    EXPECT_TRUE(rows.value(1, "BM").toString().isEmpty());

    prompter.clear();
    EXPECT_FALSE(w.form->Save());
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().text, QStringLiteral("请先选择[编码]"));
    EXPECT_EQ(prompter.last().caption, QStringLiteral("提示信息"));
    EXPECT_EQ(w.form->currentRow(), 1);

    m->setData(m->index(1, bm), "14", Qt::EditRole);
    m->setData(m->index(1, rows.columnIndex("MC")), QStringLiteral("门诊慢特病"), Qt::EditRole);
    prompter.clear();
    ASSERT_TRUE(w.form->Save()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    EXPECT_EQ(db::scalar(conn(), "SELECT MC || QY_FLAG FROM BM_YLLB WHERE BM='14'").toString(), QStringLiteral("门诊慢特病T"));
}

// Clearing institutions: a new row is local and enabled; a duplicate code is taken as typed and
// fails at the save on the table's key, with the database's text, the edits kept.
TEST_P(NationCodeTablesTest, ADuplicateClearingInstitutionFailsAtTheSave)
{
    db::exec(conn(), "INSERT INTO BM_QSJG (BM, MC, QY_FLAG, BD) VALUES ('A1', :m, 'T', 1)", {{"m", QStringLiteral("市医保")}});
    TFormYB_QSJG w(nullptr, *dm);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("医保清算机构"));
    RowSet& rows = w.form->table().rows();
    w.form->nvInsert->click();
    ASSERT_EQ(rows.count(), 2);
    EXPECT_EQ(rows.value(1, "BD").toInt(), 1);
    EXPECT_EQ(rows.value(1, "QY_FLAG").toString(), "T");
    RowSetModel* m = w.form->DBGridEh1->model();
    prompter.clear();
    m->setData(m->index(1, rows.columnIndex("BM")), "A1", Qt::EditRole);
    EXPECT_EQ(prompter.count(), 0) << "no check while typing";
    EXPECT_EQ(rows.value(1, "BM").toString(), "A1");
    m->setData(m->index(1, rows.columnIndex("MC")), QStringLiteral("省医保"), Qt::EditRole);
    EXPECT_FALSE(w.form->Save());
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_EQ(prompter.last().caption, QStringLiteral("出错信息"));
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("保存失败！，"))) << prompter.last().text.toStdString();
    EXPECT_GT(prompter.last().text.size(), QStringLiteral("保存失败！，").size()) << "with the database's text";
    EXPECT_TRUE(w.form->table().hasPendingUpdates());
    EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM BM_QSJG").toInt(), 1);

    m->setData(m->index(1, rows.columnIndex("BM")), "A2", Qt::EditRole);
    prompter.clear();
    ASSERT_TRUE(w.form->Save()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(db::scalar(conn(), "SELECT MC || QY_FLAG || BD FROM BM_QSJG WHERE BM='A2'").toString(), QStringLiteral("省医保T1"));
}

INSTANTIATE_BOTH_KINDS(NationCodeTablesTest);
