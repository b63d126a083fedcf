// The card issue dialog on both kinds: a new member's first card, typed card numbers (taken,
// refused, orphans), the validity days, the history boxes, the one-transaction save and the
// reader simulators for writing a card and reading an identity card.
#include "members/HY_Card_SaleForm.h"

#include "devices/CardReader.h"
#include "devices/CardReaderLibraries.h"

#include "DataModuleTest.h"
#include "Modal.h"

#include "base/IniFile.h"
#include "db/Db.h"
#include "ui/DataGrid.h"
#include "ui/WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>

namespace {

// Drives the card issue dialog through its own widgets and handlers, then checks the results in up
// to three places: the dialog's row sets, the messages the prompter recorded, and the database
// tables. The expected codes and texts rest on the few rows the fixture seeds before each test.
// Messages pile up in the prompter, so a test that opens several dialogs clears it between steps.
// Answers to a question are queued before the call that asks it. Reader tests also place a
// simulator and its card file in the program folder.
QDateTime day(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

class CardSaleTest : public testkit::DataModuleTest {
protected:
    CardSaleTest() : DataModuleTest(testkit::Contents::BaseData) {}
    void prepare() override
    {
        DataModuleTest::prepare();
        // The fixed date makes the validity dates exact: 365 days from 2024-03-01 is 2025-03-01.
        dm->SessionDate = QDate(2024, 3, 1);
        dm->OperatorName = "张店员";
        dm->OperatorCode = "Y01";
        dm->OperatorDept = "01";
        // Leftover base rows would change the category count, the highest discount and the card
        // counts, so these tables start empty.
        for (const char* t : {"HY_CARD", "BM_HYJB", "BM_DWLB"})
            db::exec(conn(), QString("delete from ") + t);
        // Members share this table with other DWLX kinds, whose rows stay.
        db::exec(conn(), "delete from BM_WLDW where DWLX=3");
        db::exec(conn(), "insert into BM_DWLB (BM, MC, CC, LX, QY_FLAG) values ('H', '会员', 0, 3, 'T'), "
                         "('H01', '普通会员', 1, 3, 'T'), ('H02', '停用类', 1, 3, 'F')");
        // The two levels differ in discount, price name and both flags, so a test can tell which
        // level's terms were copied.
        db::exec(conn(), "insert into BM_HYJB (BM, MC, ZK, JG, SB_FLAG, SJ_FLAG, QY_FLAG) values "
                         "('01', '银卡', 95, '会员价', 'T', 'F', 'T'), ('02', '金卡', 90, '售价一', 'F', 'T', 'T')");
        // M1 brings a stored history of two entries; H010001 occupies the first code of H01, which
        // pushes the next one to H010002.
        db::exec(conn(), "insert into BM_WLDW (BM, MC, LB, DWLX, QY_FLAG, JWBS) values "
                         "('M1', '王会员', 'H', 3, 'T', '糖尿病、心脏病'), ('H010001', '已有', 'H01', 3, 'T', '')");
        // C1 belongs to M1. C9 names M9, a member not inserted here, which makes it the orphan.
        db::exec(conn(), "insert into HY_CARD (CARD, KHBM, KHMC, STATE) values ('C1', 'M1', '王会员', '在用'), "
                         "('C9', 'M9', '已删', '在用')");
    }
    // The simulators are loaded from the test's own folder, and Windows does not let a loaded
    // library file be deleted, so they are released before the base teardown.
    void TearDown() override
    {
        cardreaders::FreeCardLibraries();
        DataModuleTest::TearDown();
    }
    // The condition is joined into the statement as SQL text; values to be bound go in params.
    int cards(const QString& where, const QList<QPair<QString, QVariant>>& params = {})
    {
        return db::scalar(conn(), "select count(*) from HY_CARD where " + where, params).toInt();
    }
    // Selects by the code stored as item data, then calls the change handler directly instead of
    // counting on a signal from setCurrentIndex.
    static void chooseCategory(TFormHY_Card_Sale& w, const QString& code)
    {
        w.Combo_LB->setCurrentIndex(w.Combo_LB->findData(code));
        w.LBChange();
    }
    // A simulator copied into the program folder, holding the card given.
    void useReader(const QString& type, const QString& vendorFile, const QByteArray& card)
    {
        const QString file = cardreaders::LibraryFile(vendorFile);
        const QString target = QDir(folder.path()).filePath(file);
        // The library name can include a subfolder, as for the DKQ-116D reader, and QFile::copy
        // does not create folders.
        QDir().mkpath(QFileInfo(target).path());
        // QFile::copy refuses to overwrite, so the same reader can be set up once per folder. A
        // failed assertion leaves this helper but not the calling test.
        ASSERT_TRUE(QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath("cardsim/" + file), target));
        // The card content lies beside the library under the same name plus ".card". It is flushed
        // and closed when f goes out of scope, before a dialog reads it.
        QFile f(target + ".card");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(card);
        dm->Settings.CardType = type;
        dm->Settings.CardPort = "COM1";
    }
    // A missing file and an empty card both give empty bytes.
    QByteArray cardFile(const QString& vendorFile)
    {
        QFile f(QDir(folder.path()).filePath(cardreaders::LibraryFile(vendorFile) + ".card"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

}  // namespace

TEST_P(CardSaleTest, ANewMembersFirstCardIsNumberedLikeTheCodeAndSavedWithIt)
{
    TFormHY_Card_Sale w(nullptr, *dm, QString());
    EXPECT_EQ(w.windowTitle(), "发放会员卡");
    EXPECT_TRUE(w.isNewMember());
    EXPECT_EQ(w.Combo_LB->itemText(0), "会员");
    EXPECT_EQ(w.Combo_LB->itemText(1), "    普通会员") << "indented by its level; disabled categories left out";
    EXPECT_EQ(w.Combo_LB->count(), 2);
    RowSet& m = w.Member();
    // Level 01 has 95 and level 02 has 90, so 01 is preset.
    EXPECT_EQ(m.value(0, "HYJB").toString(), "01") << "the level with the highest discount";
    EXPECT_EQ(m.value(0, "LLBM").toString(), "01");
    EXPECT_EQ(m.value(0, "LLR").toString(), "Y01");
    EXPECT_EQ(m.value(0, "DWLX").toInt(), 3);
    EXPECT_EQ(m.value(0, "XYTS").toInt(), 360);
    EXPECT_EQ(m.value(0, "SJ_FLAG").toString(), "T");

    // The category gives the next free code of that category (H010001 is taken).
    chooseCategory(w, "H01");
    EXPECT_EQ(w.Edit_BM->text(), "H010002");
    ASSERT_EQ(w.Cards().count(), 1);
    EXPECT_EQ(w.Cards().value(0, "CARD").toString(), "H010002");
    EXPECT_EQ(db::toDateTime(w.Cards().value(0, "FKRQ")), day(2024, 3, 1));
    EXPECT_EQ(db::toDateTime(w.Cards().value(0, "YXQZ")), day(2025, 3, 1)) << "365 days";
    EXPECT_EQ(w.Cards().value(0, "STATE").toString(), "在用");
    EXPECT_EQ(w.Cards().value(0, "CZY").toString(), "张店员");

    // The level copies its terms; the name its initials.
    w.Combo_HYJB->setCurrentIndex(w.Combo_HYJB->findData("02"));
    // Each term checked below differs from the preset level 01, so a copy that did not happen
    // would show.
    w.HYJBChange();
    EXPECT_EQ(m.value(0, "SYZK").toDouble(), 90);
    EXPECT_EQ(m.value(0, "SYJG").toString(), "售价一");
    EXPECT_EQ(m.value(0, "SB_FLAG").toString(), "F");
    EXPECT_EQ(m.value(0, "SJ_FLAG").toString(), "T");
    EXPECT_EQ(w.Combo_SYJG->currentText(), "售价一");
    w.Edit_MC->setText("李四");
    EXPECT_EQ(m.value(0, "JP").toString(), "LS");

    // Save returns false when it succeeded and true when it was refused or failed. Its argument
    // set to true suppresses the success message.
    EXPECT_FALSE(w.Save(false));
    EXPECT_EQ(prompter.texts(), QStringList{"保存成功！"});
    EXPECT_EQ(db::scalar(conn(), "select MC from BM_WLDW where BM='H010002'").toString(), "李四");
    EXPECT_EQ(db::scalar(conn(), "select KHMC from HY_CARD where CARD='H010002' and KHBM='H010002'").toString(), "李四");
    EXPECT_FALSE(w.isNewMember());
}

TEST_P(CardSaleTest, ASaveChecksTheMemberAndDropsCardsWithoutNumber)
{
    // Each case leaves exactly one required field empty, so the message must name that field.
    const struct {
        const char *lb, *bm, *mc, *message;
    } cases[] = {
        {"", "N1", "甲", "当前行的[会员类别]还没有填写呢！"},
        {"H01", "", "甲", "当前行的[会员编码]还没有填写呢！"},
        {"H01", "N1", "", "当前行的[会员名称]还没有填写呢！"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        prompter.clear();
        TFormHY_Card_Sale w(nullptr, *dm, QString::fromUtf8(c.bm));
        // Written straight into the row set: going through the category handler would produce a
        // code and spoil the case with the empty one.
        w.Member().setValue(0, "LB", QString::fromUtf8(c.lb));
        w.Member().setValue(0, "MC", QString::fromUtf8(c.mc));
        EXPECT_TRUE(w.Save(false));
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(prompter.last().caption, "提示：");
        EXPECT_EQ(db::scalar(conn(), "select count(*) from BM_WLDW where BM='N1'").toInt(), 0);
    }

    // A cleared number: the member alone.
    prompter.clear();
    // A code not yet in the table becomes both the new member's code and the number of the first
    // card.
    TFormHY_Card_Sale w(nullptr, *dm, "N2");
    ASSERT_EQ(w.Cards().count(), 1);
    EXPECT_EQ(w.Cards().value(0, "CARD").toString(), "N2");
    w.Member().setValue(0, "LB", "H01");
    w.Edit_MC->setText("乙");
    w.Cards().setValue(0, "CARD", QString());
    EXPECT_FALSE(w.Save(true));
    EXPECT_EQ(prompter.count(), 0) << "silent";
    EXPECT_EQ(db::scalar(conn(), "select MC from BM_WLDW where BM='N2'").toString(), "乙");
    EXPECT_EQ(cards("KHBM='N2'"), 0);
    // The row without a number leaves the dialog's list too, not just the save.
    EXPECT_EQ(w.Cards().count(), 0);
}

TEST_P(CardSaleTest, ATypedNumberIsTakenRefusedForAnyMemberOrFreedFromAnOrphan)
{
    // Another member's card, and the member's own: refused, naming the member.
    for (const char* member : {"N1", "M1"}) {
        SCOPED_TRACE(member);
        prompter.clear();
        TFormHY_Card_Sale w(nullptr, *dm, member);
        // M1 already holds C1 in the list, so the number is tried on a freshly appended last row
        // for both members.
        w.AppendCard();
        const int row = w.Cards().count() - 1;
        const QString before = w.Cards().value(row, "CARD").toString();
        EXPECT_FALSE(w.SetCardNumber(row, "C1"));
        EXPECT_EQ(prompter.texts(), QStringList{"该卡号已被[M1-王会员]使用!"});
        EXPECT_EQ(prompter.last().caption, "提示：");
        EXPECT_EQ(prompter.last().flags & mb::IconWarning, unsigned(mb::IconWarning));
        EXPECT_EQ(w.Cards().value(row, "CARD").toString(), before);
        // An empty text leaves the number.
        EXPECT_FALSE(w.SetCardNumber(row, ""));
        EXPECT_EQ(w.Cards().value(row, "CARD").toString(), before);
        // Still one message: the empty text was turned down without a word.
        EXPECT_EQ(prompter.count(), 1);
    }

    // A free number is taken; an orphan's row goes at once, before any save.
    prompter.clear();
    TFormHY_Card_Sale w(nullptr, *dm, "N1");
    EXPECT_TRUE(w.SetCardNumber(0, "FREE1"));
    EXPECT_EQ(w.Cards().value(0, "CARD").toString(), "FREE1");
    EXPECT_TRUE(w.SetCardNumber(0, "C9"));
    EXPECT_EQ(w.Cards().value(0, "CARD").toString(), "C9");
    EXPECT_EQ(cards("CARD='C9'"), 0) << "the orphan removed";
    EXPECT_EQ(prompter.count(), 0);
    w.Member().setValue(0, "LB", "H01");
    w.Edit_MC->setText("丙");
    EXPECT_FALSE(w.Save(true));
    EXPECT_EQ(db::scalar(conn(), "select KHBM from HY_CARD where CARD='C9'").toString(), "N1");
    // FREE1 was replaced by C9 before the save, so it never reached the table.
    EXPECT_EQ(cards("CARD='FREE1'"), 0);

    // Through the grid: the cell keeps a refused number.
    TFormHY_Card_Sale g(nullptr, *dm, "N3");
    RowSetModel* model = g.GridCards->model();
    const int card = g.Cards().columnIndex("CARD");
    // The model reports the refusal as false, so the grid path follows the same check as
    // SetCardNumber.
    EXPECT_FALSE(model->setData(model->index(0, card), "C1", Qt::EditRole));
    EXPECT_EQ(g.Cards().value(0, "CARD").toString(), "N3");
    EXPECT_TRUE(model->setData(model->index(0, card), "N3-A", Qt::EditRole));
    EXPECT_EQ(g.Cards().value(0, "CARD").toString(), "N3-A");
}

TEST_P(CardSaleTest, AChangedValidityIsUsedForTheNextCardAndKeptAtClose)
{
    dm->IniDefault->WriteInteger("HY", "YXQX", 365);
    {
        TFormHY_Card_Sale w(nullptr, *dm, "N1");
        EXPECT_EQ(db::toDateTime(w.Cards().value(0, "YXQZ")), day(2025, 3, 1));
        w.SetValidUntil(0, QDate(2024, 9, 1));
        // The days are counted from the session date: 1 March to 1 September 2024 is 184.
        EXPECT_EQ(w.validDays(), 184);
        w.AppendCard();
        EXPECT_EQ(db::toDateTime(w.Cards().value(1, "YXQZ")), day(2024, 9, 1));
        // Through the grid as well.
        RowSetModel* model = w.GridCards->model();
        EXPECT_TRUE(model->setData(model->index(1, w.Cards().columnIndex("YXQZ")), day(2024, 4, 1), Qt::EditRole));
        EXPECT_EQ(w.validDays(), 31);
        // Sets the period back to 184 days, so the value expected after closing differs from both
        // the starting 365 and the 31 just entered.
        w.SetValidUntil(1, QDate(2024, 9, 1));
        prompter.answerYes();
        w.close();
        EXPECT_EQ(prompter.texts(), QStringList{"数据还没有保存，您确信要退出吗？"});
    }
    // The period is stored at close even though the cards themselves were abandoned unsaved.
    EXPECT_EQ(dm->IniDefault->ReadInteger("HY", "YXQX", 0), 184);
    TFormHY_Card_Sale next(nullptr, *dm, "N2");
    EXPECT_EQ(next.validDays(), 184);
    EXPECT_EQ(db::toDateTime(next.Cards().value(0, "YXQZ")), day(2024, 9, 1));
}

TEST_P(CardSaleTest, TheCloseQuestionKeepsTheDialogOnNo)
{
    // An existing member opens with nothing changed, whereas a new one would already have a
    // pending card.
    TFormHY_Card_Sale w(nullptr, *dm, "M1");
    w.show();
    prompter.clear();
    w.close();
    EXPECT_EQ(prompter.count(), 0) << "nothing edited";
    EXPECT_FALSE(w.isVisible());

    w.show();
    w.Edit_DZ->setText("新地址");
    prompter.answerNo();
    w.close();
    EXPECT_EQ(prompter.texts(), QStringList{"数据还没有保存，您确信要退出吗？"});
    EXPECT_EQ(prompter.last().caption, "提示");
    // The second button, No, is the default, so pressing Enter keeps the dialog open.
    EXPECT_EQ(prompter.last().flags, unsigned(mb::YesNo | mb::IconQuestion | mb::DefaultButton2));
    EXPECT_TRUE(w.isVisible());
    prompter.answerYes();
    // QDialog calls reject on Escape; this path has to close the dialog after a Yes as well.
    w.reject();
    EXPECT_FALSE(w.isVisible());
}

TEST_P(CardSaleTest, TheHistoryBoxesFollowAndEditTheMedicalHistory)
{
    // Removing an entry takes one separator with it and clears duplicates; adding one that is
    // present changes nothing, and adding to an empty text puts no separator in front.
    const struct {
        const char *jwbs, *caption;
        bool tick;
        const char* result;
    } cases[] = {
        {"糖尿病、高血压、心脏病", "高血压", false, "糖尿病、心脏病"},
        {"糖尿病、心脏病", "心脏病", false, "糖尿病"},
        {"高血压、高血压", "高血压", false, ""},
        {"", "高血压", true, "高血压"},
        {"糖尿病", "高血压", true, "糖尿病、高血压"},
        {"糖尿病、高血压", "高血压", true, "糖尿病、高血压"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jwbs);
        const QString j = QString::fromUtf8(c.jwbs), caption = QString::fromUtf8(c.caption);
        EXPECT_EQ(c.tick ? WithHistory(j, caption) : WithoutHistory(j, caption), QString::fromUtf8(c.result));
    }

    // The boxes show what is stored; a click edits it.
    TFormHY_Card_Sale w(nullptr, *dm, "M1");
    QStringList ticked;
    for (QCheckBox* b : w.History)
        if (b->isChecked())
            ticked << b->text();
    EXPECT_EQ(ticked, (QStringList{"糖尿病", "心脏病"}));
    // The newly ticked entry goes to the end of the text, not to the place its box has in the row.
    w.History[1]->click();
    EXPECT_EQ(w.Member().value(0, "JWBS").toString(), "糖尿病、心脏病、高血压");
    EXPECT_EQ(w.Edit_JWBS->text(), "糖尿病、心脏病、高血压");
    w.History[0]->click();
    EXPECT_EQ(w.Member().value(0, "JWBS").toString(), "心脏病、高血压");
}

TEST_P(CardSaleTest, AFailedSaveWritesNothing)
{
    TFormHY_Card_Sale w(nullptr, *dm, QString());
    chooseCategory(w, "H01");
    w.Edit_MC->setText("丁");
    // The clash below depends on this exact code, so the test stops here if another was given.
    ASSERT_EQ(w.Edit_BM->text(), "H010002");
    // Someone else takes the code meanwhile: the member's insert fails after the card's.
    db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX) values ('H010002', '别人', 3)");
    EXPECT_TRUE(w.Save(false));
    ASSERT_EQ(prompter.count(), 1);
    // Just the fixed beginning is compared, since the reason after it can vary.
    EXPECT_TRUE(prompter.last().text.startsWith("保存失败！原因：")) << prompter.last().text.toStdString();
    EXPECT_EQ(prompter.last().caption, "提示：");
    // The card's insert had gone through before the failure, so a count of zero shows it was
    // rolled back.
    EXPECT_EQ(cards("CARD='H010002'"), 0);
    EXPECT_EQ(db::scalar(conn(), "select MC from BM_WLDW where BM='H010002'").toString(), "别人");
    EXPECT_TRUE(w.Cards().HasPendingUpdates()) << "kept for another try";
}

TEST_P(CardSaleTest, TheReaderWritesTheCardAndReadsAnIdentityCard)
{
    // The card starts empty, so the C1 found later can come from the write alone.
    useReader(cardreaders::kHCE300, "HCE300_Api.dll", QByteArray());
    {
        TFormHY_Card_Sale w(nullptr, *dm, "M1");
        // isHidden tells whether the button itself was hidden; isVisible would be false anyway, as
        // the dialog is never shown.
        EXPECT_TRUE(w.btRead->isHidden()) << "only for the identity-card readers";
        w.btWriteClick();
        EXPECT_EQ(prompter.texts(), QStringList{"写卡成功！"});
        EXPECT_EQ(cardFile("HCE300_Api.dll"), "C1");
    }
    // Releases the first reader's library before the settings name another one.
    cardreaders::FreeCardLibraries();

    // The simulated record has fixed offsets with zero bytes filling the gaps.
    QByteArray identity(547, '\0');
    // Replaces as many bytes as it inserts, so the record keeps its 547 bytes and the later
    // offsets stay right.
    const auto put = [&identity](int offset, const QByteArray& v) { identity.replace(offset, v.size(), v); };
    QStringEncoder gbk("GBK");
    put(0, gbk.encode(QString("张三")));
    put(32, gbk.encode(QString("男")));
    put(58, "1990.01.02");
    put(76, gbk.encode(QString("北京市海淀区")));
    put(148, "110105199001021234");
    useReader(cardreaders::kDKQ_116D, "DKQ-116D\\Syn_IDCardRead.dll", identity);
    prompter.clear();
    TFormHY_Card_Sale w(nullptr, *dm, "N1");
    EXPECT_FALSE(w.btRead->isHidden());
    w.btReadClick();
    EXPECT_EQ(prompter.count(), 0);
    EXPECT_EQ(w.Edit_MC->text(), "张三");
    EXPECT_EQ(w.Member().value(0, "JP").toString(), "ZS");
    EXPECT_EQ(w.Combo_XB->currentText(), "男");
    // The dots of 1990.01.02 are dropped on the way into the birthday box.
    EXPECT_EQ(w.Edit_SR->text(), "19900102");
    EXPECT_EQ(w.Edit_DZ->text(), "北京市海淀区");
    // The identity number replaces N1 as the number of the first card.
    EXPECT_EQ(w.Cards().value(0, "CARD").toString(), "110105199001021234");
}

TEST_P(CardSaleTest, TopUpOpensForTheSavedMemberAndTheRegistryOpensTheDialog)
{
    QList<QStringList> opened;
    // The factory records its arguments and returns null, which also brings up the message for a
    // window that could not be made.
    WindowRegistry::Register("TFormJS_CZD", [&opened](QWidget*, const QStringList& a) -> QWidget* {
        opened << a;
        return nullptr;
    });
    TFormHY_Card_Sale w(nullptr, *dm, "M1");
    w.btFillClick();
    EXPECT_EQ(opened, (QList<QStringList>{{"", "M1"}}));
    EXPECT_EQ(prompter.last().text, "[会员充值单]窗口尚未提供！") << "a window the registry could not make is told";
    // The factory holds a reference to the local list, so it must not stay registered after this
    // test.
    WindowRegistry::Unregister("TFormJS_CZD");

    RegisterCardSaleWindow();
    QWidget* made = WindowRegistry::Create("TFormHY_Card_Sale", nullptr, {"", "M1"});
    auto* dialog = qobject_cast<TFormHY_Card_Sale*>(made);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->isNewMember());
    EXPECT_EQ(dialog->Edit_MC->text(), "王会员");
    EXPECT_EQ(dialog->Cards().value(0, "CARD").toString(), "C1");
    // Created without a parent, so the test has to delete it.
    delete dialog;
    WindowRegistry::Unregister("TFormHY_Card_Sale");
}

// TEST_P bodies run only through an instantiation; without this line none of the tests above would
// be executed.
INSTANTIATE_BOTH_KINDS(CardSaleTest);
