/*
 * Drives the exchange window through its buttons, grids and boxes and reads the outcome where a
 * user or the next run would find it: the last message box, the log of the current tab, the ini
 * settings and the database. AccountSetKind, the stored tab and the table ticks are set before a
 * window is built, because its opening picks the tabs and lists from them. Kind 0 shows tabs 0 and
 * 1, the head office's side; kind 1 shows tabs 2 and 3, the store's. Several tests prepare a file
 * with the exchange functions directly and then receive it through the window.
 */
#include "exchange/ZT_JKForm.h"
#include "exchange/ExchangeFile.h"
#include "exchange/BaseDataTransfer.h"
#include "base/IniFile.h"
#include "session/DMForm.h"
#include "session/SystemSettings.h"
#include "ui/DataGrid.h"

#include "ChildTabs.h"
#include "DataModuleTest.h"
#include "Modal.h"
#include "TestDatabase.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QHeaderView>

#include <gtest/gtest.h>

namespace {

// Gives each test a data module with a department, a session day, an exchange key and three
// stores, plus helpers that look up settings and rows by name.
class ExchangeWindow : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        // The base class goes first: dm and the connection used below must exist.
        DataModuleTest::prepare();
        // This department ends up in the default name of the store's file, BusinessData0002.db,
        // and the session day is the date the test documents carry.
        dm->OperatorDept = "0002";
        dm->SessionDate = QDate(2026, 6, 15);
        // Written through the secret-key function, the counterpart of the one that reads such
        // settings back. Without this key neither export nor receive runs.
        WriteSecretKey(*dm->IniDefault, "Install", "ExchangeKey", "chain key");
        tabs = std::make_unique<testkit::ChildTabs>(*dm);
        db::exec(conn(), "delete from BM_BM");
        // Ordered by code these are rows 0, 1 and 2 of the store list, which is how later tests
        // address them. CC gives the indent level, and only 0102 starts with a file.
        for (const auto& [bm, mc, cc] : {std::tuple{"01", "总店", 0}, {"0101", "一店", 1}, {"0102", "二店", 1}})
            db::exec(conn(), "insert into BM_BM (BM, MC, CC, DataFile) values (:b, :m, :c, :f)",
                     {{"b", bm}, {"m", mc}, {"c", cc}, {"f", QString(bm) == "0102" ? QVariant("old.db") : QVariant()}});
    }
    void TearDown() override
    {
        // The tabs were built on dm, so they go before the base class takes dm down.
        tabs.reset();
        DataModuleTest::TearDown();
    }
    QString ini(const char* key) { return dm->IniDefault->ReadString("JK", key, "<none>"); }
    // Gives "tick|name" straight from the database, so it proves a write and not just a change in
    // the grid. An unknown table gives an empty string.
    QString tableRow(const char* table)
    {
        db::Query q(conn(), "select IsExecute, DisplayName from GG_TB_ZB where TableName=:t");
        q.bind("t", table).exec();
        return q.next() ? q.value(0).toString() + u'|' + q.value(1).toString() : QString();
    }
    // Looks the column up by field, so the tests don't depend on the grid's column order.
    int column(DataGrid* g, const char* field)
    {
        return g->model()->rowSet().columnIndex(field);
    }
    std::unique_ptr<testkit::ChildTabs> tabs;
};

TEST_P(ExchangeWindow, TheSetsSideDecidesTheTabs)
{
    // A stored tab counts only if it belongs to the set's side; otherwise that side's first tab is
    // shown. So kind 0 with 3 or -2 opens on 0, and kind 1 with 0 or 9 opens on 2.
    const struct {
        int kind;
        int stored;
        int shown;
    } cases[] = {{0, 1, 1}, {0, 3, 0}, {0, -2, 0}, {1, 0, 2}, {1, 3, 3}, {1, 9, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " stored " << c.stored);
        dm->AccountSetKind = c.kind;
        dm->IniDefault->WriteInteger("JK", "ActivePageIndex", c.stored);
        TFormZT_JK w(nullptr, *dm);
        EXPECT_EQ(w.PageControl1->currentIndex(), c.shown);
        // Both halves of the comparison must agree: for kind 0, tab 1 gives true == true and is
        // visible, tab 2 gives true == false and is hidden.
        for (int t = 0; t < 4; ++t)
            EXPECT_EQ(w.PageControl1->isTabVisible(t), (c.kind == 0) == (t < 2)) << t;
        EXPECT_EQ(w.PanelCaption->text(), "<<" + w.PageControl1->tabText(c.shown) + ">>功能相关表：");
    }
}

TEST_P(ExchangeWindow, TheTableListAndItsTicksAreTheSets)
{
    dm->AccountSetKind = 1;
    dm->IniDefault->WriteInteger("JK", "ActivePageIndex", 2);
    // Null ticks on one table of each store tab show that a list fills in only its own rows:
    // XSD_ZB when tab 2 opens, BM_JX when tab 3 does.
    db::exec(conn(), "update GG_TB_ZB set IsExecute=NULL where TableName in ('XSD_ZB', 'BM_JX')");
    db::exec(conn(), "update GG_TB_ZB set IsExecute='T' where TableName='RKD_ZB'");
    TFormZT_JK w(nullptr, *dm);
    // A reference to the window's own row set, so it shows the new rows after the tab change below
    // and only the collected names need clearing.
    RowSet& list = w.SQL_TB_ZB;
    QStringList listed;
    for (int r = 0; r < list.count(); ++r)
        listed << list.value(r, "TableName").toString();
    EXPECT_TRUE(listed.contains("XSD_ZB"));
    EXPECT_TRUE(listed.contains("RKD_ZB")) << "the purchase documents are business data";
    EXPECT_FALSE(listed.contains("XSD_MX")) << "lines travel with their header";
    EXPECT_FALSE(listed.contains("BM_JX"));
    EXPECT_EQ(tableRow("XSD_ZB"), "F|销售出库单") << "an empty tick and the document's name are written at once";
    // The box is checked although XSD_ZB was just written as "F". Setting the box while opening
    // must not act like a click, which would tick the whole list.
    EXPECT_TRUE(w.CheckBox1->isChecked());
    EXPECT_EQ(tableRow("RKD_ZB").left(1), "T") << "showing the box touches no row";

    // The base-data tab lists classes 1 and 3.
    w.PageControl1->setCurrentIndex(3);
    listed.clear();
    for (int r = 0; r < list.count(); ++r)
        listed << list.value(r, "TableName").toString();
    EXPECT_TRUE(listed.contains("BM_JX"));
    EXPECT_TRUE(listed.contains("KC_KCDTB"));
    EXPECT_FALSE(listed.contains("XSD_ZB"));
    EXPECT_EQ(tableRow("BM_JX"), "F|剂型");

    // A tick in the grid is written at once; "选中" ticks every listed row.
    const int tick = column(w.DBGridEh1, "IsExecute");
    // The row is searched by name because the order of the list is not part of this test.
    int jx = -1;
    for (int r = 0; r < list.count(); ++r)
        if (list.value(r, "TableName").toString() == "BM_JX")
            jx = r;
    QAbstractItemModel* m = w.DBGridEh1->model();
    // Goes through the model with the check role, the path a click in the grid's cell takes.
    ASSERT_TRUE(m->setData(m->index(jx, tick), Qt::Checked, Qt::CheckStateRole));
    EXPECT_EQ(tableRow("BM_JX").left(1), "T");
    // The box was checked, so the first click clears it and unticks the listed rows; the second
    // ticks them all. The counts use classes 1 and 3, which are exactly what this tab lists.
    w.CheckBox1->click();
    EXPECT_FALSE(w.CheckBox1->isChecked());
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GG_TB_ZB where (IsType='1' or IsType='3') and IsExecute='T'").toInt(), 0);
    w.CheckBox1->click();
    EXPECT_EQ(db::scalar(conn(), "select count(*) from GG_TB_ZB where (IsType='1' or IsType='3') and IsExecute<>'T'").toInt(), 0);
}

TEST_P(ExchangeWindow, ClosingWritesTheFilesBoxesTabAndStoresFiles)
{
    dm->AccountSetKind = 0;
    // On the heap because closing the window also deletes it. The QPointer turns null at that
    // moment and is what proves the deletion.
    auto* w = new TFormZT_JK(nullptr, *dm);
    QPointer<TFormZT_JK> alive(w);
    // With no stored file names the window proposes the Backup folder; tabs for base data and for
    // the store's business data get different names.
    const QString backup = QDir(folder.path()).filePath("Backup/");
    EXPECT_EQ(w->Edit2->text(), backup + "BaseData.db");
    EXPECT_EQ(w->Edit3->text(), backup + "BusinessData0002.db");
    EXPECT_EQ(w->Edit4->text(), backup + "BaseData.db");
    EXPECT_TRUE(w->CheckBox_cxd_export->isChecked());

    // The stores: unticked, indented by level; a typed file ticks its store, an emptied one unticks it.
    RowSet& stores = w->SQL_BM_BM;
    ASSERT_EQ(stores.count(), 3);
    EXPECT_EQ(stores.value(1, "MC").toString(), "    一店");
    EXPECT_EQ(stores.value(0, "XZ").toString(), "F");
    QAbstractItemModel* m = w->DBGridEh2->model();
    const int file = column(w->DBGridEh2, "DataFile");
    // The edit role sends the text in as a finished cell edit would, which triggers the coupling
    // between file and tick.
    ASSERT_TRUE(m->setData(m->index(1, file), "/tmp/BusinessData0101.db", Qt::EditRole));
    EXPECT_EQ(stores.value(1, "XZ").toString(), "T");
    ASSERT_TRUE(m->setData(m->index(2, file), "", Qt::EditRole));
    EXPECT_EQ(stores.value(2, "XZ").toString(), "F");
    // Row 0 has no file, so its tick can only come from this box.
    w->CheckBox_ALL->click();
    EXPECT_EQ(stores.value(0, "XZ").toString(), "T");

    w->Edit2->setText("/tmp/hq.db");
    w->CheckBox_cxd_export->setChecked(false);
    w->PageControl1->setCurrentIndex(1);
    w->close();
    // The deletion is posted, not done inside close(), and no event loop runs here to deliver it.
    // Without this call the pointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_EQ(ini("File2"), "/tmp/hq.db");
    EXPECT_EQ(ini("File3"), backup + "BusinessData0002.db");
    EXPECT_EQ(ini("cxd_export"), "0");
    // This box was not touched, so its checked state is written as it stood.
    EXPECT_EQ(ini("cxd_import"), "1");
    EXPECT_EQ(ini("ActivePageIndex"), "1");
    // Read back from the table and not from the list: the list shows "    一店" with its indent, and
    // that indent must not get into the stored name.
    db::Query q(conn(), "select BM, MC, DataFile from BM_BM order by BM");
    q.exec();
    QStringList got;
    while (q.next())
        got << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString();
    EXPECT_EQ(got, QStringList({"01|总店|", "0101|一店|/tmp/BusinessData0101.db", "0102|二店|"}))
        << "names stay as stored; an emptied file is written too";
}

TEST_P(ExchangeWindow, TheExportButtonsCheckTheirFileAndReport)
{
    dm->AccountSetKind = 0;
    dm->IniDefault->WriteInteger("JK", "ActivePageIndex", 1);
    // A single ticked table makes the first log line predictable.
    db::exec(conn(), "update GG_TB_ZB set IsExecute='F'");
    db::exec(conn(), "update GG_TB_ZB set IsExecute='T' where TableName='BM_JX'");
    TFormZT_JK w(nullptr, *dm);
    // The three attempts follow the order of the checks: name filled in, folder present, then the
    // export itself. Each fixes what stopped the one before.
    w.Edit2->setText("");
    w.BitBtn21->click();
    EXPECT_EQ(prompter.last().text, "[导出数据文件]还没有填写！");
    w.Edit2->setText(QDir(folder.path()).filePath("none/BaseData.db"));
    w.BitBtn21->click();
    EXPECT_EQ(prompter.last().text, "导出数据文件位置[" + QDir::toNativeSeparators(QDir(folder.path()).filePath("none")) + "]不存在。请重新设置！");
    EXPECT_EQ(prompter.last().flags, mb::IconWarning);
    w.Edit2->setText(QDir(folder.path()).filePath("BaseData.db"));
    w.BitBtn21->click();
    EXPECT_EQ(prompter.last().text, "导出成功！");
    EXPECT_EQ(prompter.last().caption, "提示：");
    // The expected line depends on the test data: a table with rows is logged with its count, an
    // empty one leaves no line.
    const int units = db::scalar(conn(), "select count(*) from BM_JX").toInt();
    EXPECT_EQ(w.Memo[1]->toPlainText().section('\n', 0, 0), units > 0 ? "剂型: " + QString::number(units) + " 条" : QString());
    // The buttons must be usable again once the run is over.
    EXPECT_TRUE(w.BitBtn11->isEnabled());
}

// Without the installation's key neither export nor receive runs, and the box names the setting.
TEST_P(ExchangeWindow, NoExchangeKeyNoFile)
{
    dm->AccountSetKind = 0;
    TFormZT_JK head(nullptr, *dm);
    head.Edit2->setText(QDir(folder.path()).filePath("BaseData.db"));
    head.BitBtn21->click();
    // A hard stop here: the same window must export once with the key, so the refusal below can
    // only come from its absence. The file made here is also the one the store tries to receive at
    // the end.
    ASSERT_EQ(prompter.last().text, "导出成功！");
    // Cleared while the window is open, which shows that the key is read at the press of the
    // button and not at opening.
    dm->IniDefault->WriteString("Install", "ExchangeKey", "");
    const QString refused = "[Install] ExchangeKey还没有配置！原因：没有交换文件密钥，数据文件无法封存或校验";
    head.Edit2->setText(QDir(folder.path()).filePath("Other.db"));
    head.BitBtn21->click();
    EXPECT_EQ(prompter.last().text, refused);
    // The refusal must come before anything is created under the name.
    EXPECT_FALSE(QFile::exists(head.Edit2->text()));

    dm->AccountSetKind = 1;
    dm->IniDefault->WriteInteger("JK", "ActivePageIndex", 2);
    TFormZT_JK store(nullptr, *dm);
    store.Edit3->setText(QDir(folder.path()).filePath("BusinessData0002.db"));
    store.BitBtn31->click();
    EXPECT_EQ(prompter.last().text, refused);
    EXPECT_FALSE(QFile::exists(store.Edit3->text()));
    store.PageControl1->setCurrentIndex(3);
    // This file exists and was properly sealed, so neither the missing-file check nor the content
    // explains the refusal, only the key.
    store.Edit4->setText(QDir(folder.path()).filePath("BaseData.db"));
    store.BitBtn41->click();
    EXPECT_EQ(prompter.last().text, refused);
}

// A failed promotion merge ends in one box that names it with the reason; the log keeps the
// promotions' own message.
TEST_P(ExchangeWindow, AFailedPromotionMergeEndsInOneBox)
{
    dm->AccountSetKind = 1;
    dm->IniDefault->WriteInteger("JK", "ActivePageIndex", 3);
    // No table is ticked, so the promotions are the only thing the receive has to do and the only
    // thing that can fail.
    db::exec(conn(), "update GG_TB_ZB set IsExecute='F'");
    // The promotion is dated on the session day to fall within the range that PromotionsOf builds
    // from it.
    db::exec(conn(), "insert into CXD_ZB (ID, RQ, SH) values ('P1', :rq, 'T')", {{"rq", QDateTime(dm->SessionDate, QTime(9, 0))}});
    db::exec(conn(), "insert into CXD_MX (ID, NB, YPBM) values ('P1', 1, 'Y1')");
    const QString file = QDir(folder.path()).filePath("BaseData.db");
    // Exported with no tables, just the promotions, while header and line are both still present.
    ASSERT_FALSE(exchange::ExportBaseData(conn(), file, {}, exchange::DayRange::PromotionsOf(dm->SessionDate), {"0001", "chain key"}).stop);
    // The header is gone, its line stays in the way of the one that comes.
    db::exec(conn(), "delete from CXD_ZB where ID='P1'");
    TFormZT_JK w(nullptr, *dm);
    w.Edit4->setText(file);
    w.CheckBox_cxd_import->setChecked(true);
    // Counting boxes before the press shows that the failure is told once; looking at the last box
    // alone would miss an extra one before it.
    const qsizetype before = prompter.texts().size();
    w.BitBtn41->click();
    ASSERT_EQ(prompter.texts().size(), before + 1) << prompter.texts().join('\n').toStdString();
    EXPECT_TRUE(prompter.last().text.startsWith("以下数据没有完成：促销单原因：")) << prompter.last().text.toStdString();
    // The database words the reason, so the test only asks that something follows the fixed
    // prefix.
    EXPECT_GT(prompter.last().text.size(), QString("以下数据没有完成：促销单原因：").size()) << "the reason is shown";
    EXPECT_TRUE(w.Memo[3]->toPlainText().contains("下载促销单失败！原因：")) << w.Memo[3]->toPlainText().toStdString();
    // The header that came with the failed line must not stay behind on its own.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from CXD_ZB").toInt(), 0);
}

// The list's first writes fail (a set that refuses them): the window still opens and says so.
TEST_P(ExchangeWindow, AListThatCannotBeWrittenStillOpensTheWindow)
{
    dm->AccountSetKind = 1;
    dm->IniDefault->WriteInteger("JK", "ActivePageIndex", 2);
    // The null ticks give both tabs something to write when they are shown, and so make the
    // refusal below take effect on opening.
    db::exec(conn(), "update GG_TB_ZB set IsExecute=NULL where TableName in ('XSD_ZB', 'BM_JX')");
    // PostgreSQL needs a function for its trigger, while SQLite takes the body inline. Both abort
    // with "refused", which the box must pass on.
    if (conn().kind() == db::Kind::PostgreSQL) {
        conn().execute("create function refuse_tb_zb() returns trigger language plpgsql as $$ begin raise exception 'refused'; end $$");
        conn().execute("create trigger refuse_tb_zb before update on gg_tb_zb for each row execute function refuse_tb_zb()");
    } else {
        conn().execute("create trigger refuse_tb_zb before update on GG_TB_ZB begin select raise(abort, 'refused'); end");
    }
    // Declared outside so the construction itself can sit inside the no-throw check and the window
    // still be used after it.
    std::unique_ptr<TFormZT_JK> w;
    EXPECT_NO_THROW(w = std::make_unique<TFormZT_JK>(nullptr, *dm));
    EXPECT_TRUE(prompter.last().text.startsWith("保存失败！原因：")) << prompter.last().text.toStdString();
    EXPECT_TRUE(prompter.last().text.contains("refused")) << prompter.last().text.toStdString();
    // Stops here if the construction threw, as the lines below dereference the pointer.
    ASSERT_TRUE(w);
    EXPECT_EQ(w->PageControl1->currentIndex(), 2);
    // "选中" and a tab change write the list again: told each time, never thrown.
    const qsizetype boxes = prompter.texts().size();
    EXPECT_NO_THROW(w->CheckBox1->click());
    EXPECT_NO_THROW(w->PageControl1->setCurrentIndex(3));
    // Two actions, two boxes: the failure neither stays silent after the first time nor is told
    // twice for one action.
    EXPECT_EQ(prompter.texts().size(), boxes + 2);
    EXPECT_TRUE(prompter.last().text.startsWith("保存失败！原因："));
}

// The table list shows 表名, 说明 and 选中 on every tab, from the first opening on.
TEST_P(ExchangeWindow, TheTableListShowsItsThreeColumns)
{
    dm->AccountSetKind = 0;
    TFormZT_JK w(nullptr, *dm);
    // Collects the titles of the header sections that are not hidden, asking the view itself, so a
    // column that is merely configured as hidden but still drawn would be found.
    auto shown = [&] {
        QStringList titles;
        QHeaderView* header = w.DBGridEh1->view()->horizontalHeader();
        for (int i = 0; i < w.DBGridEh1->view()->model()->columnCount(); ++i)
            if (!header->isSectionHidden(i))
                titles << w.DBGridEh1->view()->model()->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString();
        return titles;
    };
    EXPECT_EQ(shown(), QStringList({"表名", "说明", "选中"}));
    // The tab change loads the list again, and the hidden columns must stay hidden after that.
    w.PageControl1->setCurrentIndex(1);
    EXPECT_EQ(shown(), QStringList({"表名", "说明", "选中"}));
}

// The store list reads as the user expects, and a store's file is at most 250 characters.
TEST_P(ExchangeWindow, TheStoreListsColumns)
{
    dm->AccountSetKind = 0;
    TFormZT_JK w(nullptr, *dm);
    QStringList shown;
    // Takes the grid's own column settings, in their order, and keeps the visible ones.
    for (const GridColumn& c : w.DBGridEh2->columns())
        if (c.visible)
            shown << c.title;
    EXPECT_EQ(shown, QStringList({"选择", "编码", "门店名称", "门店上传数据文件"}));
    // Shown before measuring and editing: the tab height comes from the laid-out tab bar, and the
    // cell editor is opened in a visible view.
    w.show();
    EXPECT_EQ(w.PageControl1->tabBar()->tabRect(0).height(), 30);
    QTableView* view = w.DBGridEh2->view();
    const QModelIndex cell = view->model()->index(0, column(w.DBGridEh2, "DataFile"));
    view->setCurrentIndex(cell);
    view->edit(cell);
    // The editor belongs to the open cell and can be fetched by its index. If it is no line edit,
    // the cast gives null and the test stops.
    auto* editor = qobject_cast<QLineEdit*>(view->indexWidget(cell));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->maxLength(), 250);
}

// The store's export takes the share [JK] BL of each kind's documents, all of them without it.
TEST_P(ExchangeWindow, TheStoreExportTakesTheShareOfTheSettings)
{
    dm->AccountSetKind = 1;
    dm->IniDefault->WriteInteger("JK", "ActivePageIndex", 2);
    db::exec(conn(), "update GG_TB_ZB set IsExecute='F'");
    db::exec(conn(), "update GG_TB_ZB set IsExecute='T' where TableName='XSD_ZB'");
    // Five documents, S1 to S5, all on the session day and with SH 'T', a minute apart.
    for (int i = 1; i <= 5; ++i)
        db::exec(conn(), "insert into XSD_ZB (ID, RQ, SH) values (:id, :rq, 'T')",
                 {{"id", QString("S%1").arg(i)}, {"rq", QDateTime(dm->SessionDate, QTime(10, i))}});
    const struct {
        const char* name;
        QString share;  // empty: no key
        QString logged;
    } cases[] = {
        {"half of five", "0.5", "销售出库单: 导出 2/5 条"},
        {"a tenth of five is none: all", "0.1", "销售出库单: 导出 5/5 条"},
        {"without the key", "", "销售出库单: 5 条"},
    };
    // The share is rounded down: 5 × 0.5 = 2.5 gives 2. With 5 × 0.1 = 0.5 the result would be 0,
    // and then all five go. Without the key the log line has no "n/5" form, just the count.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The key is removed, not written empty, so this case covers a setting that is really
        // absent.
        if (c.share.isEmpty())
            dm->IniDefault->DeleteKey("JK", "BL");
        else
            dm->IniDefault->WriteString("JK", "BL", c.share);
        TFormZT_JK w(nullptr, *dm);
        w.Edit3->setText(QDir(folder.path()).filePath("BusinessData0002.db"));
        w.BitBtn31->click();
        EXPECT_EQ(prompter.last().text, "导出成功！");
        EXPECT_EQ(w.Memo[2]->toPlainText().section('\n', 0, 0), c.logged);
    }
}

TEST_P(ExchangeWindow, TheReceiveButtonChecksItsFileAndNamesARefusal)
{
    dm->AccountSetKind = 1;
    dm->IniDefault->WriteInteger("JK", "ActivePageIndex", 3);
    TFormZT_JK w(nullptr, *dm);
    // Taken before the presses and compared at the end, to show that no refusal changed the base
    // data.
    const QString before = db::scalar(conn(), "select count(*) from BM_JX").toString();
    // Fills in the name, presses receive and returns the box, so each refusal below is one line.
    const auto press = [&](const QString& name) {
        w.Edit4->setText(name);
        w.BitBtn41->click();
        return prompter.last().text;
    };
    EXPECT_EQ(press(""), "[接收数据文件]还没有填写！");
    EXPECT_EQ(press(QDir(folder.path()).filePath("none.db")), "[接收数据文件]不存在。请重新设置！");
    // A file that exists but is no database gets past the name checks and is stopped by the
    // verification, with the damaged reason.
    QFile junk(QDir(folder.path()).filePath("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'j'));
    junk.close();
    EXPECT_EQ(press(junk.fileName()), "数据文件校验失败！原因：文件不完整或已损坏");
    EXPECT_EQ(prompter.last().flags, mb::IconWarning);
    EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_JX").toString(), before);
}

TEST_P(ExchangeWindow, TheConnectionSettingsDialog)
{
    dm->AccountSetKind = 1;
    TFormZT_JK w(nullptr, *dm);
    // Set from inside the dialog's callback. If the dialog never opened, the checks in there would
    // not run at all, and only this flag would show it.
    bool sawIt = false;
    // Registered before the click, because the click doesn't return until the modal dialog is
    // closed.
    testkit::onNextModal([&](QWidget* modal) {
        auto* d = qobject_cast<TFormZT_JK_Database*>(modal);
        ASSERT_NE(d, nullptr);
        sawIt = true;
        EXPECT_EQ(d->windowTitle(), "总店数据库服务器(SQLServer)配置");
        EXPECT_EQ(d->EditPassword->echoMode(), QLineEdit::Password);
        d->EditServer->setText("hq.example");
        d->EditUser->setText("store1");
        d->EditPassword->setText("s3cret");
        d->EditDbname->setText("chain");
        d->btSave->click();
        // Saving leaves the dialog open, so Escape is needed to end it and let the outer click
        // return.
        EXPECT_TRUE(d->isVisible()) << "the dialog stays open after a save";
        QTest::keyClick(d, Qt::Key_Escape);
    });
    w.btSetup3->click();
    EXPECT_TRUE(sawIt);
    EXPECT_EQ(prompter.last().text, "保存成功！");
    EXPECT_EQ(ini("Server"), "hq.example");
    EXPECT_EQ(ini("User"), "store1");
    EXPECT_EQ(ini("Dbname"), "chain");
    // The stored text must not contain the password, yet ReadSecretKey has to give it back
    // unchanged.
    EXPECT_FALSE(ini("Password").contains("s3cret")) << "sealed";
    EXPECT_EQ(ReadSecretKey(*dm->IniDefault, "JK", "Password"), "s3cret");

    // Missing keys stop the download with their message.
    dm->IniDefault->WriteString("JK", "Dbname", "");
    w.PageControl1->setCurrentIndex(3);
    w.BitBtn42->click();
    EXPECT_EQ(prompter.last().text, "[数据库]还没有配置！");
    EXPECT_EQ(prompter.last().flags, 0u);
}

// The head office ticks its stores and receives their files: a store's file merged, a store
// without one named in the closing box.
TEST_P(ExchangeWindow, TheReceiveMergesTheChosenStoresFiles)
{
    // The sending store is a SQLite database of its own in both runs, so for the other kind the
    // file also passes between two kinds of database.
    testkit::TestDatabase store(db::Kind::SQLite, testkit::Contents::BaseData);
    db::exec(store.conn(), "insert into BSD_ZB (ID, RQ, SH, BMBM, CKBM) values ('B1', :rq, 'T', '0001', '01')",
             {{"rq", QDateTime(dm->SessionDate, QTime(9, 0))}});
    db::exec(store.conn(), "insert into BSD_MX (ID, NB, YPBM, SCPH, RKPH, SL, JE) values ('B1', 1, 'Y1', 'P', 'R', 2, 4)");
    // The ticks of the store decide what is exported; the head office has its own ticks, set
    // further down, for what it receives.
    db::exec(store.conn(), "update GG_TB_ZB set IsExecute='T' where TableName='BSD_ZB'");
    const QString file = QDir(folder.path()).filePath("BusinessData0101.db");
    ASSERT_TRUE(exchange::ExportBusinessData(store.conn(), file, exchange::TickedTables(store.conn(), exchange::TableList::Business),
                                             {dm->SessionDate, dm->SessionDate}, false, 1, {"0101", "chain key"})
                    .ok());
    dm->AccountSetKind = 0;
    dm->IniDefault->WriteInteger("JK", "ActivePageIndex", 0);
    db::exec(conn(), "update GG_TB_ZB set IsExecute='F'");
    db::exec(conn(), "update GG_TB_ZB set IsExecute='T' where TableName='BSD_ZB'");
    TFormZT_JK w(nullptr, *dm);
    ASSERT_TRUE(w.BitBtn11->isEnabled());
    // ChooseFile is shared by all windows of the process. The destructor puts it back even when a
    // failed ASSERT leaves the test early.
    struct Restore {
        decltype(TFormZT_JK::ChooseFile) saved = TFormZT_JK::ChooseFile;
        ~Restore() { TFormZT_JK::ChooseFile = saved; }
    } restore;
    TFormZT_JK::ChooseFile = [&](QWidget*, const QString&, const QString&) { return file; };
    // Row 1 is store 0101. The chosen file goes into the row and, as with a typed one, ticks the
    // store, so no separate tick is needed before the press.
    w.DataFileEllipsis(1);
    w.BitBtn11->click();
    EXPECT_EQ(prompter.last().text, "接收成功！");
    EXPECT_EQ(prompter.last().caption, "提示：");
    EXPECT_EQ(w.Memo[0]->toPlainText().split('\n').mid(0, 3), QStringList({"接收<<0101-一店>>数据开始==========", "", "报损单: 1 条"}));
    // The document takes 2 units of Y1 out of stock, which leaves -2 here.
    EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where YPBM='Y1'").toDouble(), -2);

    // The second store's file is not there: named, no success.
    w.SQL_BM_BM.SetStoredValue(2, "XZ", "T");
    w.BitBtn11->click();
    EXPECT_EQ(prompter.last().text, "以下数据没有完成：<0102-二店>上传数据文件");
    EXPECT_TRUE(w.Memo[0]->toPlainText().contains("<0102-二店> 上传数据文件不存在！"));
    // Still -2: had document B1 been booked again by the second press, the stock would be -4.
    EXPECT_EQ(db::scalar(conn(), "select KCSL from KC_KCDTB where YPBM='Y1'").toDouble(), -2) << "received once";
}

// A store uploads its documents of the range straight into the head office's database.
TEST_P(ExchangeWindow, TheAutomaticUploadMergesIntoTheHeadOffice)
{
    // The head office is reached over a server connection, so the test has nothing to run against
    // without one.
    if (!testkit::postgresConfigured())
        GTEST_SKIP() << "needs the head office's server";
    testkit::TestDatabase head(db::Kind::PostgreSQL, testkit::Contents::BaseData);
    const db::ConnectParams p = head.params();
    // The server setting holds host and port in one value, separated by a comma.
    exchange::WriteHeadOfficeSettings(*dm->IniDefault, {p.host + u',' + QString::number(p.port), p.user, p.password, p.database});
    // Dated in the last second of the session day: a range that ended at the start of its last day
    // would miss the document.
    db::exec(conn(), "insert into BSD_ZB (ID, RQ, SH, BMBM, CKBM) values ('B1', :rq, 'T', '0001', '01')",
             {{"rq", QDateTime(dm->SessionDate, QTime(23, 59, 59))}});
    db::exec(conn(), "update GG_TB_ZB set IsExecute='F'");
    db::exec(conn(), "update GG_TB_ZB set IsExecute='T' where TableName='BSD_ZB'");
    dm->AccountSetKind = 1;
    dm->IniDefault->WriteInteger("JK", "ActivePageIndex", 2);
    TFormZT_JK w(nullptr, *dm);
    ASSERT_TRUE(w.BitBtn32->isEnabled());
    w.BitBtn32->click();
    EXPECT_EQ(prompter.last().text, "自动上传成功！");
    EXPECT_EQ(w.Memo[2]->toPlainText().section('\n', 0, 0), "报损单: 1 条");
    // Counted in the head office's own database, so the log line alone is not taken as proof.
    EXPECT_EQ(db::scalar(head.conn(), "select count(*) from BSD_ZB").toInt(), 1);
    EXPECT_FALSE(w.Con_DB.isOpen()) << "the head office's connection is closed after the run";
}

// A table of a store's file that fails is named in the receive's closing box, its reason logged;
// the other stores are received all the same.
TEST_P(ExchangeWindow, TheReceiveNamesAFailedTableInItsClosingBox)
{
    testkit::TestDatabase store(db::Kind::SQLite, testkit::Contents::BaseData);
    db::exec(store.conn(), "insert into XSD_ZB (ID, RQ, SH, BMBM, DWBM, YJS, DXJF) values ('X1', :rq, 'T', '0101', 'M1', 9, 50)",
             {{"rq", QDateTime(dm->SessionDate, QTime(9, 0))}});
    // One statement sets all ticks, on for XSD_ZB and off for the rest, leaving a single table to
    // fail.
    db::exec(store.conn(), "update GG_TB_ZB set IsExecute=case when TableName='XSD_ZB' then 'T' else 'F' end");
    const QString file = QDir(folder.path()).filePath("BusinessData0101.db");
    ASSERT_TRUE(exchange::ExportBusinessData(store.conn(), file, exchange::TickedTables(store.conn(), exchange::TableList::Business),
                                             {dm->SessionDate, dm->SessionDate}, false, 1, {"0101", "chain key"})
                    .ok());
    // The head office's member has 10 points left; the store's sale redeems 50.
    db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, LJJF, DXJF, SYJF) values ('M1', '会员', 3, 10, 0, 10)");
    db::exec(conn(), "update GG_TB_ZB set IsExecute=case when TableName='XSD_ZB' then 'T' else 'F' end");
    // The file is stored before the window opens, so it arrives with the store list and only the
    // tick is left to set.
    db::exec(conn(), "update BM_BM set DataFile=:f where BM='0101'", {{"f", file}});
    dm->AccountSetKind = 0;
    dm->IniDefault->WriteInteger("JK", "ActivePageIndex", 0);
    TFormZT_JK w(nullptr, *dm);
    w.SQL_BM_BM.SetStoredValue(1, "XZ", "T");
    const qsizetype boxes = prompter.texts().size();
    // The space key presses the button as a user at the keyboard would.
    QTest::keyClick(w.BitBtn11, Qt::Key_Space);
    ASSERT_EQ(prompter.texts().size(), boxes + 1) << "one box, at the end";
    EXPECT_EQ(prompter.last().text, "以下数据没有完成：<0101-一店>销售出库单");
    EXPECT_EQ(prompter.last().caption, "提示：");
    EXPECT_EQ(prompter.last().flags, mb::IconWarning);
    // The box names only store and table; the reason, with the member's code, is found in the log.
    // The closing line of the store shows that its run went on to the end after the failure.
    const QString log = w.Memo[0]->toPlainText();
    EXPECT_TRUE(log.contains("上传销售出库单失败！原因：会员(M1)没有足够的[剩余积分]兑现！")) << log.toStdString();
    EXPECT_TRUE(log.contains("一店>>数据结束==========")) << log.toStdString();
    // Redeeming 50 of 10 points fails the sale as a whole, so its header must not stay either.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from XSD_ZB").toInt(), 0);
}

// An upload that cannot reach the head office shows only the connection's box; one whose table
// fails shows that table's box with the database's reason, never "自动上传成功！".
TEST_P(ExchangeWindow, TheAutomaticUploadEndsOnItsFailureBox)
{
    dm->AccountSetKind = 1;
    dm->IniDefault->WriteInteger("JK", "ActivePageIndex", 2);
    db::exec(conn(), "insert into BSD_ZB (ID, RQ, SH, BMBM, CKBM) values ('B1', :rq, 'T', '0001', '01')",
             {{"rq", QDateTime(dm->SessionDate, QTime(8, 0))}});
    // Two tables are ticked so that the second part has one that can be uploaded next to the one
    // that fails.
    db::exec(conn(), "update GG_TB_ZB set IsExecute=case when TableName in ('BSD_ZB', 'XTD_ZB') then 'T' else 'F' end");
    // A port where no server is expected, so the connection fails before any table is read.
    exchange::WriteHeadOfficeSettings(*dm->IniDefault, {"127.0.0.1,1", "nobody", "pw", "none"});
    {
        // The block closes this window before the settings are changed for the next one.
        TFormZT_JK w(nullptr, *dm);
        QTest::keyClick(w.BitBtn32, Qt::Key_Space);
        EXPECT_TRUE(prompter.last().text.startsWith("数据库链接失败！")) << prompter.last().text.toStdString();
        EXPECT_FALSE(prompter.texts().contains("自动上传成功！"));
    }
    // Skips only what follows; the unreachable case above has already been checked without a
    // server.
    if (!testkit::postgresConfigured())
        GTEST_SKIP() << "needs the head office's server";
    testkit::TestDatabase head(db::Kind::PostgreSQL, testkit::Contents::BaseData);
    const db::ConnectParams p = head.params();
    exchange::WriteHeadOfficeSettings(*dm->IniDefault, {p.host + u',' + QString::number(p.port), p.user, p.password, p.database});
    // Dropped from the store's database while its tick stays set, so the connection succeeds and
    // reading this one table is what fails.
    db::exec(conn(), "drop table XTD_ZB");
    TFormZT_JK w(nullptr, *dm);
    QTest::keyClick(w.BitBtn32, Qt::Key_Space);
    EXPECT_TRUE(prompter.last().text.startsWith("上传销售退货单失败！原因：")) << prompter.last().text.toStdString();
    EXPECT_GT(prompter.last().text.size(), QString("上传销售退货单失败！原因：").size()) << "the database's error is the reason";
    EXPECT_EQ(prompter.last().flags, mb::IconWarning);
    // The box list covers the whole test, so a success told at an earlier moment would be found
    // too.
    EXPECT_FALSE(prompter.texts().contains("自动上传成功！"));
    // The connection has to be closed after a failed run just as after a good one.
    EXPECT_FALSE(w.Con_DB.isOpen());
}

INSTANTIATE_BOTH_KINDS(ExchangeWindow);

}  // namespace
