/*
 * Checks the barcode list of one medicine, TFormZL_InputYPDM, on its own and as the dialog opened
 * from the medicine window TFormZL_YP, then the picking of an insurance code from the catalogue.
 * Edits go through the grid's model and stay pending until Save, and stored() shows what reached
 * YP_YPDM. The tests that open a dialog from the medicine window register the windows first and
 * set the onNextModal handler before the call that opens it.
 */
#include "BarcodesForm.h"
#include "MasterDataWindows.h"
#include "ChoiceYbCodeForm.h"
#include "MedicineForm.h"
#include "PickerWindows.h"

#include "WindowTest.h"

#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTableView>

using namespace masterdata;

namespace {

class BarcodesTest : public testkit::WindowTest {
protected:
    // The base runs first, then category 01 is stored with two medicines in it. Both have the
    // barcode OLD, so a test can tell whether a dialog changed it.
    void prepare() override
    {
        WindowTest::prepare();
        db::exec(conn(), "INSERT INTO BM_YPLB (BM, MC, FL, CC, QY_FLAG) VALUES ('01', '西药', '*', 0, 'T')");
        for (const char* code : {"M1", "M2"})
            db::exec(conn(), "INSERT INTO BM_YP (BM, MC, TM, LB, QY_FLAG) VALUES (:b, :m, 'OLD', '01', 'T')",
                     {{"b", QString::fromLatin1(code)}, {"m", QStringLiteral("药") + QString::fromLatin1(code)}});
    }
    // Stores a barcode directly, without the one-main rule; the caller picks a set that makes
    // sense.
    void barcode(const QString& medicine, const QString& tm, const QString& main = "F")
    {
        db::exec(conn(), "INSERT INTO YP_YPDM (YPTM, YPBM, MAIN) VALUES (:t, :y, :m)", {{"t", tm}, {"y", medicine}, {"m", main}});
    }
    // One text per row, such as "M1/111=T", sorted by medicine and barcode so that comparisons
    // don't depend on the order of writing.
    QStringList stored()
    {
        QStringList out;
        db::Query q(conn(), "SELECT YPBM, YPTM, MAIN FROM YP_YPDM ORDER BY YPBM, YPTM");
        q.exec();
        while (q.next())
            out << q.value(0).toString() + "/" + q.value(1).toString() + "=" + q.value(2).toString();
        return out;
    }
    // Edits through the grid's model, the path on which ticking MAIN unticks the other rows.
    static void type(TFormZL_InputYPDM& w, int row, const char* column, const QVariant& value)
    {
        RowSetModel* m = w.DBGridEh1->model();
        m->setData(m->index(row, w.rows().columnIndex(column)), value, Qt::EditRole);
    }
    // The MAIN flags in list order, pending edits included.
    static QStringList mains(TFormZL_InputYPDM& w)
    {
        QStringList out;
        for (int r = 0; r < w.rows().count(); ++r)
            out << w.rows().value(r, "MAIN").toString();
        return out;
    }
};

}  // namespace

TEST_P(BarcodesTest, ANewListStartsWithItsMainRowAndOneMainIsKept)
{
    TFormZL_InputYPDM w(nullptr, *dm, "M1", QStringLiteral("药M1"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("一品多码设置 - 品名:药M1"));
    ASSERT_EQ(w.rows().count(), 1) << "a medicine without barcodes starts one";
    EXPECT_EQ(mains(w), QStringList{"T"});
    EXPECT_EQ(w.rows().value(0, "YPBM").toString(), "M1");
    type(w, 0, "YPTM", "111");
    // Which row is current when AddRow is called decides the flag. From row 0 the new row takes
    // over as main; the next call follows without going back to row 0, and its row gets F.
    w.setCurrentRow(0);
    w.AddRow();
    EXPECT_EQ(mains(w), (QStringList{"F", "T"})) << "added at the top: the new row is main";
    w.AddRow();
    EXPECT_EQ(mains(w), (QStringList{"F", "T", "F"})) << "added further down: not main";
    type(w, 1, "YPTM", "222");
    type(w, 2, "YPTM", "333");
    type(w, 0, "MAIN", "T");
    EXPECT_EQ(mains(w), (QStringList{"T", "F", "F"})) << "ticking one unticks the others";
    // Ticked as a user ticks it, by its check box.
    RowSetModel* m = w.DBGridEh1->model();
    // A check box sends Qt::Checked under CheckStateRole instead of the text T, so the one-main
    // rule has to hold on this path as well.
    m->setData(m->index(2, w.rows().columnIndex("MAIN")), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(mains(w), (QStringList{"F", "F", "T"})) << "the check box unticks the others too";
    // Makes row 0 main again, which is why the save below yields 111 as the main barcode.
    m->setData(m->index(0, w.rows().columnIndex("MAIN")), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(mains(w), (QStringList{"T", "F", "F"}));

    // An empty barcode refuses the save on its row and gives no main barcode.
    type(w, 2, "YPTM", "");
    prompter.clear();
    EXPECT_FALSE(w.Save());
    EXPECT_EQ(prompter.last().text, QStringLiteral("当前行[药品条码]还没有填呢！"));
    // The window moves to the refused row so that the user sees which barcode is missing. The two
    // rows that are filled in are not stored either.
    EXPECT_EQ(w.currentRow(), 2);
    EXPECT_TRUE(w.MainBarcode.isEmpty());
    EXPECT_EQ(stored(), QStringList{});

    type(w, 2, "YPTM", "333");
    prompter.clear();
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("保存成功！")});
    // Reads the result by property name, which must give the same barcode as the MainBarcode
    // member: that of the row with MAIN T.
    EXPECT_EQ(w.property("MainBarcode").toString(), "111");
    EXPECT_EQ(stored(), (QStringList{"M1/111=T", "M1/222=F", "M1/333=F"}));
    w.reject();
}

TEST_P(BarcodesTest, ABarcodeMovesFromAnotherMedicineOnlyWhenSaved)
{
    // M2 owns the two barcodes that M1 will try to take, 555 as its main one and 666 as an
    // ordinary one.
    barcode("M2", "555", "T");
    barcode("M2", "666");
    barcode("M1", "111", "T");

    // Left without saving: the question, then nothing moved.
    {
        TFormZL_InputYPDM w(nullptr, *dm, "M1", QStringLiteral("药M1"));
        ASSERT_EQ(w.rows().count(), 1) << "a medicine with barcodes starts no row";
        w.setCurrentRow(0);
        w.AddRow();
        // Typing a barcode that belongs to M2 changes only the pending row; M2 keeps it until a
        // save.
        type(w, 1, "YPTM", "555");
        prompter.clear();
        prompter.answerYes();
        w.reject();
        EXPECT_EQ(prompter.last().text, QStringLiteral("数据没有保存，您确信要退出吗"));
        EXPECT_EQ(stored(), (QStringList{"M1/111=T", "M2/555=T", "M2/666=F"}));
    }

    // Saved: taken from M2 in the same save; this medicine's own barcode removes nothing.
    TFormZL_InputYPDM w(nullptr, *dm, "M1", QStringLiteral("药M1"));
    // Adding from row 0 makes the new row main, so after the save 555 has T and the earlier 111
    // has F.
    w.setCurrentRow(0);
    w.AddRow();
    type(w, 1, "YPTM", "555");
    ASSERT_TRUE(w.Save()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(w.MainBarcode, "555");
    EXPECT_EQ(stored(), (QStringList{"M1/111=F", "M1/555=T", "M2/666=F"}));

    // A failing write rolls the taking back too and keeps the edits.
    w.AddRow();
    // 666 still belongs to M2, so this save would take it away. The repeated 555 in the next row
    // breaks the save, and M2/666 must be there again afterwards.
    type(w, 2, "YPTM", "666");
    w.AddRow();
    type(w, 3, "YPTM", "555");  // twice in the list: the key refuses it
    prompter.clear();
    EXPECT_FALSE(w.Save());
    // Only the first five characters are fixed, 保存失败！; the rest of the text is not compared.
    EXPECT_EQ(prompter.last().text.left(5), QStringLiteral("保存失败！"));
    EXPECT_EQ(stored(), (QStringList{"M1/111=F", "M1/555=T", "M2/666=F"}));
    EXPECT_TRUE(w.rows().HasPendingUpdates());
    EXPECT_EQ(w.MainBarcode, "555") << "the stored list's main barcode";
    // Drops the edits kept after the failed save, so that leaving raises no question.
    w.rows().CancelUpdates();
    w.reject();
}

TEST_P(BarcodesTest, TheMedicineWindowTakesTheSavedMainBarcodeAsAPendingChange)
{
    // The medicine window's button opens the dialog through the window registry, so the
    // registration has to come before the click.
    RegisterMasterDataWindows();
    barcode("M2", "777");
    const struct {
        const char* what;
        bool tickMain;
        bool save;
        QString tm;  // the medicine's barcode after the dialog
    } cases[] = {{"saved with a main one", true, true, "777"},
                 {"saved without a main one", false, true, "OLD"},
                 {"left unsaved", true, false, "OLD"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Without stored barcodes the dialog starts with one row already ticked as main. The
        // handler can therefore type into row 0 and has to untick it only for the second case.
        db::exec(conn(), "DELETE FROM YP_YPDM WHERE YPBM='M1'");
        TFormZL_YP medicines(nullptr, *dm);
        select(medicines, "01");
        ASSERT_GE(medicines.table().rows().count(), 1);
        medicines.setCurrentRow(0);
        ASSERT_EQ(medicines.table().rows().value(0, "BM").toString(), "M1");
        ASSERT_TRUE(medicines.sideButtons[5]->isEnabled());
        // Set before the click because the click returns only once the dialog has closed; the
        // handler does the user's work in between.
        testkit::onNextModal([&](QWidget* d) {
            auto* w = qobject_cast<TFormZL_InputYPDM*>(d);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->windowTitle(), QStringLiteral("一品多码设置 - 品名:药M1"));
            type(*w, 0, "YPTM", "777");
            if (!c.tickMain)
                type(*w, 0, "MAIN", "F");
            if (c.save)
                w->btSave->click();
            // Needed by the case left unsaved, where the exit button asks before dropping the
            // typed barcode.
            prompter.answerYes();
            w->btExit->click();
        });
        medicines.sideButtons[5]->click();
        EXPECT_EQ(medicines.table().rows().value(0, "TM").toString(), c.tm);
        EXPECT_EQ(medicines.table().rows().HasPendingUpdates(), c.tm != "OLD") << "a pending change of the medicine";
        // Saving takes 777 from M2 even when the row is not main and TM stays OLD; left unsaved,
        // M2 keeps its one row.
        EXPECT_EQ(db::scalar(conn(), "SELECT COUNT(*) FROM YP_YPDM WHERE YPBM='M2'").toInt(), c.save ? 0 : 1);
        // A saved case has moved 777 to M1, so the barcode is given back to M2 for the next round.
        db::exec(conn(), "DELETE FROM YP_YPDM");
        barcode("M2", "777");
        medicines.table().rows().CancelUpdates();
        medicines.close();
    }
    // Takes the dialog out of the registry again so that the entry does not outlast this test.
    WindowRegistry::Unregister("TFormZL_InputYPDM");
}

TEST_P(BarcodesTest, TheInsuranceCodeIsPickedFromTheCatalogueByTheMedicinesName)
{
    RegisterPickerWindows();
    // Only the first name contains 药M1, so the picker, opened with the medicine's name as its
    // filter, must list exactly one entry.
    db::exec(conn(), "INSERT INTO YB_YPXX (ID, YbCode, YbName) VALUES ('1', 'YB7', '药M1片'), ('2', 'YB8', '别的')");
    TFormZL_YP medicines(nullptr, *dm);
    select(medicines, "01");
    medicines.setCurrentRow(0);
    const GridColumn& ybbm = medicines.DBGridEh1->columns()[medicines.DBGridEh1->columnOf("YBBM")];
    EXPECT_TRUE(ybbm.ellipsis) << "the column has its button";
    // Cancelling comes first, while YBBM is still empty, so the empty value proves that leaving
    // the picker changes nothing. The second round then picks YB7.
    for (const bool choose : {false, true}) {
        testkit::onNextModal([&](QWidget* d) {
            auto* w = qobject_cast<TFormChoiceYbCode*>(d);
            ASSERT_NE(w, nullptr);
            EXPECT_EQ(w->Edit_FilterContent->text(), QStringLiteral("药M1"));
            EXPECT_EQ(w->rows().count(), 1);
            QTest::keyClick(w, choose ? Qt::Key_O : Qt::Key_Escape, choose ? Qt::AltModifier : Qt::NoModifier);
            // If the key has not closed the picker, the matching button does, so the modal loop
            // ends either way.
            if (w->isVisible())
                w->findChild<QPushButton*>(choose ? "tbChoice" : "tbExit")->click();
        });
        medicines.EllipsisClick(0, "YBBM");
        EXPECT_EQ(medicines.table().rows().value(0, "YBBM").toString(), choose ? "YB7" : "") << choose;
        EXPECT_EQ(medicines.table().rows().HasPendingUpdates(), choose);
    }
    EXPECT_TRUE(db::scalar(conn(), "SELECT YBBM FROM BM_YP WHERE BM='M1'").toString().isEmpty()) << "pending until saved";
    medicines.table().rows().CancelUpdates();
}

INSTANTIATE_BOTH_KINDS(BarcodesTest);
