// The buyer's registration window on both kinds: its defaults from the customer's row in either
// mode, the checks of 确定 in their order with the box each one focuses, the identity number told
// when its box is left, the answers handed back, and the identity card read with the review
// station's reader through the simulator (a card not read brings back the stored person).
#include "XS_InputSFZHForm.h"

#include "DataModuleTest.h"
#include "KeysIntoFocus.h"
#include "Modal.h"
#include "RegistrationKeys.h"

#include "base/IniFile.h"
#include "db/Db.h"
#include "devices/IdentityCards.h"
#include "devices/VendorLibrary.h"
#include "ui/WindowRegistry.h"

#include "SalesWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringEncoder>
#include <QTest>

namespace {

using sales::TFormXS_InputSFZH;

const char* const kValidNumber = "110105199001021238";

class InputSFZHWindowTest : public testkit::DataModuleTest {
protected:
    void prepare() override
    {
        DataModuleTest::prepare();
        dm->SessionDate = QDate(2026, 3, 10);
        db::exec(conn(), "insert into BM_WLDW (BM, MC, DWLX, QY_FLAG, DZ, DH, SJ, SFZ) values "
                         "('K1', '王五', 3, 'T', '北京市朝阳区', ' 010-1234 ', '13800000000', '110105199001021238'), "
                         "('K2', '散客', 1, 'T', '', '', '', '')");
    }
    void TearDown() override
    {
        cardreaders::FreeIdentityCardLibraries();
        DataModuleTest::TearDown();
    }
    std::unique_ptr<TFormXS_InputSFZH> window(const char* customer, int mode)
    {
        auto w = std::make_unique<TFormXS_InputSFZH>(nullptr, *dm, customer, QStringLiteral("[新康泰克]需实名登记。"), mode);
        EXPECT_TRUE(testkit::ShowActive(*w));
        return w;
    }
    // The DKQ-116D simulator below the program folder, holding a card (or none).
    QString useReader(const QByteArray& card)
    {
        const QString library = QDir(folder.path()).filePath(cardreaders::LibraryFile("DKQ-116D\\Syn_IDCardRead.dll"));
        QDir().mkpath(QFileInfo(library).path());
        if (!QFile::exists(library)) {
            EXPECT_TRUE(QFile::copy(QDir(QCoreApplication::applicationDirPath()).filePath("cardsim/DKQ-116D/libSyn_IDCardRead.so"),
                                    library));
        }
        QFile::remove(library + ".card");
        QFile::remove(library + ".calls.log");
        if (!card.isEmpty()) {
            QFile f(library + ".card");
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(card);
        }
        return library;
    }
    static QByteArray identity(const char* name, const char* address, const char* number)
    {
        QStringEncoder gbk("GBK");
        QByteArray record(547, '\0');
        const auto put = [&record](int offset, const QByteArray& v) { record.replace(offset, v.size(), v); };
        put(0, gbk.encode(QString::fromUtf8(name)));
        put(32, gbk.encode(QStringLiteral("男")));
        put(58, "1985.07.09");
        put(76, gbk.encode(QString::fromUtf8(address)));
        put(148, number);
        return record;
    }
    static QStringList person(const TFormXS_InputSFZH& w)
    {
        return {w.Edit_XM->text(), w.Edit_SFZH->text(), w.Edit_LXDZ->text()};
    }
};

}  // namespace

// Mode 1 takes the customer's name, number, telephone and address; mode 2 adds the declaration's
// defaults. A customer without a row starts empty.
TEST_P(InputSFZHWindowTest, TheBoxesStartFromTheCustomersRow)
{
    const struct {
        const char* customer;
        int mode;
        QStringList boxes;  // name, number, telephone, address, temperature, test name, travel
    } cases[] = {
        {"K1", 1, {"王五", kValidNumber, "010-1234  13800000000", "北京市朝阳区", "", "", ""}},
        {"K1", 2, {"王五", kValidNumber, "010-1234  13800000000", "北京市朝阳区", "36", "王五", "无"}},
        {"K9", 1, {"", "", "", "", "", "", ""}},
        {"K9", 2, {"", "", "", "", "36", "", "无"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.customer) + " mode " + std::to_string(c.mode));
        auto w = window(c.customer, c.mode);
        EXPECT_EQ(w->windowTitle(), "购药人实名登记");
        EXPECT_EQ(w->lbNotice->text(), "提示信息：[新康泰克]需实名登记。");
        EXPECT_EQ((QStringList{w->Edit_XM->text(), w->Edit_SFZH->text(), w->Edit_LXDH->text(), w->Edit_LXDZ->text(),
                               w->Edit_Temperature->text(), w->Edit_Name->text(), w->Edit_Sojourn->text()}),
                  c.boxes);
        EXPECT_EQ(w->ComboBox_Purpose->currentText(), "自用");
        EXPECT_EQ(w->ComboBox_Result->currentText(), "阴性");
        EXPECT_EQ(w->DateTimePicker_RQ->date(), QDate::currentDate());
        EXPECT_EQ(w->focusWidget(), w->Edit_XM);
        EXPECT_EQ(w->Edit_SFZH->maxLength(), 18);
    }
}

// 确定 checks in order; each refusal is told with a warning, focuses its box and keeps the window
// open. Mode 1 refuses a bad number, mode 2 lets it pass; mode 2 demands the declaration.
TEST_P(InputSFZHWindowTest, ConfirmRefusesInTheOrderOfTheBoxes)
{
    const auto clear = [](QLineEdit* e) { e->clear(); };
    const struct {
        const char* name;
        int mode;
        std::function<void(TFormXS_InputSFZH&)> edit;
        const char* message;  // null: accepted
        const char* focused;
    } cases[] = {
        {"all given", 1, [](TFormXS_InputSFZH&) {}, nullptr, nullptr},
        {"no name", 1, [&](TFormXS_InputSFZH& w) { clear(w.Edit_XM); clear(w.Edit_SFZH); }, "还没有填写[姓名]呢！", "Edit_XM"},
        {"no number", 1, [&](TFormXS_InputSFZH& w) { clear(w.Edit_SFZH); clear(w.Edit_LXDH); }, "还没有填写[身份证号]呢！",
         "Edit_SFZH"},
        {"bad number", 1, [](TFormXS_InputSFZH& w) { w.Edit_SFZH->setText("123"); }, "身份证号不是15位或18位(123, 实际位数:3)",
         "Edit_SFZH"},
        {"bad check digit", 1, [](TFormXS_InputSFZH& w) { w.Edit_SFZH->setText("110105199001021234"); },
         "身份证号码无效:校验位(第18位)错:(110105199001021234)", "Edit_SFZH"},
        {"no telephone", 1, [&](TFormXS_InputSFZH& w) { clear(w.Edit_LXDH); clear(w.Edit_LXDZ); }, "还没有填写[联系电话]呢！",
         "Edit_LXDH"},
        {"no address", 1, [&](TFormXS_InputSFZH& w) { clear(w.Edit_LXDZ); }, "还没有填写[联系地址]呢！", "Edit_LXDZ"},
        {"no temperature in mode 1", 1, [&](TFormXS_InputSFZH& w) { clear(w.Edit_Temperature); clear(w.Edit_Sojourn); },
         nullptr, nullptr},
        {"bad number in mode 2", 2, [](TFormXS_InputSFZH& w) { w.Edit_SFZH->setText("123"); }, nullptr, nullptr},
        {"no purpose", 2, [](TFormXS_InputSFZH& w) { w.ComboBox_Purpose->setEditText(""); }, "还没有填写[用途]呢！",
         "ComboBox_Purpose"},
        {"no temperature", 2, [&](TFormXS_InputSFZH& w) { clear(w.Edit_Temperature); clear(w.Edit_Sojourn); },
         "还没有填写[体温]呢！", "Edit_Temperature"},
        {"no travel history", 2, [&](TFormXS_InputSFZH& w) { clear(w.Edit_Sojourn); }, "还没有填写[14天内旅居史]呢！",
         "Edit_Sojourn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto w = window("K1", c.mode);
        c.edit(*w);
        prompter.clear();
        w->btSaveClick();
        if (!c.message) {
            EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
            EXPECT_EQ(w->result(), QDialog::Accepted);
            continue;
        }
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(prompter.last().caption, "提示：");
        EXPECT_EQ(prompter.last().flags, unsigned(mb::IconWarning));
        EXPECT_TRUE(w->isVisible());
        EXPECT_NE(w->result(), QDialog::Accepted);
        ASSERT_NE(w->focusWidget(), nullptr);
        EXPECT_EQ(w->focusWidget()->objectName(), c.focused);
    }
}

// Leaving the number box checks it in both modes (told, the focus back in the box); an empty box,
// or leaving for 取消, is not checked.
TEST_P(InputSFZHWindowTest, LeavingTheNumberBoxTellsABadNumber)
{
    for (int mode : {1, 2}) {
        SCOPED_TRACE(mode);
        auto w = window("K2", mode);
        w->Edit_SFZH->setFocus();
        prompter.clear();
        QTest::keyClick(w->Edit_SFZH, Qt::Key_Tab);
        EXPECT_TRUE(prompter.texts().isEmpty()) << "empty";

        w->Edit_SFZH->setFocus();
        QTest::keyClicks(w->Edit_SFZH, "11010519900102");
        QTest::keyClick(w->Edit_SFZH, Qt::Key_Return);
        EXPECT_EQ(prompter.texts(), QStringList{"身份证号不是15位或18位(11010519900102, 实际位数:14)"});
        EXPECT_EQ(w->focusWidget(), w->Edit_SFZH);

        prompter.clear();
        w->btExit->setFocus();
        EXPECT_TRUE(prompter.texts().isEmpty()) << "leaving for 取消";
        w->Edit_SFZH->setFocus();
        QTest::keyClicks(w->Edit_SFZH, "1238");
        QTest::keyClick(w->Edit_SFZH, Qt::Key_Return);
        EXPECT_TRUE(prompter.texts().isEmpty());
        EXPECT_EQ(w->focusWidget(), w->Edit_LXDH) << "Enter moves on";
    }
}

// Through the registry as the note and the till open it ({customer, mode, notice}): typed by keys,
// confirmed by Alt+O, the answers are the window's properties; Esc cancels.
TEST_P(InputSFZHWindowTest, TheAnswersAreHandedBackOnlyWhenConfirmed)
{
    RegisterSalesWindows();
    std::unique_ptr<QWidget> made(WindowRegistry::Create("TFormXS_InputSFZH", nullptr, {"K2", "2", "请登记"}));
    auto* w = qobject_cast<TFormXS_InputSFZH*>(made.get());
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->mode(), 2);
    EXPECT_EQ(w->lbNotice->text(), "提示信息：请登记");
    TypeRegistrationOnNextModal();
    ASSERT_EQ(w->exec(), QDialog::Accepted) << prompter.texts().join("|").toStdString();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    const QStringList texts{"DWMC", "SFZH", "LXDH", "LXDZ", "purpose", "temperature", "test_name", "test_result"};
    QStringList answers;
    for (const QString& p : texts)
        answers << w->property(p.toLatin1()).toString();
    EXPECT_EQ(answers, (QStringList{"Li Si", "110108198507090032", "13900000000", "Haidian", "自用", "36", "散客", "阴性"}));
    EXPECT_EQ(w->property("test_date").toDateTime().date(), QDate::currentDate());

    std::unique_ptr<QWidget> again(WindowRegistry::Create("TFormXS_InputSFZH", nullptr, {"K1", "1", ""}));
    auto* cancelled = qobject_cast<TFormXS_InputSFZH*>(again.get());
    testkit::onNextModal([](QWidget* d) {
        if (!testkit::ActivateModal(d))
            return;
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Escape);
    });
    EXPECT_EQ(cancelled->exec(), QDialog::Rejected);
    EXPECT_FALSE(cancelled->property("SFZH").isValid());
}

// 阅读身份证 reads with the review station's reader ([CFD] XH, DK) into the customer's record: a
// card read fills name, number and address; a card not read is told by the reader and brings
// back what the customer's row holds. The workstation's own reader settings stay as they were.
TEST_P(InputSFZHWindowTest, TheCardReadFillsThePersonOrBringsBackTheStoredOne)
{
    dm->IniDefault->WriteString("CFD", "XH", "DKQ-116D");
    dm->IniDefault->WriteString("CFD", "DK", "COM3");
    dm->Settings.CardType = "HCE300";
    dm->Settings.CardPort = "COM1";
    // No card: the reader tells it, and the boxes go back to the customer's row.
    const QString library = useReader({});
    auto failed = window("K1", 1);
    failed->Edit_XM->setText("typed");
    failed->Edit_SFZH->setText("typed");
    prompter.clear();
    failed->btReadSFZ->click();
    EXPECT_EQ(prompter.texts(), QStringList{"读取会员身份证失败！"});
    EXPECT_EQ(person(*failed), (QStringList{"王五", kValidNumber, "北京市朝阳区"}));

    useReader(identity("李四", "北京市海淀区", "110108198507090032"));
    auto w = window("K1", 1);
    w->Edit_XM->setText("typed");
    prompter.clear();
    w->btReadSFZ->click();
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(person(*w), (QStringList{"李四", "110108198507090032", "北京市海淀区"}));
    EXPECT_EQ(w->Edit_LXDH->text(), "010-1234  13800000000") << "the telephone is not on the card";
    QFile calls(library + ".calls.log");
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(calls.readAll()).contains("Syn_OpenPort(3)"));
    EXPECT_EQ(dm->Settings.CardType, "HCE300");
    EXPECT_EQ(dm->Settings.CardPort, "COM1");
    EXPECT_EQ(db::scalar(conn(), "select MC from BM_WLDW where BM='K1'").toString(), "王五") << "nothing stored";
}

INSTANTIATE_BOTH_KINDS(InputSFZHWindowTest);
