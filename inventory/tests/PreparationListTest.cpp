#include "KC_PdzbbForm.h"
#include "PreparationList.h"

#include "DataModuleTest.h"
#include "FakePickers.h"
#include "Workbooks.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace inventory;

namespace {

// Store D1 with warehouses K1 and K2; Y1 (barcode 6901, initials AMXL, located H-01 in K1), Y2
// (6902, its own location B2, and the extra barcode 8802), Y3 (6903) and a disabled Y9 (6909).
class PreparationListTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2024, 3, 1);
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_YP (BM, TM, MC, GG, JP, LB, QY_FLAG, YXQX, CB_FLAG, JLDW, HWBH) values "
                         "('Y1', '6901', '阿莫西林', '0.25g', 'AMXL', '01', 'T', 360, 'A', '盒', 'A1'), "
                         "('Y2', '6902', '阿司匹林', '0.1g', 'ASPL', '01', 'T', 0, 'M', '瓶', 'B2'), "
                         "('Y3', '6903', '阿奇霉素', '0.5g', 'AQMS', '02', 'T', 0, 'M', '盒', ''), "
                         "('Y9', '6909', '停用药', '', 'TYY', '02', 'F', 0, 'M', '盒', '')");
        db::exec(conn(), "insert into YP_YPDM (YPTM, YPBM) values ('8802', 'Y2')");
        db::exec(conn(), "insert into YP_HWBH (BMBM, CKBM, YPBM, HWBH) values ('D1', 'K1', 'Y1', 'H-01')");
    }
    std::unique_ptr<TFormKC_Pdzbb> window(const char* warehouse = "K1")
    {
        return TFormKC_Pdzbb::CreateFor(nullptr, *dm, "D1", "门店", warehouse, "常温库");
    }
    void scan(TFormKC_Pdzbb& w, const QString& barcode)
    {
        w.Edit_TM->setText(barcode);
        w.Edit_TMEnter();
    }
    // Each row as "code barcode name count location".
    static QStringList rows(RowSet& r)
    {
        QStringList out;
        for (int i = 0; i < r.count(); ++i)
            out << QString("%1 %2 %3 %4 %5")
                       .arg(r.value(i, "YPBM").toString(), r.value(i, "YPTM").toString(), r.value(i, "YPMC").toString(),
                            QString::number(r.value(i, "SPSL").toDouble()), r.value(i, "HWBH").toString());
        return out;
    }
    // The stored list of the warehouse as "NB:code count".
    QStringList stored(const char* warehouse)
    {
        QStringList out;
        db::Query q(conn(), "select NB, YPBM, SPSL from PDD_FB where CKBM=:ck order by NB");
        q.bind("ck", warehouse).exec();
        while (q.next())
            out << QString("%1:%2 %3").arg(q.value(0).toInt()).arg(q.value(1).toString()).arg(q.value(2).toDouble());
        return out;
    }
};

}  // namespace

// Scans count a medicine's one row up; an extra barcode finds its medicine; a text found in no
// extra barcode is searched as typed (barcode, code, initials) among the enabled medicines; the
// quantity box turns the last scan into the typed count.
TEST_P(PreparationListTest, ScansCountUpAndTheQuantityBoxCorrectsTheLastOne)
{
    auto w = window();
    for (int i = 0; i < 3; ++i)
        scan(*w, "6901");
    scan(*w, "8802");
    scan(*w, "Y2");  // the code: the same row
    EXPECT_EQ(rows(w->list().rows()), (QStringList{"Y1 6901 阿莫西林 3 H-01", "Y2 6902 阿司匹林 2 B2"}));
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
    EXPECT_TRUE(w->Edit_TM->text().isEmpty());

    // One scan of a pack of 12: the box's 1 becomes 12.
    scan(*w, "AQMS");
    EXPECT_EQ(w->Edit_SL->text(), "1");
    w->Edit_SLEnter();
    w->Edit_SL->setText("12");
    EXPECT_TRUE(w->Edit_SLExit());
    EXPECT_EQ(w->list().rows().value(2, "SPSL").toDouble(), 12);
    EXPECT_EQ(w->list().rows().value(2, "YPBM").toString(), "Y3");

    // A count the column cannot hold is refused and the remembered number is back in the box.
    w->Edit_SLEnter();
    w->Edit_SL->setText("99999999999");
    EXPECT_FALSE(w->Edit_SLExit());
    EXPECT_EQ(w->Edit_SL->text(), "12");
    EXPECT_EQ(w->list().rows().value(2, "SPSL").toDouble(), 12);
    ASSERT_EQ(prompter.count(), 1);

    prompter.clear();
    for (const char* nothing : {"6909", "NOSUCH"}) {
        scan(*w, nothing);
        ASSERT_EQ(prompter.texts(), QStringList{"无符合条件的药品！"}) << nothing;
        prompter.clear();
    }
    EXPECT_EQ(w->list().rows().count(), 3);
}

// The save drops the rows without a medicine, numbers the rest without gaps under the window's
// warehouse and leaves the other warehouses' lists alone; a typed code fills the current row.
TEST_P(PreparationListTest, SaveDropsEmptyRowsAndNumbersTheRest)
{
    db::exec(conn(), "insert into PDD_FB (CKBM, NB, XH, YPBM, SPSL) values ('K2', 1, 1, 'Y3', 7)");
    {
        auto w = window();
        PreparationList& l = w->list();
        for (int i = 0; i < 4; ++i)
            l.AppendRow();
        int row = 1;
        ASSERT_EQ(l.SetDrug("AMXL", PreparationList::Typed, row, {}), PreparationList::Fill::Filled);
        row = 3;
        ASSERT_EQ(l.SetDrug("Y2", PreparationList::Picked, row, {}), PreparationList::Fill::Filled);
        l.rows().setValue(3, "SPSL", 4.5);
        w->tbSaveClick();
        EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
        EXPECT_FALSE(l.rows().HasPendingUpdates());
    }
    EXPECT_EQ(stored("K1"), (QStringList{"1:Y1 0", "2:Y2 4.5"}));
    EXPECT_EQ(stored("K2"), (QStringList{"1:Y3 7"}));

    // Rows taken out of the middle and put in again renumber the stored ones.
    auto w = window();
    PreparationList& l = w->list();
    ASSERT_EQ(rows(l.rows()).size(), 2);
    l.rows().Remove(0);
    int row = l.InsertRow(0);
    ASSERT_EQ(l.SetDrug("6903", PreparationList::Typed, row, {}), PreparationList::Fill::Filled);
    row = l.AppendRow();
    ASSERT_EQ(l.SetDrug("Y1", PreparationList::Picked, row, {}), PreparationList::Fill::Filled);
    l.Save();
    EXPECT_EQ(stored("K1"), (QStringList{"1:Y3 0", "2:Y2 4.5", "3:Y1 0"}));
}

// The device's workbook replaces the list: a count of 0 or text counts 1, a barcode read again
// adds to its row, an extra barcode finds its medicine's row; an unknown barcode stops the import
// there with the rows before it kept; a file that is no .xlsx is told and changes nothing.
TEST_P(PreparationListTest, TheDeviceFileReplacesTheListUntilAnUnknownBarcode)
{
    QTemporaryDir dir;
    const QString good = dir.filePath("good.xlsx");
    ASSERT_TRUE(testkit::WriteSimpleWorkbook(good, "Sheet1",
                                             {{"条码", "数量"},
                                              {6901.0, 5.0},
                                              {"6902", 0.0},
                                              {"6901", "盒"},
                                              {QVariant(), 9.0},
                                              {"8802", 2.0},
                                              {"6903", "3"}}));
    const QString stops = dir.filePath("stops.xlsx");
    ASSERT_TRUE(testkit::WriteSimpleWorkbook(stops, "Sheet1",
                                             {{"条码", "数量"}, {"6903", 4.0}, {"0000", 1.0}, {"6901", 1.0}}));
    const QString old = dir.filePath("old.xls");
    {
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("\xD0\xCF\x11\xE0 not a zip");
    }

    auto w = window();
    scan(*w, "6902");
    w->ImportDeviceFile(good);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();
    EXPECT_EQ(rows(w->list().rows()),
              (QStringList{"Y1 6901 阿莫西林 6 H-01", "Y2 6902 阿司匹林 3 B2", "Y3 6903 阿奇霉素 3 "}));

    w->ImportDeviceFile(old);
    ASSERT_EQ(prompter.count(), 1);
    EXPECT_TRUE(prompter.last().text.startsWith(QStringLiteral("无法读取盘点机文件！"))) << prompter.last().text.toStdString();
    EXPECT_EQ(w->list().rows().count(), 3) << "an unreadable file changes nothing";

    prompter.clear();
    w->ImportDeviceFile(stops);
    EXPECT_EQ(prompter.texts(), QStringList{"该条码(0000)无符合条件的药品与之对应！"});
    EXPECT_EQ(rows(w->list().rows()), (QStringList{"Y3 6903 阿奇霉素 4 "}));

    // Replaced rows leave the database only with the save.
    w->list().Save();
    EXPECT_EQ(stored("K1"), (QStringList{"1:Y3 4"}));
}

// Rows an Excel import appends take the medicine's columns (by code, else by barcode, enabled or
// not) and keep their counts; an import that adds nothing changes nothing.
TEST_P(PreparationListTest, ImportedRowsAreCompletedFromTheMedicines)
{
    testkit::PickerScript import("TFormImportData");
    QList<QVariantList> sheet;
    import.act = [&](Pickers::Request& r) {
        auto* grid = qobject_cast<DataGrid*>(r.args.value("Grid").value<QObject*>());
        ASSERT_TRUE(grid);
        RowSet& rows = grid->model()->rowSet();
        for (const QVariantList& cells : sheet) {
            const int row = rows.Append();
            rows.setValue(row, "YPBM", cells.value(0));
            rows.setValue(row, "YPTM", cells.value(1));
            rows.setValue(row, "SPSL", cells.value(2));
            rows.setValue(row, "YPMC", "as imported");
        }
    };
    auto w = window();
    w->tbImportClick();
    EXPECT_EQ(import.args.value("Key").toString(), "KC_Pdzbb");
    EXPECT_FALSE(w->list().rows().HasPendingUpdates());

    sheet = {{"Y2", QVariant(), 6.0}, {QVariant(), "6909", 2.0}, {QVariant(), "5555", 1.0}};
    w->tbImportClick();
    EXPECT_EQ(rows(w->list().rows()),
              (QStringList{"Y2 6902 阿司匹林 6 B2", "Y9 6909 停用药 2 ", " 5555 as imported 1 "}));
    w->list().Save();
    EXPECT_EQ(stored("K1"), (QStringList{"1:Y2 6", "2:Y9 2"}));
    EXPECT_EQ(prompter.texts(), QStringList{});
}

// Clearing asks first; leaving with unsaved rows asks, and No keeps the window open.
TEST_P(PreparationListTest, ClearingAndClosingAsk)
{
    db::exec(conn(), "insert into PDD_FB (CKBM, NB, XH, YPBM, SPSL) values ('K1', 1, 1, 'Y3', 7)");
    auto w = window();
    ASSERT_EQ(w->list().rows().count(), 1);
    prompter.answerNo();
    w->btClearClick();
    EXPECT_EQ(w->list().rows().count(), 1);
    prompter.answerYes();
    w->btClearClick();
    EXPECT_EQ(w->list().rows().count(), 0);
    EXPECT_EQ(prompter.texts(), (QStringList{"您确信要清空盘点准备表吗?", "您确信要清空盘点准备表吗?"}));

    prompter.clear();
    w->show();
    prompter.answerNo();
    w->close();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(prompter.texts(), QStringList{"数据还没有保存，您确信要退出吗？"});
    prompter.answerYes();
    w->close();
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(stored("K1"), (QStringList{"1:Y3 7"}));
}

INSTANTIATE_BOTH_KINDS(PreparationListTest);

// "漏盘药品" needs its list window; while this build has none, the user is told which.
TEST_P(PreparationListTest, TheMissedItemsWindowThatIsMissingIsNamed)
{
    ASSERT_FALSE(WindowRegistry::Has("TFormKC_LPMX1"));
    auto w = window();
    prompter.clear();
    w->btMissedClick();
    EXPECT_EQ(prompter.texts(), QStringList({QStringLiteral("[漏盘药品明细表]窗口尚未提供！")}));
}
