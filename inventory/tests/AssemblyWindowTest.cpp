/*
 * Tests put text into the boxes of the assembly window and the definition window, call the
 * handlers or signals by hand, and read the result from the document in memory or by SQL from the
 * tables. The expected amounts follow from the stock, definition and fee that the fixture inserts.
 * Messages collect in prompter, which is cleared before a step so that texts() holds what that
 * step said. Approval, saving and printing then work on the document the boxes filled.
 */
#include "AssemblyDefinitionForm.h"
#include "KC_ZZDForm.h"

#include "DataModuleTest.h"
#include "PdfText.h"
#include "db/Db.h"
#include "db/RowSet.h"
#include "print/CurrentPrinter.h"
#include "ui/DataGrid.h"

#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace inventory;

namespace {

// A store D1 with one warehouse K1 and its assembler E0; product P (by batch, fee 1.5) of three X
// (by batch, JJ 2) a unit, X in B1 (4 at 3, expiring first) and B2 (5 at 4); Q has no definition.
class AssemblyWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->OperatorName = "张三";
        dm->OperatorCode = "E0";
        dm->OperatorDept = "D1";
        dm->MachineCode = "01";
        // The session date turns up in the results: it gives a batch product its batch 20240301
        // and, in the tests with a shelf life, its production date 2024-03-01.
        dm->SessionDate = QDate(2024, 3, 1);
        dm->Settings.PriceDecimals = 3;
        dm->Settings.QtyDecimals = 2;
        db::exec(conn(), "insert into BM_BM (BM, MC, FL, CC, LX, QY_FLAG) values ('D1', '门店', '*', 0, '自营', 'T')");
        db::exec(conn(), "insert into BM_CK (BM, MC, BMBM, QY_FLAG) values ('K1', '常温库', 'D1', 'T')");
        db::exec(conn(), "insert into BM_YG (BM, MC, BMBM, QY_FLAG, GW) values ('E0', '张三', 'D1', 'T', '库管岗')");
        // CB_FLAG tells the products apart: P with A takes a typed batch, while Q with M is kept
        // as one row and its batch box is read-only. FY is the fee for one unit, so two of P cost
        // 3. JP holds the short code the tests type, ZHZ for P and MQ for Z.
        db::exec(conn(), "insert into BM_YP (BM, MC, JP, QY_FLAG, YXQX, CB_FLAG, JJ, FY, JLDW) values "
                         "('P', '组合装', 'ZHZ', 'T', 0, 'A', 0, 1.5, '套'), ('X', '阿莫西林', 'AMXL', 'T', 360, 'A', 2, 0, '盒'), "
                         "('Z', '棉签', 'MQ', 'T', 0, 'N', 1, 0, '包'), ('Q', '单品', 'DP', 'T', 0, 'M', 0, 0, '盒')");
        db::exec(conn(), "insert into YP_ASS (YPBM, ASS_YPBM, YPMC, JLDW, ASS_NUM) values ('P', 'X', '阿莫西林', '盒', 3)");
        // The stock value is quantity times cost, 4 x 3 = 12 for B1 and 5 x 4 = 20 for B2. KCSL
        // and KYSL start equal because both take :sl.
        for (const auto& [batch, kysl, cbjj, expires] :
             {std::tuple{"B1", 4.0, 3.0, QDate(2025, 1, 1)}, std::tuple{"B2", 5.0, 4.0, QDate(2025, 6, 1)}})
            db::exec(conn(), "insert into KC_KCDTB (BMBM, CKBM, CKMC, YPBM, SCPH, RKPH, KCSL, KYSL, KCJE, CBJJ, YXQZ) "
                             "values ('D1', 'K1', '常温库', 'X', :ph, '', :sl, :sl, :je, :cb, :yx)",
                     {{"ph", batch}, {"sl", kysl}, {"je", kysl * cbjj}, {"cb", cbjj}, {"yx", QDateTime(expires, QTime(0, 0))}});
    }
    // Setting the text does not leave the box, so the exit handler is called directly. An ID not
    // yet stored gives a new document, so each test uses its own.
    void open(TFormKC_ZZD& w, const QString& id)
    {
        w.Edit_ID->setText(id);
        w.Edit_IDExit();
    }
    // Each line reads as drug, batch, quantity x price = amount. QString::number drops trailing
    // zeros, so 3.0 prints as 3, and an empty batch leaves two spaces.
    QStringList lines(TFormKC_ZZD& w)
    {
        const RowSet& l = w.document().lines();
        QStringList out;
        const auto n = [](const QVariant& v) { return QString::number(v.toDouble()); };
        for (int r = 0; r < l.count(); ++r)
            out << QString("%1 %2 %3x%4=%5")
                       .arg(l.value(r, "YPBM").toString(), l.value(r, "SCPH").toString(), n(l.value(r, "SL")),
                            n(l.value(r, "DJ")), n(l.value(r, "JE")));
        return out;
    }
    double header(TFormKC_ZZD& w, const char* column) { return w.document().headerValue(column).toDouble(); }
    double stockOf(const char* drug, const char* batch)
    {
        return db::scalar(conn(), "select KYSL from KC_KCDTB where YPBM=:yp and SCPH=:ph", {{"yp", drug}, {"ph", batch}})
            .toDouble();
    }
};

}  // namespace

// The product fills the header and, by its quantity, the lines; the fee follows the quantity,
// a typed fee stays until the quantity changes; a deleted line lowers the cost at once; saved and
// approved, the components leave and the product enters at its cost.
TEST_P(AssemblyWindowTest, TheProductAndItsQuantityFillTheDocument)
{
    TFormKC_ZZD w(nullptr, *dm, false);
    open(w, "Z1");
    ASSERT_TRUE(w.document().isOpen());
    EXPECT_EQ(w.document().lines().count(), 0) << "a new assembly starts without lines";
    EXPECT_EQ(w.document().headerValue("CKBM").toString(), "K1");
    prompter.clear();
    w.DBEdit_BM->setText("ZHZ");
    // setText clears the modified flag and does not emit editingFinished, so the flag is set after
    // the text and the signal is sent by hand. Swapping the first two steps would lose the flag.
    w.DBEdit_BM->setModified(true);
    Q_EMIT w.DBEdit_BM->editingFinished();
    EXPECT_EQ(w.document().headerValue("YPBM").toString(), "P");
    EXPECT_EQ(w.document().headerValue("SCPH").toString(), "20240301");
    EXPECT_EQ(w.document().headerValue("JLDW").toString(), "套");
    EXPECT_EQ(header(w, "SL"), 1);
    EXPECT_EQ(header(w, "FY"), 1.5);
    // One P needs 3 X, and B1 holds 4 and expires first, so it covers them alone: 3 x 3 = 9. The
    // fee of 1.5 brings the header to 10.5.
    EXPECT_EQ(lines(w), QStringList{"X B1 3x3=9"});
    EXPECT_EQ(header(w, "JE"), 10.5);
    EXPECT_TRUE(w.DBEdit_PH->isReadOnly() == false) << "a batch product takes a typed batch";

    w.DBEdit_SL->setText("2");
    w.DBEdit_SL->setModified(true);
    Q_EMIT w.DBEdit_SL->editingFinished();
    // Two P need 6 X: B1 gives its 4 for 12, B2 the other 2 for 8. With the fee of 2 x 1.5 = 3 the
    // amount is 23, and 23 / 2 gives the unit price 11.5.
    EXPECT_EQ(lines(w), QStringList({"X B1 4x3=12", "X B2 2x4=8"}));
    EXPECT_EQ(header(w, "FY"), 3);
    EXPECT_EQ(header(w, "JE"), 23);
    EXPECT_EQ(header(w, "DJ"), 11.5);
    EXPECT_EQ(w.DBEdit_JE->text(), "23.00");
    w.DBEdit_FY->setText("5");
    w.DBEdit_FY->setModified(true);
    Q_EMIT w.DBEdit_FY->editingFinished();
    EXPECT_EQ(header(w, "JE"), 25);
    EXPECT_EQ(header(w, "FY"), 5);
    // The quantity is 2 already, so entering it recalculates the fee even when the number does not
    // change.
    w.QuantityEntered(2);
    EXPECT_EQ(header(w, "FY"), 3) << "the quantity replaces a typed fee";

    // Lines count from 0, so this deletes the B2 line. The rest is 12 + 3 = 15, and 15 / 2 = 7.5;
    // the B1 line is not topped up to the 6 the definition asks for.
    w.setCurrentLine(1);
    w.navDeleteClick();
    EXPECT_EQ(lines(w), QStringList{"X B1 4x3=12"});
    EXPECT_EQ(header(w, "JE"), 15);
    EXPECT_EQ(header(w, "DJ"), 7.5);
    EXPECT_EQ(prompter.count(), 0) << prompter.texts().join('|').toStdString();

    prompter.clear();
    // No save was clicked before, so the approval has to bring the document into the tables
    // itself, and one message covers both.
    w.btOK->click();
    EXPECT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    EXPECT_EQ(stockOf("X", "B1"), 0);
    // B2 keeps its 5 because its line was deleted before approval. P comes in with the document's
    // quantity 2 and amount 15, fee included.
    EXPECT_EQ(stockOf("X", "B2"), 5);
    EXPECT_EQ(stockOf("P", "20240301"), 2);
    EXPECT_EQ(db::scalar(conn(), "select KCJE from KC_KCDTB where YPBM='P'").toDouble(), 15);
    prompter.clear();
    w.btNotOK->click();
    EXPECT_EQ(prompter.texts(), QStringList{"取消审核成功！"});
    EXPECT_EQ(stockOf("X", "B1"), 4);
    EXPECT_EQ(stockOf("P", "20240301"), 0);
}

// A product without definition leaves the document without lines, and the save says so.
TEST_P(AssemblyWindowTest, AProductWithoutDefinitionCannotBeSaved)
{
    TFormKC_ZZD w(nullptr, *dm, false);
    open(w, "Z2");
    prompter.clear();
    w.ProductEntered("Q", true);
    EXPECT_EQ(prompter.texts(), QStringList{"该药品无组装信息！"});
    EXPECT_EQ(w.document().lines().count(), 0);
    EXPECT_TRUE(w.DBEdit_PH->isReadOnly()) << "a product of one row takes no batch";
    prompter.clear();
    // A missing definition is only reported at the entry, and the product stays in the header; it
    // is the save that refuses, because there are no lines.
    w.tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"还没有填写组装药品明细呢！"});
    prompter.clear();
    w.ProductEntered("nothing", false);
    EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的药品！"});
    // A search without a hit leaves the product chosen before, so a mistyped text does not empty
    // the header.
    EXPECT_EQ(w.document().headerValue("YPBM").toString(), "Q");
}

// A typed quantity of a batch line spreads over the batches, the lower batch first within one
// expiry, the rest without batch at 0.
TEST_P(AssemblyWindowTest, ATypedLineQuantitySpreadsOverTheBatches)
{
    TFormKC_ZZD w(nullptr, *dm, false);
    open(w, "Z3");
    w.ProductEntered("P", true);
    ASSERT_EQ(w.document().lines().count(), 1);
    auto* model = w.grid().view()->model();
    // Writing through the view's model stands for typing into the grid cell. The column is looked
    // up by name in the row set, which relies on the model using the same column order.
    model->setData(model->index(0, w.document().lines().columnIndex("SL")), "12", Qt::EditRole);
    // 12 is split into 4 from B1, 5 from B2 and 3 left over. The leftover line has no batch and no
    // price, so the cost is 12 + 20 + 0, and the fee of 1.5 makes 33.5.
    EXPECT_EQ(lines(w), QStringList({"X B1 4x3=12", "X B2 5x4=20", "X  3x0=0"}));
    EXPECT_EQ(header(w, "JE"), 33.5);
}

// The definition: a quantity of 0 stops the save and the fee stays unwritten; a typed component
// gets quantity 1; an empty grid saved removes the definition and writes the fee.
TEST_P(AssemblyWindowTest, TheDefinitionSavesRowsAndFeeTogether)
{
    auto fee = [&] { return db::scalar(conn(), "select FY from BM_YP where BM='P'").toDouble(); };
    auto rows = [&] { return db::scalar(conn(), "select count(*) from YP_ASS where YPBM='P'").toInt(); };
    {
        auto d = TFormYPAssemble::CreateFor(nullptr, *dm, "P");
        EXPECT_TRUE(d->windowTitle().endsWith(" － 品名：组合装 单位：套")) << d->windowTitle().toStdString();
        ASSERT_EQ(d->rows().count(), 1);
        const int row = d->rows().Append();
        d->SetComponentText(row, "MQ", false);
        EXPECT_EQ(d->rows().value(row, "ASS_YPBM").toString(), "Z");
        EXPECT_EQ(d->rows().value(row, "ASS_NUM").toDouble(), 1);
        // The fee box is changed too, so the refused save can be seen to write neither part: the
        // stored fee stays 1.5 and the row count 1.
        d->rows().setValue(row, "ASS_NUM", 0);
        d->DBEdit1->setText("2.5");
        prompter.clear();
        d->tbSaveClick();
        EXPECT_EQ(prompter.texts(), QStringList{"当前行的[数量]还没有填写呢！"});
        EXPECT_EQ(fee(), 1.5);
        EXPECT_EQ(rows(), 1);
        const int empty = d->rows().Append();
        // With this quantity filled, the blank row is the only faulty one. It lacks both code and
        // quantity, and the code is the one reported.
        d->rows().setValue(row, "ASS_NUM", 2);
        prompter.clear();
        d->tbSaveClick();
        EXPECT_EQ(prompter.texts(), QStringList{"当前行的[药品编码]还没有填写呢！"}) << "a row missing both";
        d->rows().Remove(empty);
        prompter.clear();
        d->tbSaveClick();
        EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
        EXPECT_EQ(fee(), 2.5);
        EXPECT_EQ(rows(), 2);
        prompter.clear();
        d->SetComponentText(0, "none", false);
        EXPECT_EQ(prompter.texts(), QStringList{"无符合条件的药品！"});
    }
    auto d = TFormYPAssemble::CreateFor(nullptr, *dm, "P");
    // Removing a row moves the later ones up, so index 0 is removed until none is left.
    while (d->rows().count() > 0)
        d->rows().Remove(0);
    prompter.clear();
    d->tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(rows(), 0);
}

// The shipped keys of the assembly reach the product's boxes while the document is unapproved;
// approved, they leave the focus where it is.
TEST_P(AssemblyWindowTest, ShippedKeysMoveTheFocusToTheProductBoxes)
{
    TFormKC_ZZD w(nullptr, *dm, false);
    w.show();
    open(w, "Z5");
    w.ProductEntered("P", true);
    const struct {
        Qt::Key key;
        QLineEdit* target;
    } cases[] = {
        {Qt::Key_Y, w.DBEdit_BM}, {Qt::Key_P, w.DBEdit_PH}, {Qt::Key_L, w.DBEdit_SL}, {Qt::Key_E, w.DBEdit_FY}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target->objectName().toStdString());
        // The focus goes back to the grid each time, so that the box reached by the previous key
        // cannot pass for this one's target.
        w.grid().view()->setFocus();
        QTest::keyClick(w.grid().view(), c.key, Qt::ControlModifier);
        EXPECT_EQ(w.focusWidget(), c.target);
    }
    prompter.clear();
    w.btOK->click();
    ASSERT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target->objectName().toStdString());
        w.grid().view()->setFocus();
        QTest::keyClick(w.grid().view(), c.key, Qt::ControlModifier);
        EXPECT_EQ(w.focusWidget(), w.grid().view());
    }
}

// A typed expiry is kept only for a product with a shelf life; an empty production date follows
// from it, a filled one stays.
TEST_P(AssemblyWindowTest, TheExpiryDatesAnEmptyProductionDate)
{
    db::exec(conn(), "update BM_YP set YXQX=365 where BM='P'");
    // Where the expiry sets the production date, the shelf life is subtracted: 2025-03-01 less 365
    // days is 2024-03-01, less 30 days 2025-01-30. In the by-batch case the date was already set
    // from the session date at the entry and stays. With a shelf life of 0 neither date is kept.
    const struct {
        const char* name;
        const char* cb;  // the product's cost method
        int shelfLife;
        const char* expiry;  // kept, "" none
        const char* made;    // SCRQ afterwards, "" none
    } cases[] = {
        {"by batch: dated at the entry", "A", 365, "2025-03-01", "2024-03-01"},
        {"one row: dated from the expiry", "M", 365, "2025-03-01", "2024-03-01"},
        {"one row, a shorter shelf life", "M", 30, "2025-03-01", "2025-01-30"},
        {"no shelf life takes no expiry", "M", 0, "", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        db::exec(conn(), "update BM_YP set CB_FLAG=:cb, YXQX=:yx where BM='P'", {{"cb", c.cb}, {"yx", c.shelfLife}});
        TFormKC_ZZD w(nullptr, *dm, false);
        open(w, QString("E%1").arg(++n));
        w.ProductEntered("P", true);
        w.DBEdit_YXQZ->setText("2025-03-01");
        w.DBEdit_YXQZ->setModified(true);
        Q_EMIT w.DBEdit_YXQZ->editingFinished();
        // A null date becomes an empty string, which compares equal to the "" in the table.
        const auto day = [&](const char* column) {
            const QVariant v = w.document().headerValue(column);
            return v.isNull() ? QString() : db::toDateTime(v).date().toString("yyyy-MM-dd");
        };
        EXPECT_EQ(day("YXQZ"), c.expiry);
        EXPECT_EQ(day("SCRQ"), c.made);
        EXPECT_EQ(w.DBEdit_YXQZ->text(), c.expiry);
    }
}

// Saved once approved, the assembly writes its note and the product's expiry and nothing else:
// not what the window changed beside them, not the summary, not the stock.
TEST_P(AssemblyWindowTest, AnApprovedSaveWritesOnlyTheNoteAndTheExpiry)
{
    db::exec(conn(), "update BM_YP set YXQX=365 where BM='P'");
    TFormKC_ZZD w(nullptr, *dm, false);
    open(w, "Z6");
    w.ProductEntered("P", true);
    prompter.clear();
    w.btOK->click();
    ASSERT_EQ(prompter.texts(), QStringList{"审核通过成功！"});
    // The note and the expiry are left out of this text, since they are the columns the save may
    // change.
    const auto stored = [&] {
        db::Query q(conn(), "select FY, JE, DJ, ZY, SCPH, SL from ASS_ZB where ID='Z6'");
        q.exec();
        QStringList out;
        if (q.next())
            for (int i = 0; i < 6; ++i)
                out << q.value(i).toString();
        db::Query l(conn(), "select SL, DJ, JE, SCPH from ASS_MX where ID='Z6' order by NB");
        l.exec();
        while (l.next())
            out << l.value(0).toString() + "/" + l.value(1).toString() + "/" + l.value(2).toString() + "/" +
                       l.value(3).toString();
        return out.join('|');
    };
    // YXQZ is part of the text, so a new expiry in the document must not reach the product's stock
    // row.
    const auto stock = [&] {
        db::Query q(conn(), "select YPBM, SCPH, KCSL, KCJE, YXQZ from KC_KCDTB order by YPBM, SCPH");
        q.exec();
        QStringList out;
        while (q.next())
            out << q.value(0).toString() + q.value(1).toString() + ":" + q.value(2).toString() + "/" +
                       q.value(3).toString() + "/" + q.value(4).toString();
        return out.join('|');
    };
    const QString storedBefore = stored(), stockBefore = stock();

    EXPECT_TRUE(w.DBMemo_BZ->isEnabled()) << "the note stays editable";
    w.DBMemo_BZ->setPlainText("批号已核对");
    w.DBEdit_YXQZ->setText("2026-06-30");
    w.DBEdit_YXQZ->setModified(true);
    Q_EMIT w.DBEdit_YXQZ->editingFinished();
    // What else a window might have changed stays as stored.
    w.document().setHeaderValue("FY", 99);
    // These values are set in the document and not through the boxes, so it is the save that has
    // to leave them out.
    w.document().setHeaderValue("SCPH", "XX");
    w.document().lines().setValue(0, "JE", 1);
    prompter.clear();
    w.tbSaveClick();
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    db::Query q(conn(), "select BZ, YXQZ, SCRQ, SH from ASS_ZB where ID='Z6'");
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "批号已核对");
    EXPECT_EQ(db::toDateTime(q.value(1)).date(), QDate(2026, 6, 30));
    // The new expiry less 365 days would be 2025-06-30; a production date already filled is not
    // recalculated.
    EXPECT_EQ(db::toDateTime(q.value(2)).date(), QDate(2024, 3, 1)) << "the production date as stored";
    EXPECT_EQ(q.value(3).toString(), "T");
    EXPECT_EQ(stored(), storedBefore);
    EXPECT_EQ(stock(), stockBefore) << "the save touches no stock";
}

// Printed without preview through the shipped format, the assembly names its product and its
// components.
TEST_P(AssemblyWindowTest, PrintsTheProductAndItsComponents)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("assembly.pdf");
    report::CurrentPrinter().outputFile = pdf;
    // CurrentPrinter() hands back shared state. The guard resets it on each way out, a failed
    // ASSERT included, or later prints would go to a file in a deleted directory.
    const auto restore = qScopeGuard([] { report::CurrentPrinter() = report::PrinterChoice(); });
    ASSERT_EQ(db::exec(conn(), "update GG_PZ set Preview='F' where ShortName='ASS'"), 1) << "the shipped row";
    TFormKC_ZZD w(nullptr, *dm, false);
    open(w, "Z7");
    w.ProductEntered("P", true);
    w.QuantityEntered(2);
    prompter.clear();
    (void)w.LoadPrintFormat();
    w.tbPrintClick();
    EXPECT_EQ(prompter.texts(), QStringList{"打印完成！"});
    // The print has to store the document first: quantity 2 gives two lines, from B1 and B2. Their
    // 12 + 8 and the fee of 3 make the 23.00 looked for in the PDF.
    EXPECT_EQ(db::scalar(conn(), "select count(*) from ASS_MX where ID='Z7'").toInt(), 2) << "saved first";
    const QString printed = testkit::PdfPageTexts(pdf).join('\n');
    for (const char* shown : {"组装单", "组合装", "20240301", "阿莫西林", "B1", "B2", "组装金额：23.00"})
        EXPECT_TRUE(printed.contains(QString::fromUtf8(shown))) << shown << "\n" << printed.toStdString();
}

// Enter in the fee box moves on instead of closing the definition.
TEST_P(AssemblyWindowTest, EnterInTheDefinitionMovesOn)
{
    auto d = TFormYPAssemble::CreateFor(nullptr, *dm, "P");
    d->show();
    d->DBEdit1->setFocus();
    QTest::keyClick(d->DBEdit1, Qt::Key_Return);
    EXPECT_TRUE(d->isVisible());
    // Staying visible is not enough, since a key that did nothing would pass as well; the focus
    // must have left the box.
    EXPECT_NE(d->focusWidget(), d->DBEdit1);
    EXPECT_EQ(prompter.count(), 0);
}

INSTANTIATE_BOTH_KINDS(AssemblyWindowTest);
