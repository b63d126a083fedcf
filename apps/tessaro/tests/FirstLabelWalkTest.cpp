// A new account set to its first labels and price tags: the medicine entered through its windows,
// 条码打印 from the menu, its code typed into the list, 生成[&G] answered Yes, 打印[&P] to a PDF that a
// barcode decoder reads back; then 价签打印, the new barcode scanned into the box and one tag printed.
#include "NewMedicine.h"
#include "NewSet.h"

#include "app/MainForm.h"
#include "db/Db.h"
#include "lists/ListPaging.h"
#include "print/CurrentPrinter.h"
#include "print/PrintLabelForms.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

class FirstLabelWalkTest : public newset::WalkTest {};

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

TEST_P(FirstLabelWalkTest, ANewMedicineGetsItsBarcodeLabelAndItsPriceTag)
{
    newset::LogInAdministrator(*dm);
    std::vector<std::unique_ptr<QWidget>> open;
    const QString medicine = newset::EnterFirstMedicine(*dm, prompter, open);
    ASSERT_FALSE(medicine.isEmpty());
    db::exec(conn(), "update BM_YP set LSJ = 12.5 where BM = :bm", {{"bm", medicine}});
    // The shop prints labels and tags straight to its printer: here a PDF file.
    db::exec(conn(), "update GG_PZ set Preview = 'F' where ShortName in ('YPTM', 'YPJQ')");
    QTemporaryDir dir;
    const report::PrinterChoice before = report::CurrentPrinter();
    report::CurrentPrinter().outputFile = QDir(dir.path()).filePath("labels.pdf");

    RegisterPrintLabelWindows();
    TFormMain main;
    main.show();
    dm->MainForm = &main;
    auto* labels = newset::OpenFromMenu<TFormPrintTM>(*dm, main, "FZ_PrintTM");
    ASSERT_TRUE(labels);
    labels->DBNavigator1[4]->click();  // 插入
    QTableView* grid = labels->DBGridEh1->view();
    grid->setFocus();
    grid->setCurrentIndex(labels->DBGridEh1->model()->index(0, labels->SQL_TMDY.columnIndex("YPBM")));
    // The first key opens the cell's editor, which takes the rest.
    QTest::keyClicks(grid, medicine.left(1));
    QTest::keyClicks(QApplication::focusWidget(), medicine.mid(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(labels->SQL_TMDY.value(0, "YPBM").toString(), medicine) << prompter.texts().join("|").toStdString();

    prompter.clear();
    prompter.answerYes();
    labels->tbGenerate->trigger();  // 生成[&G] (格式[&G] shares the letter)
    const QString barcode = InStoreBarcode(medicine);
    EXPECT_EQ(db::scalar(conn(), "select TM from BM_YP where BM = :bm", {{"bm", medicine}}).toString(), barcode);
    prompter.clear();
    QTest::keyClick(newset::Focused(labels), Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("打印完成！")});
    run("pdftoppm", {"-r", "300", "-png", QDir(dir.path()).filePath("labels.pdf"), QDir(dir.path()).filePath("label")});
    const QStringList pages = QDir(dir.path()).entryList({"label*.png"});
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(run("zbarimg", {"-q", "--raw", QDir(dir.path()).filePath(pages.first())}), barcode);
    labels->close();

    report::CurrentPrinter().outputFile = QDir(dir.path()).filePath("tags.pdf");
    auto* tags = newset::OpenFromMenu<TFormPrintJQ>(*dm, main, "FZ_PrintJQ");
    ASSERT_TRUE(tags);
    tags->Edit_TM->setFocus();
    QTest::keyClicks(tags->Edit_TM, barcode);
    QTest::keyClick(tags->Edit_TM, Qt::Key_Return);
    ASSERT_EQ(tags->SQL_TMDY.count(), 1);
    prompter.clear();
    QTest::keyClick(newset::Focused(tags), Qt::Key_P, Qt::AltModifier);
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("打印完成！")});
    const QString name = tags->SQL_TMDY.value(0, "YPMC").toString();
    const QString printed = run("pdftotext", {QDir(dir.path()).filePath("tags.pdf"), "-"});
    EXPECT_EQ(printed.count(name), 1) << printed.toStdString();
    EXPECT_TRUE(printed.contains("12.50"));
    report::CurrentPrinter() = before;
    tags->close();
    dm->MainForm = nullptr;
}

INSTANTIATE_BOTH_KINDS(FirstLabelWalkTest);

}  // namespace
